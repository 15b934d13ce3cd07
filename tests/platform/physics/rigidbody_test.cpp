// Bodies: forces and torques over one step, frozen axes, gravity, kinematic pushing, teleports and
// the cap on loose pieces.
#include <gtest/gtest.h>

#include "physics_test_util.h"

using namespace engine;
using namespace physics_test;

namespace {

using RigidbodyTest = PhysicsFixture;

// The expected velocities follow from a step of 0.02 s: a force gives F / m * 0.02, an
// acceleration a * 0.02, an impulse J / m, and a velocity change its own value.
TEST_F(RigidbodyTest, ForcesActOverTheNextStepOnly) {
    struct Case {
        const char* name;
        ForceMode mode;
        glm::vec3 force;
        float mass;
        glm::vec3 velocity; // after the first step; unchanged after the second
    };
    // Worked through: 250 / 1 * 0.02 = 5, 100 / 4 * 0.02 = 0.5, 10 * 0.02 = 0.2 whatever the mass,
    // 5 / 2 = 2.5, and 3 unchanged at mass 7. None holds a gravity term, so these bodies must be
    // made without gravity.
    const Case cases[] = {
        {"loose piece push: 250 up as a continuous force", ForceMode::Force, {0, 250, 0}, 1.0f, {0, 5, 0}},
        {"force on a heavier piece", ForceMode::Force, {100, 0, 0}, 4.0f, {0.5f, 0, 0}},
        {"acceleration ignores the mass", ForceMode::Acceleration, {0, 0, 10}, 2.0f, {0, 0, 0.2f}},
        {"impulse", ForceMode::Impulse, {5, 0, 0}, 2.0f, {2.5f, 0, 0}},
        {"velocity change", ForceMode::VelocityChange, {0, 3, 0}, 7.0f, {0, 3, 0}},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // x grows by 10 per case, which keeps a new piece clear of the place where the previous
        // one was just destroyed.
        GameObject* piece = Object(c.name, {x += 10.0f, 100, 0});
        Box(piece);
        Rigidbody* rb = Body(piece);
        rb->SetMass(c.mass);
        Step(); // joined the world
        rb->AddForce(c.force, c.mode);
        Step();
        EXPECT_NEAR(glm::length(rb->velocity() - c.velocity), 0.0f, 1e-4f);
        // No force is given before this second step. A force left over from the first would double
        // the velocity, and drag would shrink it, so an equal value rules out both.
        Step();
        EXPECT_NEAR(glm::length(rb->velocity() - c.velocity), 0.0f, 1e-4f);
        Destroy(piece);
    }
}

// Activation and push come in one call with no step between, so the body must accept forces as
// soon as its parent is active again, before it has been simulated.
TEST_F(RigidbodyTest, PushGivenAsAPieceAppearsActsAtTheNextStep) {
    // A building stage shows its broken mesh and pushes every piece in the same call.
    GameObject* brokenMesh = Object("brokenMesh", {0, 50, 0});
    GameObject* piece = Object("piece", {0, 50, 0}, brokenMesh);
    Box(piece);
    Rigidbody* rb = Body(piece, RigidbodyType::Dynamic, true);
    brokenMesh->SetActive(false);
    rb->AddForce({0, 1000, 0}); // a hidden body takes no force
    brokenMesh->SetActive(true);
    rb->AddForce({0, 250, 0});
    rb->AddTorque({-200, 199, 17});
    Step();
    // 250 * 0.02 = 5 less one step of gravity, 0.1962, gives about 4.80. Had the push of 1000 made
    // while hidden been kept, another 20 would be added.
    EXPECT_NEAR(rb->velocity().y, 5.0f - 9.81f * 0.02f, 1e-3f);
    // Without drag the spin would be about 33.9 (see the torque cases below). The bound of 30
    // leaves room for angular drag, which is not zeroed here.
    EXPECT_GT(glm::length(rb->angularVelocity()), 30.0f);
}

// Continuous torque gives torque * 0.02 * 6, since dividing by an inertia of 1/6 multiplies by 6:
// 6 becomes 0.72 and -200 becomes -24. An impulse skips the time factor, so 1 becomes 6.
TEST_F(RigidbodyTest, TorquesSpinLoosePiecesUnlessRotationIsFrozen) {
    struct Case {
        const char* name;
        glm::vec3 torque;
        ForceMode mode;
        RigidbodyConstraints constraints;
        glm::vec3 angularVelocity;
    };
    // A unit cube of mass 1 has an inertia of 1/6 about each axis.
    const Case cases[] = {
        {"continuous torque", {0, 6, 0}, ForceMode::Force, RigidbodyConstraints::None, {0, 0.72f, 0}},
        {"random building spin", {-200, 199, 17}, ForceMode::Force, RigidbodyConstraints::None, {-24.0f, 23.88f, 2.04f}},
        {"torque impulse", {1, 0, 0}, ForceMode::Impulse, RigidbodyConstraints::None, {6, 0, 0}},
        {"frozen rotation", {50, 50, 50}, ForceMode::Force, RigidbodyConstraints::FreezeRotation, {0, 0, 0}},
        {"one axis frozen", {6, 6, 0}, ForceMode::Force, RigidbodyConstraints::FreezeRotationY, {0.72f, 0, 0}},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* piece = Object(c.name, {x += 10.0f, 100, 0});
        Box(piece);
        Rigidbody* rb = Body(piece);
        // Drag is zeroed because the expected values are the plain product, compared to within
        // 0.001.
        rb->SetAngularDrag(0.0f);
        rb->SetConstraints(c.constraints);
        Step();
        rb->AddTorque(c.torque, c.mode);
        Step();
        EXPECT_NEAR(glm::length(rb->angularVelocity() - c.angularVelocity), 0.0f, 1e-3f);
        Destroy(piece);
    }
}

TEST_F(RigidbodyTest, GravityFrozenAxesAndDrag) {
    GameObject* falling = Object("falling", {0, 100, 0});
    Box(falling);
    Body(falling, RigidbodyType::Dynamic, true);
    GameObject* pinned = Object("pinned", {5, 100, 0});
    Box(pinned);
    Body(pinned, RigidbodyType::Dynamic, true)->SetConstraints(RigidbodyConstraints::FreezePositionY);
    GameObject* floating = Object("floating", {10, 100, 0});
    Box(floating);
    Body(floating, RigidbodyType::Dynamic, false);
    GameObject* dragged = Object("dragged", {15, 100, 0});
    Box(dragged);
    Rigidbody* drb = Body(dragged);
    drb->SetDrag(2.0f);
    drb->SetVelocity({0, 0, 10});

    // The four bodies stand 5 apart, so they fall, hang or drift without touching and one run
    // serves them all.
    Step(50); // one second
    // The tolerance covers stepping error. If velocity is updated before position, 50 steps drop
    // 9.81 * 0.02 * 0.02 * 1275 = 5.00, against 4.905 from the formula.
    EXPECT_NEAR(falling->transform().position().y, 100.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_FLOAT_EQ(pinned->transform().position().y, 100.0f);
    EXPECT_FLOAT_EQ(floating->transform().position().y, 100.0f);
    // Drag must decay exponentially: 10 * e^-2 is about 1.353. Multiplying by 1 - 2 * 0.02 at each
    // step would give 1.299 and just miss the tolerance.
    EXPECT_NEAR(drb->velocity().z, 10.0f * std::exp(-2.0f), 0.05f);
}

TEST_F(RigidbodyTest, KinematicBodyPushesDynamicBodiesAndIgnoresForces) {
    GameObject* pusher = Object("pusher", {-1.1f, 0, 0});
    Box(pusher);
    Rigidbody* kinematic = Body(pusher, RigidbodyType::Kinematic, true);
    GameObject* crate = Object("crate", {0, 0, 0});
    Box(crate);
    Body(crate);
    kinematic->AddForce({1000, 1000, 0});
    // The pusher starts with a gap of 0.1 to the crate, closes it in two steps and travels 2.0 in
    // total, ending at x = 0.9. The move is made through the transform before each step, so the
    // physics world has to turn it into a push.
    for (int i = 0; i < 40; ++i) {
        pusher->transform().Translate({0.05f, 0, 0}, Space::World);
        Step();
    }
    EXPECT_FLOAT_EQ(pusher->transform().position().y, 0.0f) << "no gravity and no forces on a kinematic body";
    EXPECT_GT(crate->transform().position().x, 0.8f) << "pushed along";
}

TEST_F(RigidbodyTest, TeleportingADynamicBodyKeepsItsVelocity) {
    GameObject* o = Object("o", {0, 0, 0});
    Sphere(o);
    Rigidbody* rb = Body(o);
    rb->SetVelocity({1, 0, 0});
    Step(5);
    o->transform().SetPosition({50, 0, 0});
    Step();
    // The new position is taken first and the step then adds 1 * 0.02, which gives 50.02. Landing
    // at 50 exactly would mean the velocity was lost.
    EXPECT_NEAR(o->transform().position().x, 50.02f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

TEST_F(RigidbodyTest, LoosePiecesAreCountedWhileActiveAndTheOldestRetire) {
    physics->SetMaxLooseBodies(3);
    GameObject* brokenMesh = Object("brokenMesh", {0, 0, 0});
    brokenMesh->SetActive(false);
    // Handles rather than raw pointers, because the test asks later which pieces still exist, and
    // a handle reads empty once its object is gone.
    std::vector<Ref<GameObject>> pieces;
    for (int i = 0; i < 4; ++i) {
        GameObject* p = Object("piece" + std::to_string(i), {static_cast<float>(i) * 2, 0, 0}, brokenMesh);
        Box(p);
        Body(p)->SetLoosePiece(true);
        pieces.emplace_back(p);
    }
    GameObject* chest = Object("chest", {0, 10, 0});
    Box(chest);
    Body(chest); // not a loose piece
    EXPECT_EQ(physics->looseBodyCount(), 0) << "hidden pieces are not live";
    EXPECT_TRUE(physics->CanSpawnLooseBodies(3));

    brokenMesh->SetActive(true);
    // The cap does not stop pieces that become active: four are live against a limit of 3. It is
    // the caller who asks CanSpawnLooseBodies and retires the oldest.
    EXPECT_EQ(physics->looseBodyCount(), 4);
    EXPECT_FALSE(physics->CanSpawnLooseBodies());
    EXPECT_EQ(physics->OldestLooseBody()->gameObject(), pieces[0].get());

    // The count falls at once, while the handles are checked only after the next step, when the
    // retired objects are gone.
    EXPECT_EQ(physics->RetireOldestLooseBodies(2), 2);
    EXPECT_EQ(physics->looseBodyCount(), 2);
    EXPECT_TRUE(physics->CanSpawnLooseBodies());
    EXPECT_EQ(physics->OldestLooseBody()->gameObject(), pieces[2].get());
    Step();
    EXPECT_FALSE(pieces[0]);
    EXPECT_FALSE(pieces[1]);
    EXPECT_TRUE(pieces[2]);
    // Asking for more than are live retires what there is and returns that number, here 2 of 10.
    EXPECT_EQ(physics->RetireOldestLooseBodies(10), 2);
    EXPECT_EQ(physics->looseBodyCount(), 0);
}

TEST_F(RigidbodyTest, AddingAndRemovingABodyMovesItsColliders) {
    GameObject* crate = Object("crate", {0, 5, 0});
    Box(crate);
    GameObject* lid = Object("lid", {0, 5.75f, 0}, crate);
    Box(lid, {1, 0.5f, 1});
    Step(10);
    EXPECT_FLOAT_EQ(crate->transform().position().y, 5.0f) << "static without a body";

    Rigidbody* rb = Body(crate, RigidbodyType::Dynamic, true);
    // 25 steps are half a second, a fall of about 1.25 from y = 5, so the crate is near 3.75.
    Step(25);
    const float y = crate->transform().position().y;
    EXPECT_LT(y, 4.0f) << "falls once it has a body";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), lid);
    EXPECT_EQ(hit.rigidbody(), rb);
    // The lid's top is 1.0 above the crate's centre: half the crate, 0.5, plus the lid's
    // thickness, 0.5.
    EXPECT_NEAR(hit.point.y, y + 1.0f, 0.05f) << "the child collider moves with the body";

    // Only the component goes; the crate and its colliders stay. rb must not be used after this.
    Destroy(rb);
    Step(10);
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.rigidbody(), nullptr) << "static again";
    // The height is sampled after the removal has taken effect, then compared exactly after ten
    // more steps, so even slow sinking would show.
    const float rest = crate->transform().position().y;
    Step(10);
    EXPECT_FLOAT_EQ(crate->transform().position().y, rest);
}

} // namespace
