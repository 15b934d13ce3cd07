/*
 * Answers questions about the authored records, mostly by picking one of several per-mode numbers
 * through LevelDataClass::levelMode(), so the same record gives other results once the mode
 * changes. A lookup that finds nothing ends in a neutral value, a null pointer or the first entry.
 * Two pieces of state outlive a call: the name table inside a MonsterSettings, built at the first
 * GetSound, and the set of boss fallbacks already logged. RegisterSettingsRecordTypes at the end
 * ties the members to the text names the type registry knows them by.
 */
#include "core/settings_records.h"

#include <set>
#include <utility>

#include <fmt/format.h>

#include "core/level_session.h"
#include "platform/log/log.h"
#include "platform/scene/reflect.h"

namespace {
// The boss settings and modes whose fallback was already reported in this world.
struct LoggedBossFallbacks {
    // The pointer serves only as an identity and is not followed. Paired with the mode, it lets
    // the same boss settings be reported once more when another mode also lacks an entry.
    std::set<std::pair<const BossSettings*, LevelModeEnum>> logged;
};

// A value without a registered name comes out as its number, so a log line about a bad mode still
// shows which value it was.
std::string ModeText(LevelModeEnum mode) {
    const std::string_view name = engine::EnumToString(mode);
    return name.empty() ? std::to_string(static_cast<int>(mode)) : std::string(name);
}
} // namespace

// Free play has no task target here, although CountIn answers free with the normal count. With
// count 5 and countHM1 8, free gives 0 here and 5 from CountIn, while hard1 gives 8 from both.
int LevelTask::GetCount() const {
    const LevelModeEnum mode = LevelDataClass::levelMode();
    return mode == LevelModeEnum::free ? 0 : CountIn(mode);
}

int LevelTask::CountIn(LevelModeEnum mode) const {
    switch (mode) {
    case LevelModeEnum::free:
    case LevelModeEnum::normal: return count;
    case LevelModeEnum::hard1: return countHM1;
    case LevelModeEnum::hard2: return countHM2;
    }
    // Reached only by a value outside the four enumerators. The switch has no default, so
    // compilers can point out an enumerator added later.
    engine::Log::Warning("Bad level mode: " + ModeText(mode));
    return 0;
}

// Free play and unknown modes pay 0 without a warning, unlike CountIn, which logs a bad mode.
int LevelTask::GetReward() const {
    switch (LevelDataClass::levelMode()) {
    case LevelModeEnum::normal: return reward;
    case LevelModeEnum::hard1: return rewardHM1;
    case LevelModeEnum::hard2: return rewardHM2;
    default: return 0;
    }
}

// Null means an empty list and nothing else. The result points into difficultySettings, so it must
// not be kept across a change of that vector.
const BossDifficultySettings* BossSettings::GetCurrentDifficultySettings() const {
    if (difficultySettings.empty()) return nullptr;
    // List order matters twice: the first entry of a mode wins over later duplicates, and the very
    // first entry is the fallback for modes that have none.
    for (const BossDifficultySettings& entry : difficultySettings)
        if (entry.difficulty == LevelDataClass::levelMode()) return &entry;
    // Once per monster's settings and mode: the body asks at every start, the HUD and AI more often.
    if (engine::CurrentContext<LoggedBossFallbacks>().logged.emplace(this, LevelDataClass::levelMode()).second)
        engine::Log::Info("No boss settings for " + ModeText(LevelDataClass::levelMode()) + ", fallback to " +
                          ModeText(difficultySettings.front().difficulty));
    // With entries for normal and hard1 only, in that order, hard2 gets the normal numbers.
    return &difficultySettings.front();
}

Sprite MonsterSettings::GetSprite(UIPlace place) const {
    const int index = static_cast<int>(place);
    // Tested while still signed: a negative place cast to size_t would become a huge index. A bad
    // place yields an empty sprite.
    if (index < 0 || index >= kUIPlaceCount) return {};
    return uiIcons[static_cast<size_t>(index)];
}

// Finds a sound by name through a table built on the first call, so the sounds list should be
// complete by then: names added later are not in the table.
const Sound* MonsterSettings::GetSound(const std::string& soundName) const {
    if (!m_soundsTable) {
        m_soundsTable.emplace();
        for (size_t i = 0; i < sounds.size(); ++i) m_soundsTable->emplace(sounds[i].name, i); // first of a name wins
    }
    // The table holds indices, not pointers, so it survives a reallocation of the vector. The size
    // test below covers a list that has become shorter since the table was built.
    auto it = m_soundsTable->find(soundName);
    if (it == m_soundsTable->end() || it->second >= sounds.size()) return nullptr;
    return &sounds[it->second];
}

// Null can come from the test here or from an empty difficulty list one call deeper; callers need
// a single null check for both.
const BossDifficultySettings* MonsterSettings::GetBossSettings() const {
    if (bossSettings.empty()) return nullptr;
    return bossSettings.GetCurrentDifficultySettings();
}

// Goes through all places instead of stopping at the first gap, so one run names every missing
// icon of the monster.
bool MonsterSettings::ValidateIcons() const {
    bool ok = true;
    for (int i = 0; i < kUIPlaceCount; ++i) {
        if (!uiIcons[static_cast<size_t>(i)].empty()) continue;
        ok = false;
        engine::Log::Warning("Bad image: " + std::string(engine::EnumToString(static_cast<UIPlace>(i))) + " in " +
                             assetName);
    }
    return ok;
}

// The first entry with the id decides, even when its discount is out of range; a later duplicate
// is not consulted. 100 is accepted, while 120 or -5 counts as no discount.
int SaleData::GetMonsterDiscount(MonsterId id) const {
    for (const MonsterSaleDataEntity& entry : monsterDiscounts) {
        if (entry.id != id) continue;
        return entry.discount >= 0 && entry.discount <= 100 ? entry.discount : 0;
    }
    return 0;
}

// The strings are names of their own, separate from the C++ identifiers: a member can be renamed
// without touching its string. Records that are parts of others come first, as with BossDecision,
// BossDecisionTable and then BossSettings.
void RegisterSettingsRecordTypes() {
    using engine::RegisterRecord;
    RegisterRecord<LevelTask>("LevelTask")
        .Field("type", &LevelTask::type)
        .Field("count", &LevelTask::count)
        .Field("countHM1", &LevelTask::countHM1)
        .Field("countHM2", &LevelTask::countHM2)
        .Field("reward", &LevelTask::reward)
        .Field("rewardHM1", &LevelTask::rewardHM1)
        .Field("rewardHM2", &LevelTask::rewardHM2);
    RegisterRecord<CameraSettings>("CameraSettings")
        .Field("smoothSpeed", &CameraSettings::smoothSpeed)
        .Field("elevation", &CameraSettings::elevation)
        .Field("distance", &CameraSettings::distance)
        .Field("pitch", &CameraSettings::pitch)
        .Field("startOffset", &CameraSettings::startOffset)
        .Field("startSmoothTime", &CameraSettings::startSmoothTime)
        .Field("startSmoothSpeed", &CameraSettings::startSmoothSpeed);
    RegisterRecord<MovementSettings>("MovementSettings")
        .Field("moveSpeed", &MovementSettings::moveSpeed)
        .Field("turnSpeed", &MovementSettings::turnSpeed)
        .Field("rageSpeed", &MovementSettings::rageSpeed)
        .Field("ragePreIgnitionTime", &MovementSettings::ragePreIgnitionTime);
    // The difficulty field is the key that GetCurrentDifficultySettings compares with the current
    // mode; the other three are the numbers for that mode.
    RegisterRecord<BossDifficultySettings>("BossDifficultySettings")
        .Field("difficulty", &BossDifficultySettings::difficulty)
        .Field("hp", &BossDifficultySettings::hp)
        .Field("hit", &BossDifficultySettings::hit)
        .Field("strongHit", &BossDifficultySettings::strongHit);
    RegisterRecord<BossDecision>("BossDecision")
        .Field("decision", &BossDecision::decision)
        .Field("weight", &BossDecision::weight);
    RegisterRecord<BossDecisionTable>("BossDecisionTable")
        .Field("percentHP", &BossDecisionTable::percentHP)
        .Field("decisions", &BossDecisionTable::decisions);
    RegisterRecord<BossSettings>("BossSettings")
        .Field("difficultySettings", &BossSettings::difficultySettings)
        .Field("decisions", &BossSettings::decisions);
    RegisterRecord<Sound>("Sound")
        .Field("name", &Sound::name)
        .Field("clip", &Sound::clip)
        .Field("output", &Sound::output)
        .Field("volume", &Sound::volume)
        .Field("volumeFluctuation", &Sound::volumeFluctuation)
        .Field("pitch", &Sound::pitch)
        .Field("pitchFluctuation", &Sound::pitchFluctuation);
    // The sound name table is not among the fields, since GetSound derives it from sounds.
    RegisterRecord<MonsterSettings>("MonsterSettings")
        .Field("starsToUnlock", &MonsterSettings::starsToUnlock)
        .Field("radsToUnlock", &MonsterSettings::radsToUnlock)
        .Field("cameraSettings", &MonsterSettings::cameraSettings)
        .Field("movementSettings", &MonsterSettings::movementSettings)
        .Field("abilities", &MonsterSettings::abilities)
        .Field("uiIcons", &MonsterSettings::uiIcons)
        .Field("sounds", &MonsterSettings::sounds)
        .Field("id", &MonsterSettings::id)
        .Field("bossSettings", &MonsterSettings::bossSettings);
    RegisterRecord<Level>("Level")
        .Field("scene", &Level::scene)
        .Field("unlocked", &Level::unlocked)
        .Field("unlockCost", &Level::unlockCost)
        .Field("unlockStarsCost", &Level::unlockStarsCost)
        .Field("freeplay", &Level::freeplay)
        .Field("freeplayCost", &Level::freeplayCost)
        .Field("dayTime", &Level::dayTime)
        .Field("tasks", &Level::tasks)
        .Field("enemiesTaskReward", &Level::enemiesTaskReward)
        .Field("enemiesTaskRewardHM1", &Level::enemiesTaskRewardHM1)
        .Field("enemiesTaskRewardHM2", &Level::enemiesTaskRewardHM2)
        .Field("allTasksReward", &Level::allTasksReward)
        .Field("allTasksRewardHM1", &Level::allTasksRewardHM1)
        .Field("allTasksRewardHM2", &Level::allTasksRewardHM2)
        .Field("levelTime", &Level::levelTime)
        .Field("bossMode", &Level::bossMode)
        .Field("previewImage", &Level::previewImage)
        .Field("boss", &Level::boss);
    RegisterRecord<MonsterSaleDataEntity>("MonsterSaleDataEntity")
        .Field("id", &MonsterSaleDataEntity::id)
        .Field("discount", &MonsterSaleDataEntity::discount);
    RegisterRecord<SaleData>("SaleData").Field("monsterDiscounts", &SaleData::monsterDiscounts);
}
