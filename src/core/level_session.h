#pragma once
// The level session: which level and mode are played, the per-kind destruction counters, the enemy
// count of the level and the stars. LevelManager lives on the game-manager object and survives scene
// loads; LevelDataClass holds class-wide values that any code reads and writes directly.
#include <string>
#include <vector>

#include "core/settings_records.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"
#include "core/class_instance.h"
#include "core/core_events.h"

// The running level's class-wide values, kept per world; read and written through the accessors
// (`LevelDataClass::levelMode() = LevelModeEnum::hard1`).
class LevelDataClass {
public:
    static LevelModeEnum& levelMode() { return Values().levelMode; } // set by the play window before a load
    static int& enemiesCount() { return Values().enemiesCount; }         // enemies the enemy task asks for
    static int& enemiesDestroyed() { return Values().enemiesDestroyed; } // since the level began
    static int& radCollected() { return Values().radCollected; }         // rads picked up since the level began

private:
    struct RunValues {
        LevelModeEnum levelMode = LevelModeEnum::normal;
        int enemiesCount = 0;
        int enemiesDestroyed = 0;
        int radCollected = 0;
    };
    static RunValues& Values() { return engine::CurrentContext<RunValues>(); }
};

class LevelManager : public engine::Behaviour, public ClassInstance<LevelManager> {
public:
    static constexpr const char* kInstanceName = "LevelManager";
    static constexpr int EnemyTaskIdx = -100; // the enemy task in the star operations

    int initialRageCount = 1;
    int initialFirebreathCount = 3; // fire-breath, meteor and laser-bot charges of a fresh state
    int initialCoinCount = 0;
    int enemiesSubtract = 0;
    std::vector<engine::Asset<Level>> levels; // map order; the index is the level's identity
    int currentLevel = 0;
    bool showBossLevels = true;
    std::vector<int> stats; // one counter per LevelTaskType value

    // Raised after a counter of stats grew: the whole array and the kind that changed.
    static engine::Event<const std::vector<int>&, LevelTaskType>& onLevelStatsChanged() {
        return CoreEvents::Current().onLevelStatsChanged;
    }

    void Init();
    // levels at currentLevel; nullptr when out of range or the asset is missing.
    Level* GetCurrentLevel() const;
    Level* GetLevel(int index) const;
    int LevelCount() const { return static_cast<int>(levels.size()); }

    bool LoadLevel(int levelIndex);
    void LoadLevel(const std::string& levelName);
    void ReloadLevel();
    void LoadNextLevel();
    void LoadMenu();
    void ResetStats();
    void ResetRadCollected();
    void CalculateEnemies();
    void OnCrashed(LevelTaskType type);
    bool IsLevelTasksDone() const { return IsLevelTasksDone(LevelTaskType::None); }
    // The same, leaving the tasks of type `except` out (the arena asks it with the boss's task).
    bool IsLevelTasksDone(LevelTaskType except) const;
    // The star rule, written only here: the win window books it, the HUD shows it, the autoplay
    // report counts it. A task slot is met when it holds a task (an empty None slot holds none) and
    // `counter` reached the slot's target in `mode` (LevelTask::CountIn).
    static bool IsTaskMet(const LevelTask& task, int counter, LevelModeEnum mode);
    // The same with the level's own counter, in the mode being played.
    bool IsTaskMet(const LevelTask& task) const;
    // The enemy star: every enemy of the level destroyed; a boss level has none.
    static bool IsEnemyTaskMet(const Level& level);
    // The stars the current level's counters earn now: tasks met and the enemy star; none in free play.
    int StarsNow() const;
    bool IsStarEarned(int taskIdx) const;
    void SetStarEarned(int taskIdx, bool value);
    bool IsEnemyStarEarned() const { return IsStarEarned(EnemyTaskIdx); }
    void SetEnemyStarEarned(bool value) { SetStarEarned(EnemyTaskIdx, value); }
    void UnlockNextLevel();

    int GetStat(LevelTaskType type) const;
    // LoadLevel by index for UI bindings (which take no result).
    void LoadLevelOperation(int levelIndex) { LoadLevel(levelIndex); }

protected:
    void Awake() override;

private:
    bool* StarSlot(int taskIdx) const;
};
