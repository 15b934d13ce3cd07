#pragma once
// The city as the monsters hit it: what a body asks of a building, a street prop or a traffic car it
// touches. The city's components implement these; monster bodies (and test stand-ins) use them.
#include <glm/glm.hpp>

#include "core/game_enums.h"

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
