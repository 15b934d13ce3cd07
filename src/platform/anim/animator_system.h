#pragma once
// AnimatorSystem: the animate step of the frame (after timed sequences, before LateUpdate). Steps
// every active animator by the scaled frame time (real time for UnscaledTime animators), in the order
// they were enabled, then solves the look-at and aim constraints, parents before children, so
// constraints see this frame's animated poses and the camera's LateUpdate sees the constrained ones.
//
// Add it once per world: world.AddSystem<AnimatorSystem>(). Animators and constraints enabled
// before it was added are picked up at its first step.
#include <vector>

#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace engine {

class Animator;
class ConstraintBase;

class AnimatorSystem final : public WorldSystem {
public:
    void Animate(World& world, float deltaTime) override;

    // Called by the components when they are enabled / disabled.
    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Add(ConstraintBase* constraint);
    void Remove(ConstraintBase* constraint);

    int animatorCount() const;

private:
    void PickUpExisting(World& world);

    bool m_scanned = false;
    std::vector<Ref<Animator>> m_animators;
    std::vector<Ref<ConstraintBase>> m_constraints;
    std::vector<ConstraintBase*> m_solveOrder; // scratch
};

} // namespace engine
