/*
 * Fires particles down at box colliders in a ticking world and checks the hits that come back
 * through the collision callback. A handler component on the emitter's own object is told which
 * object was hit, asks the particle system for the matching events and stores copies, which the
 * tests compare with the box's top face. Both tests install physics, add the runner, and set the
 * handler's pointer before the first tick, because the callback uses that pointer unchecked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/fx/particle_runner.h"
#include "platform/fx/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/world.h"

using namespace engine;

namespace {
class HitCounter : public Behaviour, public IParticleCollisionHandler {
public:
    ParticleSystem* part = nullptr;
    std::vector<ParticleCollisionEvent> collisionEvents;
    std::vector<ParticleCollisionEvent> all;
    std::vector<GameObject*> others;
    void OnParticleCollision(GameObject* other) override {
        others.push_back(other);
        // The list is refilled on each report, so its contents are appended to the running total
        // before the next object or step replaces them.
        part->GetCollisionEvents(other, collisionEvents);
        all.insert(all.end(), collisionEvents.begin(), collisionEvents.end());
    }
};
} // namespace

TEST(ParticlePhysics, ABurstOfNParticlesHittingABoxColliderReportsNEventsWithPointsAndNormals) {
    constexpr int N = 16;
    World world;
    PhysicsWorld::Install(world);
    world.AddSystem<ParticleSystemRunner>();

    GameObject* building = world.CreateGameObject("Building");
    building->AddComponent<BoxCollider>()->SetSize({10, 2, 10}); // top face at y = 1
    GameObject* trigger = world.CreateGameObject("Range");       // a trigger on the way is passed through
    trigger->transform().SetPosition({0, 5, 0});
    auto* range = trigger->AddComponent<BoxCollider>();
    range->SetSize({10, 1, 10});
    range->SetIsTrigger(true);

    GameObject* emitter = world.CreateGameObject("Rain");
    emitter->transform().SetPosition({0, 10, 0});
    emitter->transform().SetEulerAngles({90, 0, 0}); // forward points down
    ParticleSystem* part;
    {
        // The component is not enabled until the batch goes out of scope, so it already sees
        // playOnAwake as false and does not start by itself.
        CreationBatch batch(world);
        part = emitter->AddComponent<ParticleSystem>();
        part->playOnAwake = false;
        part->looping = false;
        part->rateOverTime = 0.0f;
        // With the rate at zero and looping off, this burst is the one source of particles, so N
        // events means one hit per particle.
        part->bursts = {ParticleBurst{.time = 0.0f, .count = N}};
        part->startSpeed = 12.0f;
        part->spreadAngle = 15.0f;
        part->collisionEnabled = true;
        part->randomSeed = 7;
    }
    auto* counter = emitter->AddComponent<HitCounter>();
    counter->part = part;

    part->Play();
    // 75 ticks of 0.02 s give 1.5 s. The fall from y = 10 to y = 1 at speed 12 takes about 0.8 s,
    // and even 15 degrees off the axis a particle drifts only 9 * tan(15°), about 2.4 units, well
    // inside the box's half width of 5.
    for (int i = 0; i < 75; ++i) world.Tick(0.02);
    ASSERT_EQ(counter->all.size(), static_cast<size_t>(N));
    for (const ParticleCollisionEvent& e : counter->all) {
        EXPECT_EQ(e.other.get(), building);
        EXPECT_NEAR(e.intersection.y, 1.0f, 0.05f);
        EXPECT_NEAR(e.normal.y, 1.0f, 1e-3f);
        EXPECT_LT(e.velocity.y, 0.0f);
    }
    // A report for the trigger volume would show up here as a second object.
    for (GameObject* o : counter->others) EXPECT_EQ(o, building);
    EXPECT_EQ(part->particleCount(), 0);
}

TEST(ParticlePhysics, ABouncingParticleHitsOnceAndLeavesTheSurface) {
    World world;
    PhysicsWorld::Install(world);
    world.AddSystem<ParticleSystemRunner>();
    GameObject* ground = world.CreateGameObject("Ground");
    ground->AddComponent<BoxCollider>()->SetSize({10, 2, 10});
    GameObject* emitter = world.CreateGameObject("Spark");
    emitter->transform().SetPosition({0, 3, 0});
    emitter->transform().SetEulerAngles({90, 0, 0});
    ParticleSystem* part;
    {
        CreationBatch batch(world);
        part = emitter->AddComponent<ParticleSystem>();
        part->playOnAwake = false;
        part->rateOverTime = 0.0f;
        part->spreadAngle = 0.0f;
        part->startSpeed = 10.0f;
        part->collisionEnabled = true;
        part->bounce = 0.5f;
        // Without a loss of lifetime at the hit the particle survives it, so its rebound can be
        // inspected below.
        part->lifetimeLoss = 0.0f;
    }
    auto* counter = emitter->AddComponent<HitCounter>();
    counter->part = part;
    part->Emit(1);
    // One second in total: the drop of 2 units at speed 10 takes 0.2 s, and the rest is spent
    // rising.
    for (int i = 0; i < 50; ++i) world.Tick(0.02);
    ASSERT_EQ(counter->all.size(), 1u);
    EXPECT_NEAR(counter->all[0].intersection.y, 1.0f, 0.01f);
    ASSERT_EQ(part->particleCount(), 1);
    // The downward speed of 10 comes back as 10 * 0.5 = 5 upwards.
    EXPECT_NEAR(part->particles()[0].velocity.y, 5.0f, 1e-3f);
    EXPECT_GT(part->particles()[0].position.y, 1.0f);
}
