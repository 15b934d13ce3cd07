#pragma once
// Registers the monster's components and animation-state hooks with the type registry, and the
// control-scheme widgets that drive its input. Call once at start-up (tests call it in their setup).
void RegisterMonsterTypes();
