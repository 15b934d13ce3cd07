#pragma once
// Registers the effect components (ParticleSystem, TrailRenderer) for scene files.
namespace engine {
void RegisterFxTypes();
} // namespace engine
