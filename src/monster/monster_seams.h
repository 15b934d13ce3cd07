#pragma once
// What the monster asks of the parts of a level it touches but does not own, found on the object the
// monster touches (or on its ability object); a missing answer means that part is not there and the
// monster skips it.
//
//   asks                 interface               answered by
//   body: contacts,      IMonsterBuildingTarget  each building (the city's building component; the city
//   attacks, strong hits                         sits below the monster, so once it lands the body may
//   body: props          IMonsterUtilityProp     use its building and prop types directly instead)
//   proximity sensor     IProximityCar           each traffic car (likewise the city's car driver)
//   meteor-shower stop   IMeteorRainEmitter      the meteor-rain emitter on an ability object (abilities,
//                                                above the monster: it implements this interface)
#include <glm/glm.hpp>

#include "core/settings_records.h"

// A building as the monster's body hits it.
class IMonsterBuildingTarget {
public:
    virtual ~IMonsterBuildingTarget() = default;
    // One hit of `hitAmount` pushed from `direction` (zero allowed).
    virtual void HandleUpdate(float hitAmount, const glm::vec3& direction) = 0;
    virtual bool IsAlive() const = 0;
    // Whether `attacker` uses its low attacks on this building (the attacking monster's own id, so a
    // boss attack is judged for the boss and not for the player's selection).
    virtual bool IsLowBuilding(MonsterId attacker) const = 0;
    // Points the body adds when it destroys this building, and on every strong hit.
    virtual int ScoreValue() const = 0;
};

// A street prop: it breaks itself on contact; the body only adds its points.
class IMonsterUtilityProp {
public:
    virtual ~IMonsterUtilityProp() = default;
    virtual int ScoreValue() const = 0;
};

// A car of the street traffic: the proximity sensor sets how fast it goes (1 normal, 0 stopped, 2 fleeing).
class IProximityCar {
public:
    virtual ~IProximityCar() = default;
    virtual void SetSpeedModifier(float modifier) = 0;
};

// The meteor rain an ability object may carry; released when the cast ends.
class IMeteorRainEmitter {
public:
    virtual ~IMeteorRainEmitter() = default;
    virtual void StartMeteorRain(int count, float damage) = 0;
};
