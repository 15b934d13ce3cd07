/*
 * Keeps one live game manager across scene loads and answers questions that join the monster
 * roster, the saved state and the current level: which monster is played, which picture it has,
 * whether the timer is off. The saved data and the level session are looked up at call time, and
 * their absence has a fallback. A change of monster is written to the saved state first and
 * announced afterwards. Level starts and ends leave as analytics reports through CoreEvents.
 */
#include "core/game_manager.h"

#include "core/core_seams.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "platform/app/build_info.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "core/remote_settings.h"
#include "platform/scene/seam.h"

namespace {
// Held in the engine's current context rather than in the manager, so the static IsMusicPlaying
// can read it without a live instance.
struct MusicRun {
    bool musicPlaying = false;
};
const engine::Seam<IIngameUI> kIngameUI{"level HUD"};
const engine::Seam<IPlayerMonsterSelector> kMonsterSelector{"monster selector"};
const engine::Seam<IAdEngineInfo> kAdEngine{"ad manager"};
} // namespace

bool GameManager::IsMusicPlaying() { return engine::CurrentContext<MusicRun>().musicPlaying; }

void GameManager::Awake() {
    // A copy of the game-manager object in a later scene: the live one stays, this one goes whole.
    if (!ClaimInstance()) return;
    engine::DontDestroyOnLoad(gameObject());
}

void GameManager::Start() {
    if (!IsInstance()) return; // a duplicate waiting for its removal
    // The sound setting is raised on each Start of the live instance and comes before the music
    // request.
    CoreEvents& events = CoreEvents::Current();
    events.onApplySoundSetting.Raise();
    bool& musicPlaying = engine::CurrentContext<MusicRun>().musicPlaying;
    if (!musicPlaying) {
        events.onPlayMusic.Raise("music");
        musicPlaying = true; // once per run, however many scenes load
    }
}

// The first level (index 0) has no timer except in hard2, and a boss level has none in any mode.
// Otherwise only normal mode can lose its timer, through the remote setting. Without a session
// only that last rule applies.
bool GameManager::noTimerMode() const {
    const LevelManager* session = LevelManager::InstanceOrNull();
    const LevelModeEnum mode = LevelDataClass::levelMode();
    if (session && session->currentLevel == 0 &&
        (mode == LevelModeEnum::free || mode == LevelModeEnum::normal || mode == LevelModeEnum::hard1))
        return true;
    if (const Level* level = session ? session->GetCurrentLevel() : nullptr; level && level->bossMode) return true;
    return mode == LevelModeEnum::normal && RemoteSettings::Current().noTimerOnNormal;
}

MonsterSettings* GameManager::GetMonster(int index) const {
    if (index < 0 || index >= MonsterCount()) return nullptr;
    return monsterData[static_cast<size_t>(index)].get();
}

MonsterSettings* GameManager::GetPlayerMonster() const {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    return data ? GetMonster(data->selectedMonster) : nullptr;
}

Sprite GameManager::GetSprite(UIPlace place) const {
    const MonsterSettings* monster = GetPlayerMonster();
    return monster ? monster->GetSprite(place) : Sprite{};
}

IIngameUI* GameManager::IngameUI() {
    if (engine::Component* cached = m_ingameUI.get()) return dynamic_cast<IIngameUI*>(cached);
    IIngameUI* found = kIngameUI.Find();
    if (!found) {
        engine::Log::Info("Bad ingame UI");
        return nullptr;
    }
    // The handle stores a component, so the interface is cast across to it here and back again on
    // the cached path. Once the handle yields nothing, the next call searches again.
    m_ingameUI = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(found));
    return found;
}

// An index outside the roster changes nothing and raises nothing. Otherwise the selection is
// stored before the selector and the listeners run, because GetPlayerMonster reads it from the
// saved state.
void GameManager::ChangeMonster(int monsterOffset) {
    if (monsterOffset < 0 || monsterOffset >= MonsterCount()) {
        engine::Log::Info("Cannot change monster to " + std::to_string(monsterOffset));
        return;
    }
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->selectedMonster = monsterOffset;
        data->Save();
    }
    if (IPlayerMonsterSelector* selector = kMonsterSelector.Find()) selector->UpdateActivePlayer();
    onMonsterChanged().Raise();
}

// Unlocks at most one monster per call, the first in roster order that the stars reach, so callers
// repeat it until it returns false. With 12 stars and costs of 0, 10 and 30, three calls give
// index 0, index 1 and false. On false monsterOffset keeps its old value. The flags change in
// memory; nothing is saved here.
bool GameManager::TryUnlockMonster(int& monsterOffset) {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return false;
    const int stars = data->GetStarsCount();
    // The roster and the saved list can differ in length; the shorter one bounds the scan.
    const size_t count = std::min(monsterData.size(), data->persistentMonsterData.size());
    for (size_t i = 0; i < count; ++i) {
        const MonsterSettings* monster = monsterData[i].get();
        if (!monster) continue;
        PersistentMonsterData& saved = data->persistentMonsterData[i];
        bool newlyUnlocked = false;
        if (stars >= monster->starsToUnlock && !saved.unlocked) {
            saved.unlocked = true;
            newlyUnlocked = true;
        }
        // Comes before the return below, so a monster unlocked by this very call is also marked as
        // bought when it costs no rads.
        if (monster->radsToUnlock == 0) saved.bought = true; // free monsters are owned once passed
        if (newlyUnlocked) {
            monsterOffset = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void GameManager::UnlockDefaultMonsters() {
    // The loop ends because each success sets an unlocked flag that the next call skips.
    int offset = -1;
    while (TryUnlockMonster(offset)) engine::Log::Info("Default monster unlocked: " + std::to_string(offset));
}

namespace {
// A value without a name is reported as its number, so the report still carries it.
std::string EnumText(std::string_view name, int value) { return name.empty() ? std::to_string(value) : std::string(name); }
} // namespace

// Reads the mode and level as they stand now, so both must be set before the call. The level is
// reported from 1: currentLevel 0 goes out as 1, as does a missing session.
void GameManager::SendLevelEvent(const char* name, bool withControls) {
    const LevelManager* session = LevelManager::InstanceOrNull();
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const LevelModeEnum mode = LevelDataClass::levelMode();
    engine::AnalyticsParams params;
    params.push_back({"mode", EnumText(engine::EnumToString(mode), static_cast<int>(mode))});
    params.push_back({"level", int64_t{(session ? session->currentLevel : 0) + 1}});
    params.push_back({"monster", int64_t{data ? data->selectedMonster : 0}});
    params.push_back({"version", std::string(engine::kApplicationVersion)});
    const IAdEngineInfo* ads = kAdEngine.Require();
    params.push_back({"ad_engine", ads ? ads->AdEngineVersion() : std::string()});
    if (withControls) {
        const int controls = data ? data->controls : 0;
        params.push_back({"controls", EnumText(engine::EnumToString(static_cast<Controls>(controls)), controls)});
    }
    CoreEvents::Current().onReport.Raise(name, params);
}

void GameManager::OnLevelStart() { SendLevelEvent("level_start", true); }

void GameManager::OnLevelEnd() { SendLevelEvent("level_end", false); }
