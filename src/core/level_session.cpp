/*
 * Runs the course of a level: selects and loads it, counts what gets destroyed, and works out
 * which tasks and stars that earns. Loading by index clears the counters, records the index and
 * passes the scene name to the loading scene through LevelLoader::levelToLoad. CalculateEnemies
 * then needs the loaded scene, since it counts the spawn points found there. OnCrashed feeds the
 * counters, and the task and star queries compare them with the targets of the current mode. Saved
 * stars and unlocks use the same level index, so levels and the saved levelData must keep the same
 * order.
 */
#include "core/level_session.h"

#include "core/core_seams.h"
#include "core/game_manager.h"
#include "core/level_loader.h"
#include "core/persistent_data_manager.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/seam.h"
#include "platform/scene/world.h"

namespace {
// Looked up on each use, and Find may give nullptr, so callers must cope with having no clock.
const engine::Seam<ILevelClock> kLevelClock{"level clock"};
} // namespace

void LevelManager::Awake() {
    // A copy that fails to claim the instance stops here and leaves its counters unset.
    if (!ClaimInstance()) return;
    Init();
}

void LevelManager::Init() { stats.assign(kLevelTaskTypeCount, 0); }

Level* LevelManager::GetLevel(int index) const {
    // Checked while still signed: -1 cast to size_t would become a huge index.
    if (index < 0 || index >= LevelCount()) return nullptr;
    return levels[static_cast<size_t>(index)].get();
}

Level* LevelManager::GetCurrentLevel() const { return GetLevel(currentLevel); }

int LevelManager::GetStat(LevelTaskType type) const {
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(stats.size())) return 0;
    return stats[static_cast<size_t>(index)];
}

bool LevelManager::LoadLevel(int levelIndex) {
    // A record that is missing or names no scene counts as no level: an empty scene name would
    // read as "nothing to load yet" in the loading scene and leave the player on it.
    const Level* level = GetLevel(levelIndex);
    if (!level || level->scene.empty()) {
        engine::Log::Warning("Level not found: " + std::to_string(levelIndex));
        return false;
    }
    // Clears only the task counters; the enemy and rad counts in LevelDataClass have their own
    // resets.
    ResetStats();
    // Set before OnLevelStart, so GetCurrentLevel already gives the new level there.
    currentLevel = levelIndex;
    if (GameManager* game = GameManager::Instance()) game->OnLevelStart();
    LoadLevel(level->scene);
    return true;
}

void LevelManager::LoadLevel(const std::string& levelName) {
    LevelLoader::levelToLoad() = levelName;
    engine::Scenes::LoadScene("LoadingScene");
}

void LevelManager::ReloadLevel() { LoadLevel(currentLevel); }

void LevelManager::LoadNextLevel() {
    // A refused load leaves currentLevel unchanged, so the log names the level just played. With
    // 10 levels and currentLevel 9, index 10 is refused and the map opens.
    if (!LoadLevel(currentLevel + 1)) {
        LoadMenu();
        engine::Log::Warning("No more levels, last one is " + std::to_string(currentLevel));
        return;
    }
    // The level is played, not opened for good: neither its shipped record (which a progress reset
    // copies) nor the saved unlock (which the map keeps for bought levels) is touched, so on the map
    // it follows the star rule.
}

void LevelManager::LoadMenu() { engine::Scenes::LoadScene("MenuMap"); }

void LevelManager::ResetStats() {
    // stats is a public vector, so its size is restored first; GetStat and OnCrashed ignore kinds
    // beyond its end.
    if (stats.size() != static_cast<size_t>(kLevelTaskTypeCount)) stats.assign(kLevelTaskTypeCount, 0);
    std::fill(stats.begin(), stats.end(), 0);
}

void LevelManager::ResetRadCollected() { LevelDataClass::radCollected() = 0; }

void LevelManager::CalculateEnemies() {
    LevelDataClass::enemiesCount() = 0;
    LevelDataClass::enemiesDestroyed() = 0;
    const Level* level = GetCurrentLevel();
    const DayNightTime dayTime = level ? level->dayTime : DayNightTime::Day;
    const LevelModeEnum mode = LevelDataClass::levelMode();
    if (engine::GameObject* root = engine::FindGameObject("EnemySpawnPoints")) {
        for (IEnemySpawnPoint* point : root->GetComponentsInChildren<IEnemySpawnPoint>()) {
            const auto* component = dynamic_cast<const engine::Component*>(point);
            // Spawn points that are disabled or on inactive objects don't raise the target.
            if (!component || !component->isActiveAndEnabled()) continue;
            if (point->spawnPointFlags().TakesPart(mode, dayTime)) ++LevelDataClass::enemiesCount();
        }
    }
    // With 12 matching points and enemiesSubtract 3 the target is 9; with 2 points it would be -1
    // and is raised to 0, which the enemy task meets at once.
    LevelDataClass::enemiesCount() -= enemiesSubtract;
    if (LevelDataClass::enemiesCount() < 0) LevelDataClass::enemiesCount() = 0;
}

void LevelManager::OnCrashed(LevelTaskType type) {
    // Counted before the time check, so enemies destroyed after time-out still count towards the
    // enemy star, though not towards an Enemies task.
    if (type == LevelTaskType::Enemies) ++LevelDataClass::enemiesDestroyed();
    // After time-out no task counter moves. Without a level timer there is no time-out.
    if (const ILevelClock* clock = kLevelClock.Find(); clock && clock->LevelTimeLeft() <= 0.0f) return;
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(stats.size())) return;
    ++stats[static_cast<size_t>(index)];
    onLevelStatsChanged().Raise(stats, type);
}

bool LevelManager::IsLevelTasksDone(LevelTaskType except) const {
    const LevelModeEnum mode = LevelDataClass::levelMode();
    // Free play and a missing level have nothing left to do, so they count as done. The enemy star
    // is not part of this test.
    if (mode == LevelModeEnum::free) return true;
    const Level* level = GetCurrentLevel();
    if (!level) return true;
    for (const LevelTask& task : level->tasks)
        if (task.type != LevelTaskType::None && task.type != except && !IsTaskMet(task)) return false;
    return true;
}

bool LevelManager::IsTaskMet(const LevelTask& task, int counter, LevelModeEnum mode) {
    return task.type != LevelTaskType::None && counter >= task.CountIn(mode);
}

bool LevelManager::IsTaskMet(const LevelTask& task) const {
    return IsTaskMet(task, GetStat(task.type), LevelDataClass::levelMode());
}

bool LevelManager::IsEnemyTaskMet(const Level& level) {
    return !level.bossMode && LevelDataClass::enemiesDestroyed() >= LevelDataClass::enemiesCount();
}

int LevelManager::StarsNow() const {
    const Level* level = GetCurrentLevel();
    if (!level || LevelDataClass::levelMode() == LevelModeEnum::free) return 0;
    int stars = IsEnemyTaskMet(*level) ? 1 : 0;
    // Two met tasks plus the enemy star give 3.
    for (const LevelTask& task : level->tasks) stars += IsTaskMet(task) ? 1 : 0;
    return stars;
}

// The saved flag a star operation addresses; nullptr in free mode, for a bad mode (logged), a task
// index outside the five saved stars, or a level without saved data.
bool* LevelManager::StarSlot(int taskIdx) const {
    const LevelModeEnum mode = LevelDataClass::levelMode();
    if (mode == LevelModeEnum::free) return nullptr;
    if (mode != LevelModeEnum::normal && mode != LevelModeEnum::hard1 && mode != LevelModeEnum::hard2) {
        engine::Log::Warning("Bad level mode");
        return nullptr;
    }
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || currentLevel < 0 || currentLevel >= static_cast<int>(data->levelData.size())) return nullptr;
    PersistentLevelData& level = data->levelData[static_cast<size_t>(currentLevel)];
    // Must come before the range check below, which would reject the negative EnemyTaskIdx.
    if (taskIdx == EnemyTaskIdx) {
        if (mode == LevelModeEnum::normal) return &level.enemyStarEarned;
        if (mode == LevelModeEnum::hard1) return &level.enemyStarEarnedHM1;
        return &level.enemyStarEarnedHM2;
    }
    if (taskIdx < 0 || taskIdx >= static_cast<int>(level.starsEarned.size())) return nullptr;
    const auto j = static_cast<size_t>(taskIdx);
    if (mode == LevelModeEnum::normal) return &level.starsEarned[j];
    if (mode == LevelModeEnum::hard1) return &level.starsEarnedHM1[j];
    return &level.starsEarnedHM2[j];
}

bool LevelManager::IsStarEarned(int taskIdx) const {
    const bool* slot = StarSlot(taskIdx);
    // A star without a slot reads as not earned.
    return slot && *slot;
}

void LevelManager::SetStarEarned(int taskIdx, bool value) {
    // Changes the saved state in memory only; unlike UnlockNextLevel, it does not call Save.
    if (bool* slot = StarSlot(taskIdx)) *slot = value;
}

void LevelManager::UnlockNextLevel() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    const int next = currentLevel + 1;
    if (!data || next >= LevelCount() || next >= static_cast<int>(data->levelData.size()) || next < 0) return;
    // Already open: skips a needless save.
    if (data->levelData[static_cast<size_t>(next)].unlocked) return;
    data->levelData[static_cast<size_t>(next)].unlocked = true;
    data->Save();
}
