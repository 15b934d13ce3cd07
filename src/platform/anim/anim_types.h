#pragma once
// Registers the animation components (Animator, AimConstraint, LookAtConstraint) for scene files.
namespace engine {
void RegisterAnimTypes();
} // namespace engine
