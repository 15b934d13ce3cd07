#include <gtest/gtest.h>

#include "platform/scene/world.h"

using namespace engine;

namespace {
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
float RotationGap(const glm::quat& a, const glm::quat& b) { return 1.0f - std::abs(glm::dot(a, b)); }
} // namespace

TEST(Transform, HandednessYawAndLookAtFollowTheGameConvention) {
    World world;
    Transform& t = world.CreateGameObject("t")->transform();
    t.Rotate(glm::vec3(0, 90, 0));
    ExpectNear(t.rotation() * glm::vec3(1, 0, 0), glm::vec3(0, 0, -1)); // +90 about up: +x -> -z
    ExpectNear(t.forward(), glm::vec3(1, 0, 0));                        // a positive turn goes right
    t.LookAt(glm::vec3(0, 0, -5));
    ExpectNear(t.forward(), glm::vec3(0, 0, -1));
    ExpectNear(t.up(), glm::vec3(0, 1, 0));
    for (const glm::vec3 up : {glm::vec3(0, 0, -1), glm::vec3(0, 0, 1), glm::vec3(0)}) {
        t.LookAt(glm::vec3(0, 0, -5), up); // an up hint along the view line (or none) still turns
        ExpectNear(t.forward(), glm::vec3(0, 0, -1));
        EXPECT_FALSE(glm::any(glm::isnan(t.rotation() * glm::vec3(1))));
    }
}

TEST(Transform, WorldAndLocalAgreeUnderARotatedScaledParentAndReparentingKeepsThePose) {
    World world;
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", parent);
    GameObject* other = world.CreateGameObject("other");
    parent->transform().SetPosition(glm::vec3(3, -1, 2));
    parent->transform().SetEulerAngles(glm::vec3(20, 70, -15));
    parent->transform().SetLocalScale(glm::vec3(2, 2, 2));
    other->transform().SetEulerAngles(glm::vec3(0, -40, 10));
    other->transform().SetLocalScale(glm::vec3(0.5f));

    Transform& c = child->transform();
    c.SetPosition(glm::vec3(1, 2, 3));
    c.SetRotation(QuatFromEuler(glm::vec3(5, 10, 15)));
    ExpectNear(c.position(), glm::vec3(1, 2, 3));
    ExpectNear(parent->transform().InverseTransformPoint(c.position()), c.localPosition());
    ExpectNear(c.InverseTransformDirection(c.forward()), glm::vec3(0, 0, 1));
    EXPECT_LT(RotationGap(c.rotation(), QuatFromEuler(glm::vec3(5, 10, 15))), 1e-6f);

    const glm::vec3 pos = c.position();
    const glm::quat rot = c.rotation();
    const glm::vec3 scale = c.lossyScale();
    c.SetParent(&other->transform());
    ExpectNear(c.position(), pos);
    EXPECT_LT(RotationGap(c.rotation(), rot), 1e-6f);
    ExpectNear(c.lossyScale(), scale);
    c.SetParent(nullptr, false);
    ExpectNear(c.position(), c.localPosition());
}

TEST(Transform, EulerAnglesRoundTripInDegrees) {
    const glm::vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {350, 10, 5}, {80, 200, 300}, {0, 270, 0}};
    for (const glm::vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        ExpectNear(EulerFromQuat(QuatFromEuler(e)), e, 2e-3f);
    }
    // Pitch read back and written as (x + s, y, z) adds s about the local x axis.
    const glm::quat q = QuatFromEuler(glm::vec3(10, 30, 0));
    glm::vec3 e = EulerFromQuat(q);
    e.x += 5;
    EXPECT_LT(RotationGap(QuatFromEuler(e), q * glm::angleAxis(glm::radians(5.0f), glm::vec3(1, 0, 0))), 1e-6f);
}
