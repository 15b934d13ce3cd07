#pragma once
// A level as authored, and its tasks.
#include <string>
#include <vector>

#include "core/game_enums.h"
#include "core/monster_records.h"
#include "platform/scene/assets.h"

// One task of a level, copied by value.
struct LevelTask {
    LevelTaskType type = LevelTaskType::None;
    int count = 0;
    int countHM1 = 0;
    int countHM2 = 0;
    int reward = 0;
    int rewardHM1 = 0;
    int rewardHM2 = 0;

    // Target and reward for the current mode (LevelDataClass::levelMode()); free play: 0.
    int GetCount() const;
    int GetReward() const;
    // The target shown and met in `mode`; free play shows the normal one.
    int CountIn(LevelModeEnum mode) const;
};

struct Level {
    std::string scene;
    bool unlocked = false;
    int unlockCost = 0;
    int unlockStarsCost = 0;
    bool freeplay = false;
    int freeplayCost = 0;
    DayNightTime dayTime = DayNightTime::Day;
    std::vector<LevelTask> tasks; // at most 5: the saved star lists hold 5 entries
    int enemiesTaskReward = 0;
    int enemiesTaskRewardHM1 = 0;
    int enemiesTaskRewardHM2 = 0;
    int allTasksReward = 0;
    int allTasksRewardHM1 = 0;
    int allTasksRewardHM2 = 0;
    int levelTime = 0;
    bool bossMode = false;
    Sprite previewImage;
    engine::Asset<MonsterSettings> boss; // none: the RedDragon is the boss
};
