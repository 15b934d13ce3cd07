#pragma once
// The enumerations the authored records, the saved state and the rest of the game share, and the
// picture name type.
#include <string>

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
