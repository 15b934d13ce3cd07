/*
 * Ties field names to C++ members, one builder chain per type, so that components can be filled by
 * name. The constraint source record is described first, then the three components; the two
 * constraints share one helper for the fields they have in common.
 */
#include "platform/anim/anim_types.h"

#include "platform/anim/animator.h"
#include "platform/anim/constraints.h"
#include "platform/scene/reflect.h"

STOMP_ENUM_NAMES(engine::AnimatorUpdateMode, "Normal", "UnscaledTime");

namespace engine {
namespace {
// Taking member pointers through T makes this fit any constraint type that has these four members
// under the same names; a type lacking one fails to compile.
template <class T> TypeBuilder<T>& ConstraintFields(TypeBuilder<T>& b) {
    return b.Field("constraintActive", &T::constraintActive)
        .Field("weight", &T::weight)
        .Field("rotationAtRest", &T::rotationAtRest)
        .Field("sources", &T::sources);
}
} // namespace

void RegisterAnimTypes() {
    RegisterRecord<ConstraintSource>("ConstraintSource")
        .Field("sourceTransform", &ConstraintSource::sourceTransform)
        .Field("weight", &ConstraintSource::weight);

    RegisterComponent<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode)
        .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);

    // Held in a named variable because the helper takes a non-const reference; it returns the
    // builder, so the specific fields chain on after the shared ones.
    auto aim = RegisterComponent<AimConstraint>("AimConstraint");
    ConstraintFields(aim)
        .Field("aimVector", &AimConstraint::aimVector)
        .Field("upVector", &AimConstraint::upVector)
        .Field("worldUpVector", &AimConstraint::worldUpVector)
        .Field("rotationOffset", &AimConstraint::rotationOffset)
        .Field("rotationAxis", &AimConstraint::rotationAxis);

    auto lookAt = RegisterComponent<LookAtConstraint>("LookAtConstraint");
    ConstraintFields(lookAt)
        .Field("roll", &LookAtConstraint::roll)
        .Field("useUpObject", &LookAtConstraint::useUpObject)
        .Field("worldUpObject", &LookAtConstraint::worldUpObject);
}

} // namespace engine
