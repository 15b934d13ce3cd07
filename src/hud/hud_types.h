#pragma once
// Registers the HUD's components with the type registry and installs the core's link to the level's
// HUD controller. Call once at start-up (tests call it in their setup).
void RegisterHudTypes();
