#pragma once
// The authored records of the game: levels and their tasks (level_records.h), monsters with their
// camera, movement and boss numbers (monster_records.h), the sale data (sale_data.h) and the
// enumerations they use (game_enums.h). Passive data plus the few small reads the rest of the game
// makes of it, loaded from assets/settings/<name>.json by name (engine::Asset<T>).
#include "core/game_enums.h"
#include "core/level_records.h"
#include "core/monster_records.h"
#include "core/sale_data.h"

// Registers the records with the type registry.
void RegisterSettingsRecordTypes();
