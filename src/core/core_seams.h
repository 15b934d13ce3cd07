#pragma once
// What the game core asks of the folders above it. Each interface is implemented by a component of
// the folder that answers it and found through the current world (engine::Seam, or a cast of an
// authored reference); nothing answering means that part is not in this scene.
//
//   asks            interface              answered by (folder)
//   level session   ILevelClock            the level timer (hud)
//   level session   IEnemySpawnPoint       each enemy spawn point (enemies)
//   game manager    IPlayerMonsterSelector the monster selector (monster)
//   game manager    IAdEngineInfo          the ad manager (services)
//   game manager    IIngameUI              the level's HUD controller (hud)
//   daily rewards,  IMapScreen             the map screen (screens), through their uiMapScreen field
//   upgrade screen
#include <string>

#include "core/game_enums.h"

// The level's clock: seconds left (0 or less once it has run out).
class ILevelClock {
public:
    virtual ~ILevelClock() = default;
    virtual float LevelTimeLeft() const = 0;
};

// The flags of an enemy spawn point that decide whether it counts for a level.
struct SpawnPointFlags {
    bool activeDay = true;
    bool activeNight = true;
    bool activeNormal = true;
    bool activeHM1 = true;

    // Whether the point takes part in a level played in `mode` at `dayTime`: hard mode 2 takes every
    // point, normal and hard mode 1 those switched on for them, free play none. The one rule the
    // level session, the spawn points and the content check go by.
    bool TakesPart(LevelModeEnum mode, DayNightTime dayTime) const {
        const bool inMode = (activeNormal && mode == LevelModeEnum::normal) ||
                            (activeHM1 && mode == LevelModeEnum::hard1) || mode == LevelModeEnum::hard2;
        return inMode && (dayTime == DayNightTime::Night ? activeNight : activeDay);
    }
};

class IEnemySpawnPoint {
public:
    virtual ~IEnemySpawnPoint() = default;
    virtual SpawnPointFlags spawnPointFlags() const = 0;
};

// Re-selects the player's monster after the saved selection changed (before onMonsterChanged).
class IPlayerMonsterSelector {
public:
    virtual ~IPlayerMonsterSelector() = default;
    virtual void UpdateActivePlayer() = 0;
};

// The advertising SDK's version label, for analytics.
class IAdEngineInfo {
public:
    virtual ~IAdEngineInfo() = default;
    virtual std::string AdEngineVersion() const = 0;
};

// What code below the HUD asks of the level's HUD controller. Code above the HUD uses the controller
// itself (UIIngameController::Find()).
class IIngameUI {
public:
    virtual ~IIngameUI() = default;
    virtual void UpdateCoins() = 0;
    // Whether the HUD's lootbox offer button is showing.
    virtual bool IsLootboxOfferShown() const = 0;
};

// The map screen's refreshes that the daily reward and the upgrade screen trigger.
class IMapScreen {
public:
    virtual ~IMapScreen() = default;
    virtual void UpdateRads() = 0; // also refreshes the upgrade buttons
    virtual void ShowNotEnoughRads() = 0;
    virtual void SetDailyExclamation(bool shown) = 0;
    virtual void ShowInfo(const std::string& text) = 0;
};
