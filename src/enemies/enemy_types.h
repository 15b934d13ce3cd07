#pragma once
// Registers the enemies' component types (spawn points, enemies, landing platforms, weapons, bullets,
// the boss manager and its AI) with their saved fields and named operations.
void RegisterEnemyTypes();
