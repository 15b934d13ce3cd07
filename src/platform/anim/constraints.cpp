/*
 * Turns objects toward the weighted mean position of their sources. Each Solve gets a target from
 * SourcePosition, builds a world rotation with FrameRotation and hands it to Apply, which converts
 * it to local space, limits it to the driven axes and blends it with the rest rotation. If either
 * of the first two steps fails, the transform is left as it was. Enabling and disabling add and
 * remove the constraint in the world's AnimatorSystem, if it has one.
 */
#include "platform/anim/constraints.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animator_system.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace engine {
namespace {

// Rotation taking the frame (aim, up) onto (targetAim, targetUp); up vectors are only hints.
bool FrameRotation(glm::vec3 aim, glm::vec3 up, glm::vec3 targetAim, glm::vec3 targetUp, glm::quat& out) {
    // Builds an orthonormal frame with columns right, up, forward. Forward +z with hint +y gives
    // right +x and up +y, the identity.
    auto basis = [](glm::vec3 forward, glm::vec3 hint, glm::mat3& m) {
        const float len = glm::length(forward);
        // Written as a negated test so that a NaN length fails too, as does a zero one.
        if (!(len > 1e-6f)) return false;
        forward /= len;
        glm::vec3 right = glm::cross(hint, forward);
        if (glm::length(right) < 1e-5f) { // hint along the aim: any perpendicular will do
            // Example: forward and hint both (0,1,0) give a zero cross product; |y| is 1, so the x
            // axis replaces the hint and right becomes +z.
            right = glm::cross(std::abs(forward.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), forward);
        }
        right = glm::normalize(right);
        m = glm::mat3(right, glm::cross(forward, right), forward);
        return true;
    };
    glm::mat3 local, target;
    if (!basis(aim, up, local) || !basis(targetAim, targetUp, target)) return false;
    // Both frames are orthonormal, so the transpose is the inverse: the product undoes the local
    // frame, then applies the target one.
    out = glm::normalize(glm::quat_cast(target * glm::transpose(local)));
    return true;
}

} // namespace

ConstraintSource ConstraintBase::GetSource(int index) const {
    return index >= 0 && index < sourceCount() ? sources[static_cast<size_t>(index)] : ConstraintSource{};
}

void ConstraintBase::SetSource(int index, const ConstraintSource& source) {
    if (index == sourceCount()) {
        sources.push_back(source);
    } else if (index >= 0 && index < sourceCount()) {
        sources[static_cast<size_t>(index)] = source;
    } else {
        Log::Warning(fmt::format("Constraint on '{}': no source {} (it has {})", gameObject()->name(), index, sourceCount()));
    }
}

int ConstraintBase::AddSource(const ConstraintSource& source) {
    sources.push_back(source);
    return sourceCount() - 1;
}

void ConstraintBase::RemoveSource(int index) {
    if (index >= 0 && index < sourceCount()) sources.erase(sources.begin() + index);
}

void ConstraintBase::OnEnable() {
    if (AnimatorSystem* system = gameObject()->world().GetSystem<AnimatorSystem>()) system->Add(this);
}

void ConstraintBase::OnDisable() {
    if (AnimatorSystem* system = gameObject()->world().GetSystem<AnimatorSystem>()) system->Remove(this);
}

// Sources at x = 0 with weight 1 and x = 4 with weight 3 give 12 / 4 = 3. `out` is written only on
// success.
bool ConstraintBase::SourcePosition(glm::vec3& out) const {
    glm::vec3 sum(0.0f);
    float total = 0.0f;
    for (const ConstraintSource& s : sources) {
        GameObject* o = s.sourceTransform.get();
        if (!o || !(s.weight > 0.0f)) continue;
        sum += o->transform().position() * s.weight;
        total += s.weight;
    }
    if (!(total > 0.0f)) return false;
    out = sum / total;
    return true;
}

void ConstraintBase::Apply(const glm::quat& worldRotation, int axes) {
    Transform& t = transform();
    const Transform* parent = t.parent();
    // World rotation is parent times local, so the parent's inverse on the left leaves the local
    // part.
    glm::quat local = parent ? glm::inverse(parent->rotation()) * worldRotation : worldRotation;
    // Bit 0 is x, bit 1 y, bit 2 z. With axes = 2 only the solved y angle is used, and x and z
    // come from rotationAtRest.
    if ((axes & AimConstraint::All) != AimConstraint::All) {
        const glm::vec3 solved = EulerFromQuat(local);
        glm::vec3 mixed = rotationAtRest;
        for (int axis = 0; axis < 3; ++axis)
            if (axes & (1 << axis)) mixed[axis] = solved[axis];
        local = QuatFromEuler(mixed);
    }
    // A non-finite weight counts as 0, which gives the rest rotation rather than leaving the
    // current one.
    const float w = std::isfinite(weight) ? glm::clamp(weight, 0.0f, 1.0f) : 0.0f;
    if (w < 1.0f) local = glm::slerp(QuatFromEuler(rotationAtRest), local, w);
    t.SetLocalRotation(local);
}

void AimConstraint::Solve() {
    glm::vec3 target;
    if (!constraintActive || !SourcePosition(target)) return;
    glm::quat aimed;
    // Fails when the target sits on the object itself, as there is no direction to aim along.
    if (!FrameRotation(aimVector, upVector, target - transform().position(), worldUpVector, aimed)) return;
    // The offset is on the right, so it turns about the object's own axes after aiming.
    Apply(aimed * QuatFromEuler(rotationOffset), rotationAxis);
}

void LookAtConstraint::Solve() {
    glm::vec3 target;
    if (!constraintActive || !SourcePosition(target)) return;
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (useUpObject)
        if (GameObject* o = worldUpObject.get()) up = o->transform().up();
    glm::quat looked;
    if (!FrameRotation(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0), target - transform().position(), up, looked)) return;
    // Rolling about local z, the aim axis, leaves the aim direction unchanged.
    Apply(looked * glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1)), AimConstraint::All);
}

} // namespace engine
