/*
 * Checks engine::Transform through a World: handedness, world against local values, Euler
 * conversion, change versions with the list of moved objects, and cached world matrices. Each test
 * builds a small hierarchy, changes it through the transforms and compares what they report with
 * fixed numbers or with values composed by hand. World values are cached, so a read between two
 * changes decides how far the next change travels. The list of moved objects is pending state that
 * a take empties, so it has to be drained before a fresh result can be expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

using namespace engine;

namespace {
// Absolute tolerance per component. A NaN fails too, since no comparison with it holds, and a
// mismatch does not end the test.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// q and -q are the same rotation, hence the absolute value. For unit quaternions an angle t apart
// the result is 1 - cos(t/2), about t*t/8, so the limit of 1e-6 used below lets through roughly
// 0.0028 rad, or 0.16 degrees.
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
    // The first two hints are parallel to the view line and the last has no length, so a cross
    // product with the view direction is zero and normalising it would give NaN.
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
    // Without a second argument the world pose is kept, so the local values are recomputed: a
    // world scale of 2 under a parent scaled by 0.5 needs a local scale of 4.
    c.SetParent(&other->transform());
    ExpectNear(c.position(), pos);
    EXPECT_LT(RotationGap(c.rotation(), rot), 1e-6f);
    ExpectNear(c.lossyScale(), scale);
    c.SetParent(nullptr, false);
    ExpectNear(c.position(), c.localPosition());
}

TEST(Transform, EulerAnglesRoundTripInDegrees) {
    // These angles have to come back between 0 and 360: 350 returns as 350, not as the equal turn
    // of -10.
    const glm::vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {350, 10, 5}, {80, 200, 300}, {0, 270, 0}};
    for (const glm::vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        ExpectNear(EulerFromQuat(QuatFromEuler(e)), e, 2e-3f);
    }
    // Pitch read back and written as (x + s, y, z) adds s about the local x axis.
    const glm::quat q = QuatFromEuler(glm::vec3(10, 30, 0));
    glm::vec3 e = EulerFromQuat(q);
    e.x += 5;
    // With roll at 0, q is yaw times pitch, so a factor on the right turns about the local x axis
    // and joins the pitch: 10 + 5 gives 15, still under a yaw of 30.
    EXPECT_LT(RotationGap(QuatFromEuler(e), q * glm::angleAxis(glm::radians(5.0f), glm::vec3(1, 0, 0))), 1e-6f);
}

namespace {
// Takes the pending list, which empties it, so a second call with no change in between returns
// nothing.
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
        // A difference is enough, the version need not grow. Reading it here also marks the new
        // pose as seen, so that the next change is passed down to leaf again.
        EXPECT_NE(leaf->transform().version(), last) << "change " << i;
        last = leaf->transform().version();
        const std::vector<GameObject*> moved = Moved(world);
        // Searched for rather than compared as a whole list, because the change at index 5 moves
        // `other` with leaf under it and reports both.
        EXPECT_NE(std::find(moved.begin(), moved.end(), leaf), moved.end()) << "change " << i;
        EXPECT_TRUE(Moved(world).empty()) << "a new list after each take";
    }
    // The leaf left `other`'s subtree only at the 5th change; before that `other` never moved.
    leaf->transform().SetParent(nullptr);
    (void)Moved(world);
    const uint32_t otherNow = other->transform().version();
    // By now leaf is at the top level, so this moves root and mid, and neither is watched.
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
    world.Destroy(parent);
    world.Tick(0.02);
    // The list holds plain pointers, so an entry left behind for child would point at a destroyed
    // object.
    EXPECT_EQ(Moved(world), std::vector<GameObject*>{keeper});
}

// A change stops at a transform already changed and not read since, so every cached world value
// must still follow every change: after each step (a change somewhere, then reads of a few
// objects only), every object's world matrix, inverse, rotation and position equal the ones
// composed afresh from the local values up the chain.
TEST(Transform, CachedWorldValuesFollowEveryChangeWhateverWasReadInBetween) {
    World world;
    GameObject* root = world.CreateGameObject("root");
    GameObject* mid = world.CreateGameObject("mid", root);
    GameObject* leaf = world.CreateGameObject("leaf", mid);
    GameObject* other = world.CreateGameObject("other");
    // Filled in by one of the steps and added to `all` afterwards; the lambdas and the read table
    // refer to this variable, not to its present value.
    GameObject* late = nullptr;
    std::vector<GameObject*> all = {root, mid, leaf, other};
    // Builds the reference from local values alone. Walking up, each ancestor is multiplied in on
    // the left, so leaf ends as root * mid * leaf. The rotation is composed on its own because the
    // non-uniform scale of (2, 1, 1) on root brings shear into matrices below it, from which a
    // rotation cannot simply be read back.
    auto composed = [](const GameObject* o) {
        glm::mat4 m(1.0f);
        glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
        for (const Transform* t = &o->transform(); t; t = t->parent()) {
            m = glm::translate(glm::mat4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                glm::scale(glm::mat4(1.0f), t->localScale()) * m;
            q = t->localRotation() * q;
        }
        return std::pair{m, q};
    };
    std::map<const GameObject*, std::pair<glm::mat4, uint32_t>> lastSeen;   // matrix and version
    auto checkAll = [&](size_t step) {
        for (const GameObject* o : all) {
            SCOPED_TRACE(o->name() + " after step " + std::to_string(step));
            const auto [m, q] = composed(o);
            // Exact comparison works here: the same local values composed the same way give the
            // same bits, so a difference means something up the chain changed.
            if (auto seen = lastSeen.find(o); seen != lastSeen.end() && seen->second.first != m) {
                EXPECT_NE(o->transform().version(), seen->second.second) << "moved, yet the same version";
            }
            lastSeen[o] = {m, o->transform().version()};
            const glm::mat4 cached = o->transform().localToWorldMatrix();
            for (int c = 0; c < 4; ++c) ExpectNear(glm::vec3(cached[c]), glm::vec3(m[c]));
            ExpectNear(glm::vec3(o->transform().worldToLocalMatrix() * glm::vec4(glm::vec3(m[3]), 1.0f)), glm::vec3(0.0f));
            EXPECT_LT(RotationGap(o->transform().rotation(), q), 1e-6f);
            ExpectNear(o->transform().position(), glm::vec3(m[3]));
        }
    };
    struct Step {
        std::function<void()> change;
        // Pointers to the variables, because `late` is still null when the table is built and is
        // looked up after its step has run.
        std::vector<GameObject**> reads;   // read (one value each) before the next step
    };
    const std::vector<Step> steps = {
        {[&] { root->transform().SetLocalPosition({1, 2, 3}); }, {&leaf}},
        {[&] { root->transform().Rotate({0, 1, 0}, 40.0f); }, {}},   // nothing read: stops at root
        {[&] { root->transform().SetLocalScale({2, 1, 1}); }, {&leaf}},
        {[&] { mid->transform().SetLocalPosition({0, 1, 0}); }, {&mid}},
        {[&] { mid->transform().Rotate({1, 0, 0}, 25.0f); }, {}},
        {[&] { root->transform().SetLocalPosition({-4, 0, 1}); }, {}},
        {[&] { late = world.CreateGameObject("late", root); }, {&late}},   // made under a changed root
        {[&] { root->transform().Rotate({0, 0, 1}, 15.0f); }, {}},   // reaches the child made meanwhile
        {[&] { leaf->transform().SetParent(&other->transform()); }, {&leaf}},
        {[&] { other->transform().SetLocalPosition({7, 0, 0}); other->transform().SetLocalPosition({8, 0, 0}); }, {}},
        {[&] { other->transform().Rotate({0, 1, 0}, 90.0f); }, {&other}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].change();
        if (late && std::find(all.begin(), all.end(), late) == all.end()) all.push_back(late);
        // A rotation read caches this object's rotation, a position read only its parent's matrix.
        for (GameObject** o : steps[i].reads) {
            const Transform& t = (*o)->transform();
            // The kind of read varies with the step index, so different caches are filled and left
            // stale: step 0 reads leaf's rotation, step 2 its version, step 10 the position of
            // `other`.
            if (i % 3 == 0) (void)t.rotation();
            else if (i % 3 == 1) (void)t.position();
            else (void)t.version();
        }
        // With 11 steps this runs after steps 3 and 7, and the call below the loop covers the last
        // ones.
        if (i % 4 == 3) checkAll(i);   // reading everything is itself a read: only now and then
    }
    checkAll(steps.size());
}
