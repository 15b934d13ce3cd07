// Ray casts and sphere overlaps: masks, triggers, distances, the fixed result buffer and its order.
#include <gtest/gtest.h>

#include <algorithm>

#include "physics_test_util.h"

using namespace engine;
using namespace physics_test;

namespace {

// Fixture for the query tests. They call the static Physics functions straight after adding
// colliders, without Step, so a new, moved or disabled collider must count at once.
struct QueryTest : PhysicsFixture {
    // Along +z from the origin: "hidden" (Ignore Raycast) at 2, "trigger" at 3, "near" at 5,
    // "far" (layer 8) at 10, "remote" (layer 9) at 5000. All unit boxes.
    void BuildRow() {
        Box(Layered("hidden", 2, {0, 0, 2}));
        Box(Layered("trigger", 0, {0, 0, 3}), glm::vec3(1.0f), true);
        Box(Layered("near", 0, {0, 0, 5}));
        Box(Layered("far", 8, {0, 0, 10}));
        Box(Layered("remote", 9, {0, 0, 5000}));
    }
    // Returns the object so that a collider can be added in the same expression. The layer is
    // therefore already set when the collider arrives.
    GameObject* Layered(const std::string& name, int layer, const glm::vec3& p) {
        GameObject* o = Object(name, p);
        o->SetLayer(layer);
        return o;
    }
};

TEST_F(QueryTest, RaycastHonoursMaskDistanceAndTriggers) {
    BuildRow();
    struct Case {
        const char* name;
        float maxDistance;
        uint32_t mask;
        QueryTriggerInteraction triggers;
        // Matters only to cases that pass UseGlobal; Ignore and Collide decide for themselves.
        bool globalTriggers;
        const char* expect; // "" for a miss
        float distance;
    };
    const float inf = Physics::kInfinity;
    // A unit box reaches 0.5 towards the origin, so each expected distance is the box's z minus
    // 0.5: "near" at 5 gives 4.5. The limits 4.0 and 4.6 lie on either side of that face. The last
    // case pairs Collide with a zero mask to show that asking for triggers does not bypass the
    // layer filter.
    const Case cases[] = {
        {"defaults skip Ignore Raycast, see triggers", inf, LayerMasks::DefaultRaycast, QueryTriggerInteraction::UseGlobal, true, "trigger", 2.5f},
        {"all layers", inf, LayerMasks::All, QueryTriggerInteraction::UseGlobal, true, "hidden", 1.5f},
        {"ignore triggers", inf, LayerMasks::DefaultRaycast, QueryTriggerInteraction::Ignore, true, "near", 4.5f},
        {"global setting off", inf, LayerMasks::DefaultRaycast, QueryTriggerInteraction::UseGlobal, false, "near", 4.5f},
        {"collide overrides global off", inf, LayerMasks::DefaultRaycast, QueryTriggerInteraction::Collide, false, "trigger", 2.5f},
        {"one layer", inf, LayerMasks::Of(8), QueryTriggerInteraction::UseGlobal, true, "far", 9.5f},
        {"too short", 4.0f, LayerMasks::DefaultRaycast, QueryTriggerInteraction::Ignore, true, "", 0},
        {"just long enough", 4.6f, LayerMasks::DefaultRaycast, QueryTriggerInteraction::Ignore, true, "near", 4.5f},
        {"unlimited reaches far away", inf, LayerMasks::Of(9), QueryTriggerInteraction::UseGlobal, true, "remote", 4999.5f},
        {"empty mask", inf, 0u, QueryTriggerInteraction::Collide, true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics::SetQueriesHitTriggers(c.globalTriggers);
        RaycastHit hit;
        // The direction has length 2 on purpose. Distances must still come back in world units, so
        // "near" is 4.5 and not 2.25, and maxDistance is measured the same way.
        const bool got = Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask, c.triggers);
        // An empty expected name stands for a miss. A wrong result ends the test here, before the
        // fields of an unfilled hit are read.
        ASSERT_EQ(got, c.expect[0] != '\0');
        if (!got) continue;
        EXPECT_EQ(hit.gameObject()->name(), c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along +z, so the hit point's z equals the distance
        // travelled.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    }
    // Switches the setting back on whatever value the last case used, so reordering the table does
    // not change what is left behind.
    Physics::SetQueriesHitTriggers(true);
}

// The limit of 100 leaves out "remote", whose face is at 4999.5, while the All mask lets "hidden"
// in. The other four are hit at 1.5, 2.5, 4.5 and 9.5.
TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    BuildRow();
    const std::vector<RaycastHit> hits =
        Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMasks::All, QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.gameObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"hidden", "trigger", "near", "far"}));
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; }));
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 0}).empty()) << "a zero direction casts nothing";
}

// A car looking ahead from inside its own collider: the nearest hit that is not the car or one of
// its parts, exactly the first such entry of RaycastAll, including two obstacles at one distance.
TEST_F(QueryTest, RaycastIgnoringSkipsTheCastersOwnPartsAsRaycastAllWould) {
    GameObject* car = Object("car", {0, 0, 0});
    Box(car, glm::vec3(2.0f));
    // The position is in world space even with a parent. The bumper spans z 0.7 to 1.7 and so
    // overlaps the front of the car's box, which ends at 1.
    GameObject* bumper = Object("bumper", {0, 0, 1.2f}, car);
    Box(bumper);
    Box(Object("twin a", {0, 0, 6}));
    Box(Object("twin b", {0, 0, 6}));
    Box(Object("beyond", {0, 0, 9}));
    struct Case {
        const char* name;
        glm::vec3 origin;
        const Transform* ignore;
        float maxDistance;
    };
    // The twins' faces are at 5.5 and the bumper ends at 1.7, so a limit of 3 leaves nothing once
    // the car's parts are skipped, and the call must return false. Starting at z 7 puts the twins
    // behind the ray, leaving "beyond" with its face at 8.5, a distance of 1.5.
    const Case cases[] = {
        {"the car's parts left out", {0, 0, 0}, &car->transform(), 20.0f},
        {"only the bumper left out", {0, 0, 0}, &bumper->transform(), 20.0f},
        {"nothing left out", {0, 0, 0}, nullptr, 20.0f},
        {"too short past the car", {0, 0, 0}, &car->transform(), 3.0f},
        {"from beyond the twins", {0, 0, 7}, &car->transform(), 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Points into the vector of the same iteration, so it must not be used after the loop body
        // ends.
        const RaycastHit* expected = nullptr;
        const std::vector<RaycastHit> all =
            Physics::RaycastAll(c.origin, {0, 0, 1}, c.maxDistance, LayerMasks::All, QueryTriggerInteraction::Ignore);
        // Builds the reference answer by walking the sorted list and taking the first entry
        // outside the ignored hierarchy. With a null ignore, the very first entry counts.
        for (const RaycastHit& h : all)
            if (!c.ignore || !h.gameObject()->transform().IsChildOf(c.ignore)) {
                expected = &h;
                break;
            }
        RaycastHit hit;
        const bool got = Physics::RaycastIgnoring(c.ignore, c.origin, {0, 0, 1}, hit, c.maxDistance, LayerMasks::All,
                                                  QueryTriggerInteraction::Ignore);
        ASSERT_EQ(got, expected != nullptr);
        if (!got) continue;
        // Compared exactly, without a tolerance. With both twins at 5.5 only the collider pointer
        // tells them apart, so the two calls must break the tie the same way.
        EXPECT_EQ(hit.collider, expected->collider);
        EXPECT_EQ(hit.distance, expected->distance);
        EXPECT_EQ(hit.normal, expected->normal);
    }
}

TEST_F(QueryTest, RayHitsTheChildColliderOfABodyAndTheGround) {
    GameObject* ground = Object("ground", {0, 0, 0});
    ground->AddComponent<TerrainCollider>();
    GameObject* body = Object("body", {0, 5, 0});
    Rigidbody* rb = Body(body);
    GameObject* low = Object("low", {0, 4, 0}, body);
    Box(low);
    GameObject* high = Object("high", {0, 7, 0}, body);
    BoxCollider* highBox = Box(high);
    // Set after the box was added, so a layer change must reach a collider that already exists.
    high->SetLayer(8);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, highBox);
    EXPECT_EQ(hit.rigidbody(), rb);
    // The hit's transform is that of the body's object, whereas gameObject() below names the child
    // that holds the collider.
    EXPECT_EQ(hit.transform(), &body->transform());
    // The upper box is centred at y 7 and its top is at 7.5, so the ray from 20 travels 12.5.
    EXPECT_NEAR(hit.distance, 12.5f, 1e-3f);

    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, hit, Physics::kInfinity, ~LayerMasks::Of(8)));
    EXPECT_EQ(hit.gameObject(), low) << "the mask is applied per collider of a body";
    // At x 3 the ray passes both unit boxes, which end at x 0.5, and reaches the ground.
    ASSERT_TRUE(Physics::Raycast({3, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), ground);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
}

// The angles run from 0 to 5.9 radians, short of a full turn. All 60 spheres lie between 1.8 and
// 2.2 from the centre, so a query of radius 3 touches each of them and only the capacity limits
// the result.
TEST_F(QueryTest, OverlapFillsTheBufferInCreationOrderUpToItsCapacity) {
    std::vector<Collider*> made;
    for (int i = 0; i < 60; ++i) {
        const float a = static_cast<float>(i) * 0.1f;
        made.push_back(Sphere(Object("s" + std::to_string(i), {std::cos(a) * 2.0f, 0, std::sin(a) * 2.0f}), 0.2f));
    }
    Collider* buffer[50] = {};
    ASSERT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 3.0f, buffer, 50), 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(buffer[i], made[i]) << i;

    // Same answer again; colliders that leave make room for later ones.
    Collider* again[50] = {};
    ASSERT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 3.0f, again, 50), 50);
    EXPECT_TRUE(std::equal(buffer, buffer + 50, again));
    // With the first five disabled, the 50 slots hold spheres 5 to 54.
    for (int i = 0; i < 5; ++i) static_cast<Behaviour*>(made[i])->SetEnabled(false);
    ASSERT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 3.0f, buffer, 50), 50);
    EXPECT_EQ(buffer[0], made[5]);
    EXPECT_EQ(buffer[49], made[54]);

    Collider* small[4] = {};
    // The return value is the number written, not the number found. A capacity of zero or a null
    // buffer gives 0.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 3.0f, small, 4), 4);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 3.0f, small, 0), 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 3.0f, nullptr, 4), 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.7f, small, 4), 0) << "the ring lies beyond 1.8";
}

TEST_F(QueryTest, OverlapTestsTheExactShape) {
    struct Case {
        const char* name;
        // Receives the fixture only for its Box and Sphere helpers; the object itself belongs to
        // the case's own world.
        std::function<void(QueryTest&, GameObject*)> build;
        glm::vec3 center;
        float radius;
        bool expect;
    };
    // Centres and radii sit close to the surface. At the missed corner the gap is about 0.71
    // against a radius of 0.6, although the sphere's bounding box would overlap the cube.
    const Case cases[] = {
        {"box face", [](QueryTest& t, GameObject* o) { t.Box(o, {2, 2, 2}); }, {1.4f, 0, 0}, 0.5f, true},
        {"box corner missed", [](QueryTest& t, GameObject* o) { t.Box(o, {2, 2, 2}); }, {1.5f, 1.5f, 0}, 0.6f, false},
        {"rotated box corner reached",
         [](QueryTest& t, GameObject* o) {
             // Turned by 45 degrees, the corner reaches x 1.41 and the query sphere reaches in to
             // 1.3. Unrotated, the face at 1 would be missed.
             t.Box(o, {2, 2, 2});
             o->transform().SetRotation(QuatFromEuler({0, 0, 45}));
         },
         {1.6f, 0, 0}, 0.3f, true},
        {"box centre offset",
         [](QueryTest& t, GameObject* o) { t.Box(o)->SetCenter({5, 0, 0}); }, {5, 0.9f, 0}, 0.5f, true},
        {"scaled sphere", [](QueryTest& t, GameObject* o) {
             // Scale 4 turns radius 0.5 into 2, and the query reaches down to y 1.9.
             t.Sphere(o, 0.5f);
             o->transform().SetLocalScale(glm::vec3(4.0f));
         }, {0, 2.4f, 0}, 0.5f, true},
        {"capsule side", [](QueryTest&, GameObject* o) { o->AddComponent<CapsuleCollider>(); }, {0.9f, 0.7f, 0}, 0.5f, true},
        {"capsule above its cap", [](QueryTest&, GameObject* o) { o->AddComponent<CapsuleCollider>(); }, {0.6f, 1.4f, 0}, 0.3f, false},
        {"ground below", [](QueryTest&, GameObject* o) { o->AddComponent<TerrainCollider>(); }, {30, 0.4f, -70}, 0.5f, true},
        {"ground above", [](QueryTest&, GameObject* o) { o->AddComponent<TerrainCollider>(); }, {30, 0.6f, -70}, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps earlier shapes out of the count, which must be exactly 1
        // or 0.
        World w;
        w.AddSystem<PhysicsWorld>(w);
        GameObject* o = w.CreateGameObject("shape");
        c.build(*this, o);
        w.Tick(0.02);
        Collider* found[4] = {};
        EXPECT_EQ(Physics::OverlapSphereNonAlloc(c.center, c.radius, found, 4), c.expect ? 1 : 0);
    }
}

TEST_F(QueryTest, OverlapFiltersLayersTriggersAndSeesBodyParts) {
    Sphere(Layered("plain", 0, {0, 0, 0}));
    Sphere(Layered("eight", 8, {0.5f, 0, 0}));
    Sphere(Layered("trigger", 0, {0, 0.5f, 0}), 0.5f, true);
    GameObject* body = Layered("body", 0, {0, -0.5f, 0});
    Body(body);
    // The body's own object has no collider, so only this child can be reported. Its top face lies
    // at y 0, touching the query centre.
    Box(Object("part", {0, -0.5f, 0}, body));
    Collider* found[8] = {};
    // Reads the shared buffer after the query passed as its argument has filled it, and looks no
    // further than the returned count.
    auto names = [&](int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(found[i]->gameObject()->name());
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphereNonAlloc({0, 0, 0}, 0.1f, found, 8)),
              (std::vector<std::string>{"plain", "eight", "trigger", "part"}));
    // The mask removes "eight" and Ignore removes "trigger"; the rest keep their creation order.
    EXPECT_EQ(names(Physics::OverlapSphereNonAlloc({0, 0, 0}, 0.1f, found, 8, ~LayerMasks::Of(8), QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"plain", "part"}));
}

} // namespace
