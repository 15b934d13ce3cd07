#pragma once
// What the city asks of the folders above it. Each interface is answered by a component of the upper
// folder; the city finds it through the current world (engine::Seam) or on the object it touched, and
// carries on without it when nothing answers.
#include <glm/glm.hpp>

#include "core/settings_records.h"

// The bonus spawner: drops every bonus a destroyed object of `taskType` earns at `position`.
class IBonusDropper {
public:
    virtual ~IBonusDropper() = default;
    virtual void SpawnAllBonuses(LevelTaskType taskType, const glm::vec3& position) = 0;
};

// A monster body (the player's or the boss's). Carried on the object whose collider touches the city;
// the arena walls react only to objects that carry one.
class ICityMonster {
public:
    virtual ~ICityMonster() = default;
    virtual bool IsHumanPlayer() = 0;
};
