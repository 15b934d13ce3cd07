/*
 * Checks the transform maths and the change tracking built on it. The first tests set a pose
 * through one call and read it back through another, within a small tolerance. The later ones
 * watch objects, change a pose, a parent or a layer, and then drain the world's list of moved
 * objects with TakeMoved. A take empties the list, so the next one holds just the changes made
 * since.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

using namespace engine;

namespace {
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// q and -q are the same rotation, so the sign of the dot product is dropped. For unit quaternions
// the gap is 1 - cos(angle / 2): the 1e-6 limit used below allows about 0.16 degrees.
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
    // The cross product of the view line with such a hint is zero, and normalising it would give
    // NaN.
    for (const glm::vec3 up : {glm::vec3(0, 0, -1), glm::vec3(0, 0, 1), glm::vec3(0)}) {
        t.LookAt(glm::vec3(0, 0, -5), up); // an up hint along the view line (or none) still turns
        ExpectNear(t.forward(), glm::vec3(0, 0, -1));
        // Rotating (1, 1, 1) mixes all three axes, so a NaN in any of them shows.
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
    // Both parents are scaled uniformly, so the child's world pose stays a plain position,
    // rotation and scale; a rotation under uneven scales would add shear.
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
    // Keeps the world pose. The child's world scale of 2 came from its parent; under a scale of
    // 0.5 its local scale has to become 4.
    c.SetParent(&other->transform());
    ExpectNear(c.position(), pos);
    EXPECT_LT(RotationGap(c.rotation(), rot), 1e-6f);
    ExpectNear(c.lossyScale(), scale);
    // With false the local values are kept instead, and without a parent they are the world
    // values.
    c.SetParent(nullptr, false);
    ExpectNear(c.position(), c.localPosition());
}

TEST(Transform, EulerAnglesRoundTripInDegrees) {
    // Pitch stays clear of 90 degrees, where yaw and roll can no longer be told apart. Angles are
    // expected back as positive degrees: 350 must not return as -10.
    const glm::vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {350, 10, 5}, {80, 200, 300}, {0, 270, 0}};
    for (const glm::vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        ExpectNear(EulerFromQuat(QuatFromEuler(e)), e, 2e-3f);
    }
    // Pitch read back and written as (x + s, y, z) adds s about the local x axis.
    const glm::quat q = QuatFromEuler(glm::vec3(10, 30, 0));
    glm::vec3 e = EulerFromQuat(q);
    e.x += 5;
    // Multiplying on the right turns about the object's own x axis; here pitch goes from 10 to 15.
    EXPECT_LT(RotationGap(QuatFromEuler(e), q * glm::angleAxis(glm::radians(5.0f), glm::vec3(1, 0, 0))), 1e-6f);
}

namespace {
std::vector<GameObject*> Moved(World& world) {
    std::vector<GameObject*> out;
    Transform::TakeMoved(world, out);
    return out;
}
} // namespace

TEST(Transform, VersionsMoveWithTheWorldPoseAndWatchedObjectsAreReportedOnce) {
    World world;
    GameObject* root = world.CreateGameObject("root");
    GameObject* mid = world.CreateGameObject("mid", root);
    GameObject* leaf = world.CreateGameObject("leaf", mid);
    GameObject* other = world.CreateGameObject("other");
    leaf->transform().Watch();
    other->transform().Watch();
    const uint32_t leafBefore = leaf->transform().version();
    const uint32_t otherBefore = other->transform().version();

    // Each kind of change: own pose, an ancestor's pose, re-parenting, layer.
    const std::vector<std::function<void()>> changes = {
        [&] { leaf->transform().SetLocalPosition({1, 0, 0}); },
        [&] { leaf->transform().Rotate({0, 1, 0}, 30.0f); },
        [&] { root->transform().SetLocalScale({2, 2, 2}); },
        [&] { mid->transform().SetEulerAngles({0, 90, 0}); },
        [&] { leaf->transform().SetParent(&other->transform()); },
        [&] { other->transform().Translate({0, 0, 1}); },
        [&] { leaf->SetLayer(3); },
    };
    uint32_t last = leafBefore;
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        EXPECT_NE(leaf->transform().version(), last) << "change " << i;
        last = leaf->transform().version();
        const std::vector<GameObject*> moved = Moved(world);
        // Searched for rather than compared whole, since other is watched too and moves in the
        // sixth change.
        EXPECT_NE(std::find(moved.begin(), moved.end(), leaf), moved.end()) << "change " << i;
        EXPECT_TRUE(Moved(world).empty()) << "a new list after each take";
    }
    // The leaf left `other`'s subtree only at the 5th change; before that `other` never moved.
    leaf->transform().SetParent(nullptr);
    (void)Moved(world);
    const uint32_t otherNow = other->transform().version();
    // The take above dropped the report of leaf losing its parent. leaf is now a root itself, and
    // root and mid are unwatched, so this move reports nothing.
    root->transform().SetLocalPosition({5, 5, 5});
    EXPECT_EQ(other->transform().version(), otherNow) << "an unrelated object keeps its version";
    EXPECT_NE(otherNow, otherBefore);
    EXPECT_TRUE(Moved(world).empty()) << "unwatched objects are not reported";

    // Many changes before a take: reported once. Unwatched: not reported.
    for (int i = 0; i < 5; ++i) leaf->transform().SetLocalPosition({float(i), 0, 0});
    EXPECT_EQ(Moved(world), std::vector<GameObject*>{leaf});
    leaf->transform().Unwatch();
    leaf->transform().SetLocalPosition({9, 9, 9});
    EXPECT_TRUE(Moved(world).empty());
}

TEST(Transform, AReportedObjectDestroyedBeforeTheTakeIsLeftOut) {
    World world;
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", parent);
    GameObject* keeper = world.CreateGameObject("keeper");
    child->transform().Watch();
    keeper->transform().Watch();
    parent->transform().SetLocalPosition({1, 0, 0});
    keeper->transform().SetLocalPosition({1, 0, 0});
    // Destroying the parent takes the child with it. The child's entry must go as well, or the
    // take would hand out a pointer to a destroyed object.
    world.Destroy(parent);
    world.Tick(0.02);
    EXPECT_EQ(Moved(world), std::vector<GameObject*>{keeper});
}
