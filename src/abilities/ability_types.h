#pragma once
// The ability vocabulary and the registration of the special abilities' components.
#include "core/game_enums.h"

// A settings asset naming one kind of ability. It has no behaviour.
struct Ability {
    AbilityType type = AbilityType::Rage;
};

// Registers the ability components and records with the type registry. Call once at start-up, after
// the monster's types (tests call it in their setup).
void RegisterAbilityTypes();
