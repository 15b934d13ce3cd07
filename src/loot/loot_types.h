#pragma once
// Registers the bonus and lootbox types with the type registry (fields and operations).
void RegisterLootTypes();
