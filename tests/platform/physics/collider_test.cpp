// Colliders: world bounds, following moved objects, size changes, and colliders that existed before
// the physics world did.
#include <gtest/gtest.h>

#include <limits>

#include "physics_test_util.h"

using namespace engine;
using namespace physics_test;

namespace {

using ColliderTest = PhysicsFixture;

// Compares axis by axis so that a failure names the axis, with a tolerance for the rounding that
// rotations and scales bring.
void ExpectVec(const glm::vec3& got, const glm::vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(ColliderTest, BoundsFollowPoseScaleAndCentre) {
    // Each case builds a collider on a new object at the origin and states the world bounds it
    // should have. Extents are half sizes, so the box of size (4, 10, 2) has extents (2, 5, 1).
    struct Case {
        const char* name;
        std::function<void(ColliderTest&, GameObject*)> build;
        glm::vec3 center, extents;
    };
    const Case cases[] = {
        {"box with a centre, as a building's drop point",
         [](ColliderTest& t, GameObject* o) {
             t.Box(o, {4, 10, 2})->SetCenter({0, 5, 0});
             o->transform().SetPosition({10, 0, 0});
         },
         {10, 5, 0}, {2, 5, 1}},
        {"turned box",
         [](ColliderTest& t, GameObject* o) {
             // A quarter turn about y takes +x to -z, so the centre (1, 0, 0) ends at (0, 0, -1).
             // The half sizes along x and z change places, from (2, 0.5, 1) to (1, 0.5, 2).
             t.Box(o, {4, 1, 2})->SetCenter({1, 0, 0});
             o->transform().SetRotation(QuatFromEuler({0, 90, 0}));
         },
         {0, 0, -1}, {1, 0.5f, 2}},
        {"scaled child sphere",
         [](ColliderTest& t, GameObject* o) {
             // The parent's scale of 2 applies to everything below it: the child's local x of 1
             // puts it at (2, 3, 0), the centre adds 2 in y to reach (2, 5, 0), and the radius
             // grows from 0.5 to 1.
             GameObject* parent = t.Object("parent", {0, 3, 0});
             parent->transform().SetLocalScale({2, 2, 2});
             o->transform().SetParent(&parent->transform(), false);
             o->transform().SetLocalPosition({1, 0, 0});
             t.Sphere(o, 0.5f)->SetCenter({0, 1, 0});
         },
         {2, 5, 0}, {1, 1, 1}},
        {"capsule along x",
         [](ColliderTest&, GameObject* o) {
             // The height includes the round ends, so 4 gives a half length of 2 along x. The
             // other two axes show the default radius of 0.5.
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetDirection(CapsuleDirection::X);
             c->SetHeight(4.0f);
         },
         {0, 0, 0}, {2, 0.5f, 0.5f}},
        {"ground", [](ColliderTest&, GameObject* o) { o->AddComponent<TerrainCollider>()->SetSize({100, 50}); }, {0, 0, 0},
         {50, 0, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = Object(c.name, glm::vec3(0.0f));
        c.build(*this, o);
        // No step is run after the build, so the bounds have to reflect the transforms as they are
        // now.
        const Bounds b = o->GetComponent<Collider>()->bounds();
        ExpectVec(b.center, c.center);
        ExpectVec(b.extents, c.extents);
    }
}

TEST_F(ColliderTest, StaticColliderFollowsItsMovedParentAtTheNextStepOrOnSync) {
    GameObject* car = Object("car", {0, 0, 0});
    GameObject* shell = Object("shell", {0, 0.5f, 0}, car);
    Box(shell);
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));

    // Just the parent moves and the shell's own local pose stays the same, so physics has to
    // notice the change through the hierarchy.
    car->transform().SetPosition({20, 0, 0});
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit)) << "queries see the last step until then";
    Step();
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    ASSERT_TRUE(Physics::Raycast({20, 10, 0}, {0, -1, 0}, hit));
    // The shell is a unit box centred at y = 0.5, which puts its top at 1.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);

    car->transform().SetPosition({40, 0, 0});
    // Brings the moved colliders up to date without advancing the simulation, for code that moves
    // something and queries it in the same frame.
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Raycast({40, 10, 0}, {0, -1, 0}, hit));
}

TEST_F(ColliderTest, MovingStaticColliderWakesAndPushesASleepingBody) {
    GameObject* floor = Object("floor", {0, -0.5f, 0});
    Box(floor, {40, 1, 40});
    GameObject* crate = Object("crate", {0, 0.5f, 0});
    Box(crate);
    Rigidbody* rb = Body(crate, RigidbodyType::Dynamic, true);
    Step(150);
    // Without a sleeping crate the rest of the test would prove nothing about waking, so it stops
    // here if the crate is still awake.
    ASSERT_TRUE(rb->IsSleeping());
    GameObject* car = Object("car", {-2.0f, 0.5f, 0});
    Box(car);
    // The car goes from x = -2 to 0 in 40 steps of 0.05. Both are 1 wide, so a car at 0 leaves the
    // crate no room below x = 1, and one that was not pushed would still be at 0.
    for (int i = 0; i < 40; ++i) {
        car->transform().Translate({0.05f, 0, 0}, Space::World);
        Step();
    }
    EXPECT_GT(crate->transform().position().x, 0.5f);
}

TEST_F(ColliderTest, ResizingTakesEffectAtTheNextQuery) {
    GameObject* o = Object("o", {0, 0, 0});
    BoxCollider* box = Box(o);
    SphereCollider* sphere = Sphere(Object("s", {10, 0, 0}), 0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    // No step follows the two changes. The new half height and the new radius are both 2, so each
    // ray must now hit at y = 2 instead of 0.5.
    box->SetSize({1, 4, 1});
    sphere->SetRadius(2.0f);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
}

TEST_F(ColliderTest, NonFinitePosesAndQueriesAreRefused) {
    LogCapture cap;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GameObject* crate = Object("crate", {0, 0, 0});
    Box(crate);
    Body(crate, RigidbodyType::Dynamic, true);
    GameObject* sign = Object("sign", {5, 0, 0});
    Box(sign);
    Step();
    crate->transform().SetPosition({nan, 0, 0});
    sign->transform().SetLocalScale({1, std::numeric_limits<float>::infinity(), 1});
    // Three steps with the bad poses still give one log line per object, so a broken pose does not
    // flood the log.
    Step(3);
    EXPECT_EQ(cap.Count("Physics: 'crate' has a position, rotation or scale that is not a number; its colliders stand "
                        "at the origin until it is fixed"),
              1);
    EXPECT_EQ(cap.Count("Physics: 'sign' has a position, rotation or scale that is not a number; its colliders stand "
                        "at the origin until it is fixed"),
              1);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({nan, 0, 0}, {0, -1, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {nan, 0, 0}, hit));
    // Left uninitialised, which is fine because the count of 0 says that no entry may be read.
    Collider* found[2];
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, nan, 0}, 1.0f, found, 2), 0);
    // Also removes the NaN, and one step is enough for the collider to leave the origin and follow
    // its object again.
    crate->transform().SetPosition({0, 10, 0});
    Step();
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), crate) << "back in place once its pose is sane";
}

// Builds its own world instead of using the fixture, because the physics system has to be added
// after the colliders exist.
TEST(ColliderPickUp, CollidersMadeBeforeThePhysicsWorldJoinAtItsFirstQuery) {
    Log::SetConsoleEnabled(false);
    World world;
    GameObject* ground = world.CreateGameObject("ground");
    ground->AddComponent<TerrainCollider>();
    GameObject* crate = world.CreateGameObject("crate");
    crate->transform().SetPosition({0, 3, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    GameObject* hidden = world.CreateGameObject("hidden");
    hidden->AddComponent<BoxCollider>();
    hidden->SetActive(false);
    auto& physics = world.AddSystem<PhysicsWorld>(world);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), crate);
    // The two are the ground and the crate.
    EXPECT_EQ(physics.stats().bulletObjects, 2) << "the hidden collider stays out";
    // Two seconds of simulated time for the crate to fall and settle. It is 1 high, so its centre
    // comes to rest at y = 0.5.
    for (int i = 0; i < 100; ++i) world.Tick(0.02);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f) << "it fell onto the ground";
}

TEST(LayerTable, NamesAndMatrix) {
    LayerTable t;
    EXPECT_EQ(t.LayerToName(0), "Default");
    EXPECT_EQ(t.LayerToName(2), "Ignore Raycast");
    EXPECT_EQ(t.LayerToName(3), "");
    EXPECT_EQ(t.NameToLayer("Water"), 4);
    // Unnamed layers also give "" as their name, so a plain search for the empty name would find
    // layer 3. It must report no layer instead.
    EXPECT_EQ(t.NameToLayer(""), -1);
    t.SetLayerName(9, "Building");
    // The unknown name "Nope" adds no bit and does not spoil the others.
    EXPECT_EQ(t.GetMask({"Default", "Building", "Nope"}), (1u << 0) | (1u << 9));
    LogCapture cap;
    t.SetLayerName(32, "Out");
    EXPECT_TRUE(cap.Contains("Physics: layer 32 does not exist (0..31); name \"Out\" ignored"));
    // Set as (9, 31) and read back as (31, 9): the matrix is symmetric. The mask of layer 9 then
    // has all bits set except bit 31.
    t.SetCollides(9, 31, false);
    EXPECT_FALSE(t.Collides(31, 9));
    EXPECT_TRUE(t.Collides(9, 9));
    EXPECT_EQ(t.CollisionMask(9), ~(1u << 31));
}

} // namespace
