#pragma once
// Registers the look's components (monster animation, level atmosphere) with the type registry.
// Call once at start-up (tests call it in their setup).
void RegisterLookTypes();
