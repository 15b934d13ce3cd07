#pragma once
// Registers every record and component of the game core with the type registry, so scene files,
// templates and settings assets can carry them. Call once at start-up (tests call it in their setup).
void RegisterCoreTypes();
