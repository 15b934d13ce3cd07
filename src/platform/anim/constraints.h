#pragma once
// Look-at and aim constraints: turn their object toward the weighted mean position of their sources.
// Solved by the AnimatorSystem in the animate step, every frame while active and enabled.
// Sources whose object is gone, or whose weight is 0, are skipped; with none left the object keeps
// its rotation. `weight` blends from rotationAtRest (local Euler degrees) to the solved rotation.
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"

namespace engine {

struct ConstraintSource {
    Ref<GameObject> sourceTransform;
    float weight = 1.0f;
};

class ConstraintBase : public Behaviour {
public:
    bool constraintActive = true;
    float weight = 1.0f;
    glm::vec3 rotationAtRest{0.0f};
    std::vector<ConstraintSource> sources;

    int sourceCount() const { return static_cast<int>(sources.size()); }
    // An empty source for an index out of range.
    ConstraintSource GetSource(int index) const;
    // index == sourceCount() appends; other indices out of range are refused with a log line.
    void SetSource(int index, const ConstraintSource& source);
    int AddSource(const ConstraintSource& source);
    void RemoveSource(int index);

    // Applies the constraint to the transform now.
    virtual void Solve() = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Weighted mean of the live sources; false when there is none.
    bool SourcePosition(glm::vec3& out) const;
    // Sets the local rotation from a solved world rotation, honouring weight and the axes kept.
    void Apply(const glm::quat& worldRotation, int axes);

private:
    friend class AnimatorSystem;
    bool m_registered = false;
};

// Points aimVector at the sources, keeping upVector as close to worldUpVector as it can.
class AimConstraint : public ConstraintBase {
public:
    enum Axis { X = 1, Y = 2, Z = 4, All = 7 };
    glm::vec3 aimVector{0.0f, 0.0f, 1.0f};
    glm::vec3 upVector{0.0f, 1.0f, 0.0f};
    glm::vec3 worldUpVector{0.0f, 1.0f, 0.0f};
    glm::vec3 rotationOffset{0.0f}; // Euler degrees, applied after aiming
    int rotationAxis = All;         // axes (local Euler) the constraint drives; the others keep rotationAtRest

    void Solve() override;
};

// Points the object's forward (+z) at the sources, then rolls it `roll` degrees about that axis.
class LookAtConstraint : public ConstraintBase {
public:
    float roll = 0.0f;
    bool useUpObject = false;
    Ref<GameObject> worldUpObject; // its up is the up hint when useUpObject; otherwise world up

    void Solve() override;
};

} // namespace engine
