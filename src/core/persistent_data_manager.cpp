/*
 * Loads the player's progress at start-up, fills in first-run values, answers questions about it
 * and hands copies to a StateFileWriter for saving. Awake sets the order: data folder, Load,
 * FillInitialData, then the remote configuration request, since each step uses what the earlier
 * ones left behind. Queries such as GetStarsCount work on the inherited SavedState fields in
 * memory, while IsDataSaved looks at the disk. With threaded saves the file can lag behind memory,
 * so loading, resetting, scene changes, destruction and quitting wait for the writer first.
 */
#include "core/persistent_data_manager.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "core/core_events.h"
#include "core/game_manager.h"
#include "core/remote_settings.h"
#include "core/level_session.h"
#include "platform/io/clock.h"
#include "platform/io/data_folder.h"
#include "platform/io/files.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace {
// Read when a manager makes its writer, so a later change leaves an existing writer as it is.
bool g_threadedSaves = false;
} // namespace

void PersistentDataManager::SetThreadedSaves(bool threaded) { g_threadedSaves = threaded; }

void PersistentDataManager::Awake() {
    // A manager that cannot claim the instance stops here with an empty m_folder, so its Load()
    // does nothing and its Save() is refused.
    if (!ClaimInstance()) return;
    m_writer = std::make_unique<StateFileWriter>(g_threadedSaves);
    if (engine::World* world = engine::World::Current()) {
        // The callback holds a raw this pointer, which is why OnDestroy has to remove it.
        world->sceneManager().SetBeforeSceneLoad([this] { WaitForSaves(); });
        m_hooked = world;
    }
    m_folder = engine::PersistentDataPath();
    m_fileName = m_folder.empty() ? std::string() : StateFilePath(m_folder);
    Load();
    FillInitialData();
    InitRemoteConfig();
}

// A component on the same object wins over the shared instance. Callers test the result for null.
GameManager* PersistentDataManager::FindGameManager() const {
    if (GameManager* sibling = gameObject() ? gameObject()->GetComponent<GameManager>() : nullptr) return sibling;
    return GameManager::Instance();
}

LevelManager* PersistentDataManager::FindLevelManager() const {
    if (LevelManager* sibling = gameObject() ? gameObject()->GetComponent<LevelManager>() : nullptr) return sibling;
    return LevelManager::InstanceOrNull();
}

bool PersistentDataManager::Save() {
    bool saved = false;
    if (m_folder.empty()) {
        engine::Log::Error("Persistent data not saved: no data folder");
    } else if (!m_saveRefusal.empty()) {
        engine::Log::Error(fmt::format("Progress not saved: {}", m_saveRefusal));
    } else {
        if (!m_writer) m_writer = std::make_unique<StateFileWriter>(g_threadedSaves);
        // With a threaded writer, true means only that a copy was queued. A newer save replaces
        // one still waiting, so the latest state is what reaches the file.
        return m_writer->Save(m_folder, static_cast<const SavedState&>(*this));
    }
    // Counts the refusals made above; failed writes are counted by the writer, so failedSaves()
    // can add the two without counting a save twice. The cap prevents signed overflow.
    if (m_failedSaves < std::numeric_limits<int>::max()) ++m_failedSaves;
    return saved;
}

void PersistentDataManager::WaitForSaves() {
    if (m_writer) m_writer->Wait();
}

int PersistentDataManager::failedSaves() const {
    if (!m_writer) return m_failedSaves;
    m_writer->Wait();
    // Added in 64 bits because the sum of two int counters may not fit: 2147483647 + 1 is reported
    // as 2147483647.
    return static_cast<int>(std::min<int64_t>(int64_t{m_failedSaves} + m_writer->failed(), std::numeric_limits<int>::max()));
}

void PersistentDataManager::OnDestroy() {
    if (m_writer) m_writer->Wait();
    // A hooked world that is no longer current may be gone, so its pointer is compared but not
    // followed. In the current world a callback left behind would call into a destroyed manager.
    if (m_hooked && m_hooked == engine::World::Current()) m_hooked->sceneManager().SetBeforeSceneLoad(nullptr);
    m_hooked = nullptr;
}

void PersistentDataManager::Load() {
    if (m_folder.empty()) return;
    // Missing / corrupted messages, the backup and the move-aside are the file policy's.
    WaitForSaves();
    // The level count lets the loader reject a file made for another number of levels: 30 saved
    // levels against 32 in the game counts as corrupted. Passing -1 skips that check.
    const LevelManager* session = FindLevelManager();
    // The fields are replaced only by a fully valid file or backup; otherwise they keep their
    // current values.
    m_load = LoadStateFile(m_folder, static_cast<SavedState&>(*this), session ? session->LevelCount() : -1);
    // A non-empty refusal makes Save() stop before it reaches the writer.
    if (m_load.outcome == LoadOutcome::Unreadable)
        m_saveRefusal = fmt::format("{} cannot be read; fix it and start again", m_load.unreadable);
}

bool PersistentDataManager::IsDataSaved() const {
    if (m_folder.empty()) return false;
    // While an unreadable state file is there, the saved progress is what the backup gave, if anything.
    if (m_load.outcome == LoadOutcome::Unreadable && engine::FileExists(m_load.unreadable)) return m_load.fromBackup;
    // A backup without state.json is saved progress too (its restore may have failed).
    const std::string path = StateFilePath(m_folder);
    return engine::FileExists(path) || engine::FileExists(engine::BackupPathFor(path));
}

bool PersistentDataManager::ResetSavedData() {
    WaitForSaves(); // a save still being written would bring the files back
    // With no data folder there is nothing to delete, so the reset happens in memory only and
    // still succeeds.
    if (!m_folder.empty() && !DeleteStateFile(m_folder)) {
        // The old progress is still on disk and would come back at the next start: keep it in memory
        // too, so the next save writes it rather than a half-reset state.
        engine::Log::Error("Progress not reset: the state file could not be deleted");
        return false;
    }
    // A reset forgets everything, not only what the first-run values name (stars, monster unlocks,
    // the daily calendar, revives, the rating prompt, retention flags ...). FillInitialData then
    // applies the first-run values over these defaults.
    static_cast<SavedState&>(*this) = SavedState{};
    return true;
}

void PersistentDataManager::FillInitialData() {
    GameManager* game = FindGameManager();
    LevelManager* session = FindLevelManager();
    if (!game) engine::Log::Error("GameManager not present in the scene. Please add GameManager object");
    if (!session) engine::Log::Error("LevelManager not present in the scene. Please add GameManager object");

    // New entries are all false; entries past the new length are dropped. The star lists always hold 5.
    if (session) levelData.resize(static_cast<size_t>(session->LevelCount()));
    if (game) persistentMonsterData.resize(static_cast<size_t>(game->MonsterCount()));

    // Decides by the files on disk, so after a reset their deletion is what leads to the first-run
    // values below. Returning here keeps loaded progress from being overwritten by them.
    if (IsDataSaved()) {
        timesLaunched = SaturatingAdd(timesLaunched, 1);
        return;
    }

    // First run, or after a reset: not saved here; the first Save() creates the file.
    if (session) {
        rageCount = session->initialRageCount;
        firebreathCount = session->initialFirebreathCount;
        meteorCount = session->initialFirebreathCount;
        laserbotCount = session->initialFirebreathCount;
        coinCount = session->initialCoinCount;
    }
    soundMuted = false;
    controls = static_cast<int32_t>(Controls::Swipe);
    // DateInstalledMoment masks off the top two bits of this value before using it as ticks.
    dateInstalled = engine::ToBinary(engine::Clock::UtcNow());
    gorlaxStats = PersistentGorlaxStats{};
    selectedMonster = 0;
    if (session) {
        for (size_t i = 0; i < levelData.size(); ++i) {
            const Level* level = session->GetLevel(static_cast<int>(i));
            // A level the session cannot supply stays locked.
            levelData[i].unlocked = level && level->unlocked;
            levelData[i].freeplay = level && level->freeplay;
        }
    }
    if (game) game->UnlockDefaultMonsters();
}

void PersistentDataManager::InitRemoteConfig() {
    engine::RemoteConfigAppAttributes attributes;
    // These figures come from levelData and dateInstalled, so the request must follow Load and
    // FillInitialData.
    attributes.level = UnlockedLevelCount();
    attributes.stars = GetStarsCount();
    attributes.daysSinceInstall = DaysSinceInstall();
    CoreEvents::Current().onRemoteConfigRequested.Raise(engine::RemoteConfigUserAttributes{}, attributes);
}

int PersistentDataManager::UnlockedLevelCount() const {
    return static_cast<int>(std::count_if(levelData.begin(), levelData.end(),
                                          [](const PersistentLevelData& l) { return l.unlocked; }));
}

int PersistentDataManager::GetStarsCount() const {
    const GameManager* game = FindGameManager();
    // Cheat mode adds 100 stars to the total without touching the saved fields, which also affects
    // MayShowRateUs and FirstPlayMode.
    int stars = game && game->cheatMode ? 100 : 0;
    for (const PersistentLevelData& level : levelData) {
        // One index walks all three mode lists, so they must be equally long. A level with two
        // normal stars, one HM1 star and its normal enemy star adds 4.
        for (size_t j = 0; j < level.starsEarned.size(); ++j)
            stars += int{level.starsEarned[j]} + int{level.starsEarnedHM1[j]} + int{level.starsEarnedHM2[j]};
        stars += int{level.enemyStarEarned} + int{level.enemyStarEarnedHM1} + int{level.enemyStarEarnedHM2};
    }
    return stars;
}

bool PersistentDataManager::MayShowRateUs() const {
    const auto unlockedMonsters = std::count_if(persistentMonsterData.begin(), persistentMonsterData.end(),
                                                [](const PersistentMonsterData& m) { return m.unlocked; });
    if (unlockedMonsters < 2 || askedRateUs) return false;
    // 64-bit: a large saved ask count must not overflow the threshold.
    const int64_t needed = (int64_t{askedRateUsCount} + 1) * int64_t{RemoteSettings::Current().rateUsStars};
    // The threshold grows with each counted ask: with rateUsStars at 8, ask counts of 0, 1 and 2
    // need 8, 16 and 24 stars.
    return int64_t{GetStarsCount()} >= needed;
}

bool PersistentDataManager::FirstPlayMode() const { return GetStarsCount() <= 0 && UnlockedLevelCount() < 2; }

int PersistentDataManager::DaysSinceInstall() const {
    const int64_t days = engine::WholeDaysBetween(DateInstalledMoment(*this), engine::Clock::UtcNow());
    // Clamped before narrowing, so an extreme saved date gives the int limit instead of a wrapped
    // number.
    return static_cast<int>(std::clamp<int64_t>(days, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

bool PersistentDataManager::IsMonsterAvailable(MonsterId monster) const {
    const auto index = static_cast<size_t>(monster);
    // The list may be shorter than the enum, for instance when no GameManager was there to size
    // it; such monsters count as unavailable.
    if (static_cast<int>(monster) < 0 || index >= persistentMonsterData.size()) return false;
    return persistentMonsterData[index].unlocked && persistentMonsterData[index].bought;
}

// Returns a pointer into the saved fields, so writing through it changes the progress directly. An
// unknown type gives null, which both callers handle.
int* PersistentDataManager::AbilityCounter(AbilityType type) {
    switch (type) {
    case AbilityType::Rage: return &rageCount;
    case AbilityType::FireBreath: return &firebreathCount;
    case AbilityType::MeteorShower:
    // These two abilities share one counter, so spending a charge of one lowers the other.
    case AbilityType::TripleShot: return &meteorCount;
    case AbilityType::LaserBot: return &laserbotCount;
    }
    engine::Log::Warning("Unknown ability type");
    return nullptr;
}

int PersistentDataManager::SpecialAbilityCount() const {
    const GameManager* game = FindGameManager();
    const MonsterSettings* monster = game ? game->GetPlayerMonster() : nullptr;
    if (!monster) return 0;
    // The cast lets a const query reuse the lookup; the counter is only read here.
    const int* counter = const_cast<PersistentDataManager*>(this)->AbilityCounter(monster->GetSpecialAbility());
    return counter ? *counter : 0;
}

void PersistentDataManager::SetSpecialAbilityCount(int value) {
    const GameManager* game = FindGameManager();
    const MonsterSettings* monster = game ? game->GetPlayerMonster() : nullptr;
    if (!monster) return;
    // Changes memory only; the new count reaches the disk with the next Save().
    if (int* counter = AbilityCounter(monster->GetSpecialAbility())) *counter = value;
}

void PersistentDataManager::OnApplicationQuit() {
    if (PersistentDataManager* live = InstanceOrNull()) {
        live->Save();
        // A threaded Save() returns before the file is written, so without this wait the program
        // could go on quitting with the write unfinished.
        live->WaitForSaves();
    }
}
