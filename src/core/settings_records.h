#pragma once
// The authored records of the game: levels and their tasks, monsters with their camera, movement and
// boss numbers, the sale data; the enumerations they use. Passive data plus the few small reads the
// rest of the game makes of it. Registered with the type registry in core_types.cpp, loaded from
// assets/settings/<name>.json by name (engine::Asset<T>).
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/assets.h"
#include "platform/scene/enum_names.h"

// The mode a level is played in. Values are part of the saved state and of the authored data.
enum class LevelModeEnum { free = 0, normal = 1, hard1 = 2, hard2 = 3 };
STOMP_ENUM_NAMES(LevelModeEnum, "free", "normal", "hard1", "hard2");

enum class DayNightTime { Day = 0, Night = 1 };
STOMP_ENUM_NAMES(DayNightTime, "Day", "Night");

// The player's control scheme.
enum class Controls { Both = 0, Swipe = 1, ScreenButtons = 2 };
STOMP_ENUM_NAMES(Controls, "Both", "Swipe", "ScreenButtons");

// A monster's identity, also its index in the roster and in the saved state.
enum class MonsterId { Raptor = 0, Gorlax = 1, Monster03 = 2, Robogorlax = 3, Kong = 4, RedDragon = 5 };
STOMP_ENUM_NAMES(MonsterId, "Raptor", "Gorlax", "Monster03", "Robogorlax", "Kong", "RedDragon");

// What a level task counts; the level session keeps one counter per value.
enum class LevelTaskType {
    None = 0, Buildings = 1, Cars = 2, Helicopters = 3, Boats = 4, Trucks = 5, Cranes = 6, Oiltanks = 7,
    Enemies = 8, Radiation = 9, GasStation = 10, Pumpkin = 11, Airplanes = 12, Boss = 13, HpBox = 14, TrainCars = 15,
};
STOMP_ENUM_NAMES(LevelTaskType, "None", "Buildings", "Cars", "Helicopters", "Boats", "Trucks", "Cranes", "Oiltanks",
                 "Enemies", "Radiation", "GasStation", "Pumpkin", "Airplanes", "Boss", "HpBox", "TrainCars");
inline constexpr int kLevelTaskTypeCount = 16;
static_assert(engine::EnumCount<LevelTaskType>() == kLevelTaskTypeCount);

// The picture slots of a monster. The two ability buttons come in the order 1, 0.
enum class UIPlace {
    BtnAbility1 = 0, BtnAbility0 = 1, IcoLevelHard = 2, IcoLevelInsane = 3, IcoLevelNormal = 4, IcoProgress = 5,
    IcoShopRage1 = 6, IcoShopRage2 = 7, IcoShopRage3 = 8, WndLooseBack = 9, WndWinBack = 10, IcoLevelFree = 11,
    IcoMonsterSelect = 12, IcoMonsterPreview = 13, Count = 14,
};
STOMP_ENUM_NAMES(UIPlace, "BtnAbility1", "BtnAbility0", "IcoLevelHard", "IcoLevelInsane", "IcoLevelNormal",
                 "IcoProgress", "IcoShopRage1", "IcoShopRage2", "IcoShopRage3", "WndLooseBack", "WndWinBack",
                 "IcoLevelFree", "IcoMonsterSelect", "IcoMonsterPreview", "Count");
inline constexpr int kUIPlaceCount = 14;

// The abilities of the two ability buttons.
enum class AbilityType { Rage = 0, FireBreath = 1, MeteorShower = 2, LaserBot = 3, TripleShot = 4 };
STOMP_ENUM_NAMES(AbilityType, "Rage", "FireBreath", "MeteorShower", "LaserBot", "TripleShot");

// The boss's behaviour states; its decision tables choose among them.
enum class BossState { Default = 0, Rage = 1, SpecialAbility = 2, RoamingAround = 3 };
STOMP_ENUM_NAMES(BossState, "Default", "Rage", "SpecialAbility", "RoamingAround");

// A picture: the name of an image in assets/ui ("" = none). Drawn by the UI layer.
using Sprite = std::string;

// One task of a level, copied by value.
struct LevelTask {
    LevelTaskType type = LevelTaskType::None;
    int count = 0;
    int countHM1 = 0;
    int countHM2 = 0;
    int reward = 0;
    int rewardHM1 = 0;
    int rewardHM2 = 0;

    // Target and reward for the current mode (LevelDataClass::levelMode()).
    int GetCount() const;
    int GetReward() const;
};

struct CameraSettings {
    float smoothSpeed = 5.0f;
    float elevation = 2.0f;
    float distance = 2.0f;
    float pitch = 1.0f;
    glm::vec3 startOffset{4.0f, 2.0f, 1.0f};
    float startSmoothTime = 2.0f;
    float startSmoothSpeed = 2.0f;
};

struct MovementSettings {
    float moveSpeed = 1.0f;
    float turnSpeed = 45.0f; // degrees per second
    float rageSpeed = 3.0f;
    float ragePreIgnitionTime = 2.0f; // seconds
};

// Boss strength for one mode.
struct BossDifficultySettings {
    LevelModeEnum difficulty = LevelModeEnum::free;
    float hp = 0.0f;
    float hit = 0.0f;
    float strongHit = 0.0f;
};

// One weighted choice of the boss's next behaviour.
struct BossDecision {
    BossState decision = BossState::Default;
    int weight = 0;
};

// The choices for one health band.
struct BossDecisionTable {
    int percentHP = 100;
    std::vector<BossDecision> decisions;
};

// Per-mode boss strength and decision tables of a monster when it is the boss.
struct BossSettings {
    std::vector<BossDifficultySettings> difficultySettings;
    std::vector<BossDecisionTable> decisions;

    bool empty() const { return difficultySettings.empty() && decisions.empty(); }
    // The entry of the current mode; the first entry (logged) when no entry matches; none when empty.
    const BossDifficultySettings* GetCurrentDifficultySettings() const;
};

// A named sound as authored; a monster's own version replaces the game-wide sound of the same name.
struct Sound {
    std::string name;
    std::string clip;   // sound file in assets/sounds
    std::string output; // mixer channel
    float volume = 0.5f;
    float volumeFluctuation = 0.0f;
    float pitch = 1.0f;
    float pitchFluctuation = 0.0f;
};

struct MonsterSettings {
    static constexpr int maxAbilities = 2;

    int starsToUnlock = 0;
    int radsToUnlock = 0; // 0: owned as soon as unlocked
    CameraSettings cameraSettings;
    MovementSettings movementSettings;
    // Entry 0: the first (rage) button; entry 1: the special ability, whose charges are saved.
    std::array<AbilityType, maxAbilities> abilities{AbilityType::Rage, AbilityType::Rage};
    std::array<Sprite, kUIPlaceCount> uiIcons{};
    std::vector<Sound> sounds;
    MonsterId id = MonsterId::Raptor;
    BossSettings bossSettings;

    std::string assetName; // for log lines; set by whoever validates the asset (the loader does not)

    Sprite GetSprite(UIPlace place) const;
    AbilityType GetSpecialAbility() const { return abilities[1]; }
    // The monster's own sound of that name, or none.
    const Sound* GetSound(const std::string& soundName) const;
    // Boss strength for the current mode, or none when this monster has no boss settings.
    const BossDifficultySettings* GetBossSettings() const;
    // Logs "Bad image: <place> in <asset>" for every missing picture; true when all are set.
    bool ValidateIcons() const;

private:
    mutable std::optional<std::unordered_map<std::string, size_t>> m_soundsTable; // name -> index of sounds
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

struct MonsterSaleDataEntity {
    MonsterId id = MonsterId::Raptor;
    int discount = 0; // percent off
};

struct SaleData {
    std::vector<MonsterSaleDataEntity> monsterDiscounts;

    // Percent off for the first entry of that monster when it lies in 0..100; else 0.
    int GetMonsterDiscount(MonsterId id) const;
};

// Registers the records above with the type registry.
void RegisterSettingsRecordTypes();
