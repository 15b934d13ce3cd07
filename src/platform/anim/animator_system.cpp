/*
 * Advances a world's animators, then solves its constraints in hierarchy order. Components join
 * and leave two lists of handles through Add and Remove. A step skips handles that resolve to null
 * and erases them once the loop over their list is done. The first step also scans the world for
 * components that were enabled before the system existed.
 */
#include "platform/anim/animator_system.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/anim/constraints.h"
#include "platform/scene/registered_list.h"

namespace engine {
namespace {
// Number of ancestors: 0 for a root, 2 for a grandchild. It walks the parent chain on each call.
int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}
} // namespace

void AnimatorSystem::Add(Animator* animator) {
    if (animator) AddRegistered(m_animators, animator, animator->m_registered);
}

void AnimatorSystem::Remove(Animator* animator) {
    if (animator) RemoveRegistered(m_animators, animator, animator->m_registered); // compacted after the step
}

void AnimatorSystem::Add(ConstraintBase* constraint) {
    if (constraint) AddRegistered(m_constraints, constraint, constraint->m_registered);
}

void AnimatorSystem::Remove(ConstraintBase* constraint) {
    if (constraint) RemoveRegistered(m_constraints, constraint, constraint->m_registered); // compacted after the step
}

// Counts handles that still resolve, because null entries can stay in the list until the next step
// erases them.
int AnimatorSystem::animatorCount() const {
    return static_cast<int>(std::count_if(m_animators.begin(), m_animators.end(), [](const Ref<Animator>& r) { return r.get(); }));
}

void AnimatorSystem::PickUpExisting(World& world) {
    m_scanned = true;
    for (Animator* a : world.FindObjectsOfType<Animator>())
        if (a->isActiveAndEnabled()) Add(a);
    for (ConstraintBase* c : world.FindObjectsOfType<ConstraintBase>())
        if (c->isActiveAndEnabled()) Add(c);
}

void AnimatorSystem::Animate(World& world, float deltaTime) {
    if (!m_scanned) PickUpExisting(world);
    const float unscaled = static_cast<float>(world.time().unscaledDelta);
    // By index and up to the count at the start: hooks and events may enable or disable animators.
    const size_t count = m_animators.size();
    for (size_t i = 0; i < count; ++i) {
        Animator* a = m_animators[i].get();
        if (!a || !a->isActiveAndEnabled()) continue;
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : deltaTime);
    }
    // Erasing waits until the loop has ended, since removing entries inside it would shift the
    // indices still to be visited.
    std::erase_if(m_animators, [](const Ref<Animator>& r) { return !r.get(); });

    // Rebuilt each step, so changes of parent or enabled state since the last step count.
    m_solveOrder.clear();
    for (const Ref<ConstraintBase>& r : m_constraints)
        if (ConstraintBase* c = r.get(); c && c->isActiveAndEnabled()) m_solveOrder.push_back(c);
    // A parent's solve changes its children's world pose, so lower depths go first. The stable
    // sort keeps list order among constraints of equal depth.
    std::stable_sort(m_solveOrder.begin(), m_solveOrder.end(),
                     [](ConstraintBase* a, ConstraintBase* b) { return Depth(a->transform()) < Depth(b->transform()); });
    for (ConstraintBase* c : m_solveOrder) c->Solve();
    std::erase_if(m_constraints, [](const Ref<ConstraintBase>& r) { return !r.get(); });
}

} // namespace engine
