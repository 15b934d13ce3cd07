#pragma once
// The engine's systems in frame order, and the registration of every engine type. The game program
// and whole-game tests build their world with these, so both run the same frame.
namespace engine {

class World;

// Registers the engine's component and record types for scene files (idempotent).
void RegisterEngineTypes();

// Adds, in this order: input, UI pointer dispatch, physics, particles, animators, audio, rendering;
// and the scene-file loader. Game systems that must see the frame first are added before this.
void InstallEngineSystems(World& world);

} // namespace engine
