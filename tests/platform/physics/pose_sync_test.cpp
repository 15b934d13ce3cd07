// Poses into the physics world: only colliders whose transform chain changed are looked at, and every
// kind of change reaches Bullet by the next step.
#include <gtest/gtest.h>

#include "physics_test_util.h"

using namespace engine;
using namespace physics_test;

namespace {

using PoseSyncTest = PhysicsFixture;

bool HitsAt(const glm::vec3& at, float& top) {
    RaycastHit hit;
    if (!Physics::Raycast(at + glm::vec3(0, 20, 0), {0, -1, 0}, hit)) return false;
    top = hit.point.y;
    return true;
}

bool HitsAt(const glm::vec3& at) {
    float top = 0.0f;
    return HitsAt(at, top);
}

TEST_F(PoseSyncTest, UntouchedCollidersCostNothingAndMovedOnesFollowAtTheNextStep) {
    GameObject* city = Object("city", {0, 0, 0});
    std::vector<GameObject*> buildings;
    for (int i = 0; i < 20; ++i) {
        buildings.push_back(Object("building", {i * 4.0f, 0.5f, 0}, city));
        Box(buildings.back());
    }
    Step(5); // settle the awake steps of anything new
    EXPECT_EQ(physics->stats().syncedColliders, 0);

    // Game code moves one between steps: only that one is looked at, and it is where game code put it.
    buildings[3]->transform().SetPosition({12, 0.5f, 30});
    Step();
    EXPECT_EQ(physics->stats().syncedColliders, 1);
    EXPECT_TRUE(HitsAt({12, 0, 30}));
    EXPECT_FALSE(HitsAt({12, 0, 0}));
    Step(5);
    EXPECT_EQ(physics->stats().syncedColliders, 0) << "it settles again";

    // Setting the same pose again is no move.
    buildings[5]->transform().SetPosition(buildings[5]->transform().position());
    Step(5);
    EXPECT_TRUE(HitsAt({20, 0, 0}));

    // The parent moves: every child's collider goes with it.
    city->transform().SetPosition({0, 0, 100});
    Step();
    EXPECT_EQ(physics->stats().syncedColliders, 20);
    EXPECT_FALSE(HitsAt({0, 0, 0}));
    EXPECT_TRUE(HitsAt({0, 0, 100}));
    EXPECT_TRUE(HitsAt({12, 0, 130}));
    Step(5);

    // Rotation and scale of an ancestor reach the children too.
    city->transform().SetLocalScale({1, 3, 1});
    Step();
    float top = 0.0f;
    ASSERT_TRUE(HitsAt({0, 0, 100}, top));
    EXPECT_NEAR(top, 3.0f, 1e-3f);
}

TEST_F(PoseSyncTest, ReparentingLayersAndDestroyedMoversReachThePhysicsWorld) {
    GameObject* left = Object("left", {0, 0, 0});
    GameObject* right = Object("right", {50, 0, 0});
    GameObject* box = Object("box", {0, 0.5f, 0}, left);
    Box(box);
    Step(5);

    // Re-parented keeping its world pose: still there; the new parent's moves now carry it.
    box->transform().SetParent(&right->transform());
    Step();
    EXPECT_TRUE(HitsAt({0, 0, 0}));
    right->transform().SetPosition({50, 0, 10});
    left->transform().SetPosition({-30, 0, 0});
    Step();
    EXPECT_TRUE(HitsAt({0, 0, 10}));
    EXPECT_FALSE(HitsAt({0, 0, 0}));
    EXPECT_FALSE(HitsAt({-30, 0, 0}));

    // Re-parented without keeping the pose: its local pose (-50, 0.5, 0) now counts under `left`.
    box->transform().SetParent(&left->transform(), false);
    Step();
    EXPECT_TRUE(HitsAt({-80, 0, 0}));
    EXPECT_FALSE(HitsAt({0, 0, 10}));

    // A layer change between steps reaches the collider's filter.
    box->SetLayer(5);
    Step();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({-80, 20, 0}, {0, -1, 0}, hit, Physics::kInfinity, ~(1u << 5)));
    EXPECT_TRUE(Physics::Raycast({-80, 20, 0}, {0, -1, 0}, hit, Physics::kInfinity, 1u << 5));

    // Moved, then destroyed before the step: nothing dangles.
    GameObject* doomed = Object("doomed", {10, 0.5f, 10});
    Box(doomed);
    Step();
    doomed->transform().SetPosition({11, 0.5f, 10});
    world.Destroy(doomed);
    Step();
    EXPECT_FALSE(HitsAt({11, 0, 10}));

    // Deactivated, moved while inactive, activated again: it joins where it now is.
    left->SetActive(false);
    left->transform().SetPosition({-60, 0, 0});
    Step();
    EXPECT_FALSE(HitsAt({-80, 0, 0}));
    left->SetActive(true);
    Step();
    EXPECT_TRUE(HitsAt({-110, 0, 0}));
}

TEST_F(PoseSyncTest, BodiesCarryTheirChildShapesAndTriggersAndKinematicMovesAreFollowed) {
    // A kinematic body with a child shape and a trigger on a child: moving the body moves both.
    GameObject* carrier = Object("carrier", {0, 0.5f, 0});
    Body(carrier, RigidbodyType::Kinematic);
    Box(carrier);
    GameObject* arm = Object("arm", {3, 0, 0}, carrier);
    Box(arm);
    GameObject* sensor = Object("sensor", {0, 0, 3}, carrier);
    Sphere(sensor, 0.5f, true);
    GameObject* probe = Object("probe", {0, 0.5f, 13});
    Box(probe);
    Body(probe, RigidbodyType::Kinematic);
    Recorder* heard = Record(probe);
    Step(3);
    physics->SetQueriesHitTriggers(false);
    EXPECT_TRUE(HitsAt({3, 0, 0}));

    carrier->transform().SetPosition({0, 0.5f, 10});
    Step();
    EXPECT_TRUE(HitsAt({0, 0, 10}));
    EXPECT_TRUE(HitsAt({3, 0, 10}));
    EXPECT_FALSE(HitsAt({3, 0, 0}));
    EXPECT_EQ(heard->Count("TriggerEnter sensor"), 1) << heard->Folded();

    // The child shape moves relative to the body.
    arm->transform().SetLocalPosition({-3, 0, 0});
    Step();
    EXPECT_TRUE(HitsAt({-3, 0, 10}));
    EXPECT_FALSE(HitsAt({3, 0, 10}));

    // A dynamic body falling under gravity is followed by its child's trigger.
    GameObject* crate = Object("crate", {40, 5, 0});
    Box(crate);
    Body(crate, RigidbodyType::Dynamic, true);
    GameObject* halo = Object("halo", {0, 0, 0}, crate);
    Sphere(halo, 0.2f, true);
    GameObject* ground = Object("ground", {40, -0.5f, 0});
    Box(ground, {10, 1, 10});
    Step(100);
    physics->SetQueriesHitTriggers(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({40, 20, 0}, {0, -1, 0}, hit));
    EXPECT_LT(hit.point.y, 1.5f) << "the crate's trigger came down with it";
}

TEST_F(PoseSyncTest, AFallingBodyUnderAParentThatMovesIsWrittenBackUnderItsNewPose) {
    // The body writes its simulated pose back under its parent each step; when the parent has moved
    // (and turned) since, the write-back must use where the parent is now.
    GameObject* holder = Object("holder", {0, 0, 0});
    holder->transform().SetLocalScale({2, 2, 2});
    GameObject* crate = Object("crate", {5, 10, 0}, holder);
    Box(crate); // 2 units across at the holder's scale
    Body(crate, RigidbodyType::Dynamic, true);
    Step(5);
    for (int move = 1; move <= 3; ++move) {
        holder->transform().SetPosition({20.0f * static_cast<float>(move), 0, 0});
        holder->transform().SetRotation(QuatFromEuler({0, 30.0f * static_cast<float>(move), 0}));
        Step();
        const glm::vec3 now = crate->transform().position();
        float top = 0.0f;
        ASSERT_TRUE(HitsAt(now, top)) << "nothing in the physics world where the transform says the crate is, move " << move;
        EXPECT_NEAR(top, now.y + 1.0f, 0.05f) << "move " << move;
    }
}

} // namespace
