/*
 * Checks aiming constraints in two ways: solved live by AnimatorSystem during World::Tick, and
 * saved to scene text and rebuilt. The first test reads world directions and rotations after each
 * solve, so parent and child have to be turned in the right order for its numbers to hold. The
 * second ticks nothing and compares texts and object references. Each test builds its own World
 * and objects.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/anim/anim_types.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_system.h"
#include "platform/anim/constraints.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"

using namespace engine;

namespace {
// Compares directions by the cosine between them, so length does not matter: (10, 0, 0) matches
// (1, 0, 0). The tolerance of 1e-4 on the cosine allows about 0.8 degrees. A zero vector has no
// direction; normalizing it gives NaN, which fails the check.
void ExpectDirection(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(glm::dot(glm::normalize(actual), glm::normalize(expected)), 1.0f, 1e-4f)
        << actual.x << " " << actual.y << " " << actual.z;
}
} // namespace

TEST(Constraints, AimTurnsOnlyItsAxesAndTheChildLookAtPointsWithRollAfterItsParent) {
    World world;
    GameObject* target = world.CreateGameObject("Target");
    // The height of 5 matters: an aim that ignored rotationAxis would pitch the turret up and fail
    // the forward check below.
    target->transform().SetPosition({10, 5, 0});
    GameObject* turret = world.CreateGameObject("Turret");
    GameObject* barrel = world.CreateGameObject("Barrel", turret);
    // When the turret yaws from +z to +x, this offset swings from (0, 1, 1) to (1, 1, 0).
    barrel->transform().SetLocalPosition({0, 1, 1});
    // Child first, so the solve order has to come from the hierarchy, not from creation.
    auto* lookAt = barrel->AddComponent<LookAtConstraint>();
    auto* aim = turret->AddComponent<AimConstraint>();
    aim->rotationAxis = AimConstraint::Y;
    aim->SetSource(0, {Ref<GameObject>(target), 1.0f});
    lookAt->SetSource(0, {Ref<GameObject>(target), 1.0f});
    lookAt->roll = 180.0f;
    world.AddSystem<AnimatorSystem>(); // picks up constraints enabled before it existed
    world.Tick(0.02);

    ExpectDirection(turret->transform().forward(), {1, 0, 0}); // yaw only: pitch stays at rest
    const glm::vec3 barrelPosition = barrel->transform().position();
    EXPECT_NEAR(barrelPosition.x, 1.0f, 1e-4f); // moved with the turret's turn before it was aimed
    // From (1, 1, 0) to the target the direction is (9, 4, 0). Solving the barrel before its
    // parent would aim it from the old position.
    ExpectDirection(barrel->transform().forward(), target->transform().position() - barrelPosition);
    EXPECT_LT(barrel->transform().up().y, 0.0f); // rolled upside down
    EXPECT_NEAR(glm::dot(barrel->transform().up(), barrel->transform().forward()), 0.0f, 1e-4f);

    // Without a live source the parts keep their pose; half weight blends from the rest rotation.
    const glm::quat before = barrel->transform().rotation();
    Destroy(target);
    world.Tick(0.02);
    world.Tick(0.02);
    // The dot product of two unit quaternions is 1 when they hold the same rotation with the same
    // sign.
    EXPECT_NEAR(glm::dot(barrel->transform().rotation(), before), 1.0f, 1e-5f);
    GameObject* ahead = world.CreateGameObject("Ahead");
    ahead->transform().SetPosition({-10, 0, 0});
    // Replaces source 0, which still named the destroyed target.
    aim->SetSource(0, {Ref<GameObject>(ahead), 1.0f});
    aim->weight = 0.5f;
    world.Tick(0.02);
    // The first solve left the turret facing +x; a blend from that pose to -x would pass through
    // the z axis at half weight, so this result needs the rest rotation as its start.
    ExpectDirection(turret->transform().forward(), {-1, 0, 1}); // halfway from rest (+z) to -x
}

TEST(AnimTypes, AnimatorAndConstraintsRoundTripThroughSceneFiles) {
    RegisterAnimTypes();
    World world;
    GameObject* root = world.CreateGameObject("Enemy");
    auto* animator = root->AddComponent<Animator>();
    animator->controller = "turret";
    animator->speed = 0.5f;
    animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    GameObject* target = world.CreateGameObject("Target", root);
    auto* aim = world.CreateGameObject("Turret", root)->AddComponent<AimConstraint>();
    aim->AddSource({Ref<GameObject>(target), 0.5f});
    aim->rotationAxis = AimConstraint::Y;
    auto* lookAt = world.CreateGameObject("Barrel", root)->AddComponent<LookAtConstraint>();
    lookAt->roll = 180.0f;
    lookAt->useUpObject = true;
    lookAt->worldUpObject = Ref<GameObject>(target);

    // Taken before the scene is cleared, as the baseline for the rebuilt copy. The object pointers
    // above are not used after the clear.
    const std::string first = SaveObjectsText({root});
    world.ClearActiveScene("Copy", -1);
    std::vector<GameObject*> roots;
    ASSERT_TRUE(BuildFromDocument(world, nlohmann::ordered_json::parse(first), "copy", nullptr, &roots));
    EXPECT_EQ(SaveObjectsText(roots), first);
    auto* copy = roots.at(0)->transform().Find("Turret")->gameObject()->GetComponent<AimConstraint>();
    ASSERT_EQ(copy->sourceCount(), 1);
    // The saved reference has to resolve to the Target under the new root, which shows that links
    // between objects are rebuilt along with plain values.
    EXPECT_EQ(copy->GetSource(0).sourceTransform.get(), roots[0]->transform().Find("Target")->gameObject());
    EXPECT_FLOAT_EQ(copy->GetSource(0).weight, 0.5f);
}
