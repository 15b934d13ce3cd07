#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "platform/fx/particle_runner.h"
#include "platform/fx/particle_system.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

using namespace engine;

namespace {

struct Box {
    GameObject* object;
    glm::vec3 min, max;
};

// Slab test: the nearest entry of the ray into the box within maxDistance.
bool RayBox(const glm::vec3& o, const glm::vec3& d, float maxDistance, const Box& box, ParticleRayHit& hit) {
    float near = 0.0f, far = maxDistance;
    int axis = -1;
    float side = 0.0f;
    for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-8f) {
            if (o[a] < box.min[a] || o[a] > box.max[a]) return false;
            continue;
        }
        float t1 = (box.min[a] - o[a]) / d[a], t2 = (box.max[a] - o[a]) / d[a];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > near) {
            near = t1;
            axis = a;
            side = d[a] > 0.0f ? -1.0f : 1.0f;
        }
        far = std::min(far, t2);
        if (near > far) return false;
    }
    if (axis < 0) return false; // starts inside
    hit.point = o + d * near;
    hit.normal = glm::vec3(0.0f);
    hit.normal[axis] = side;
    hit.distance = near;
    hit.object = box.object;
    return true;
}

// Like an impact spawner: reads the events of each object it is told about into one reused list.
class HitCollector : public Behaviour, public IParticleCollisionHandler {
public:
    ParticleSystem* part = nullptr;
    std::vector<ParticleCollisionEvent> collisionEvents;
    std::map<GameObject*, std::vector<ParticleCollisionEvent>> byObject;
    int calls = 0;
    void OnParticleCollision(GameObject* other) override {
        ++calls;
        const int n = part->GetCollisionEvents(other, collisionEvents);
        EXPECT_EQ(n, static_cast<int>(collisionEvents.size()));
        auto& list = byObject[other];
        list.insert(list.end(), collisionEvents.begin(), collisionEvents.end());
    }
};

struct ParticleTest : ::testing::Test {
    World world;
    ParticleSystemRunner* runner = &world.AddSystem<ParticleSystemRunner>();
    GameObject* emitter = world.CreateGameObject("Rain");
    ParticleSystem* part = nullptr;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(0.02);
    }
    void MakeSystem(bool playOnAwake) {
        CreationBatch batch(world); // fields in place before the enable call, as a scene load does
        part = emitter->AddComponent<ParticleSystem>();
        part->playOnAwake = playOnAwake;
        part->looping = false;
        part->duration = 1.0f;
        part->rateOverTime = 0.0f;
        part->bursts = {ParticleBurst{.time = 0.0f, .count = 30}};
        part->randomSeed = 42;
    }
};

} // namespace

TEST_F(ParticleTest, ABurstOfNParticlesHittingTwoBoxesReportsNEventsPerObjectWithPointsAndNormals) {
    constexpr int N = 24;
    MakeSystem(false);
    part->bursts[0].count = N;
    part->startSpeed = 10.0f;
    part->spreadAngle = 20.0f;
    part->collisionEnabled = true;
    emitter->transform().SetPosition({0, 10, 0});
    emitter->transform().SetEulerAngles({90, 0, 0}); // forward points down
    ASSERT_LT(emitter->transform().forward().y, -0.99f);
    auto* collector = emitter->AddComponent<HitCollector>();
    collector->part = part;

    // Two boxes whose tops meet under the emitter: x < 0 and x > 0.
    const Box boxes[] = {{world.CreateGameObject("West"), {-5, -1, -5}, {0, 1, 5}},
                         {world.CreateGameObject("East"), {0, -1, -5}, {5, 1, 5}}};
    runner->SetRayQuery([&](const glm::vec3& o, const glm::vec3& d, float maxDistance, uint32_t, ParticleRayHit& hit) {
        bool any = false;
        for (const Box& b : boxes) {
            ParticleRayHit h;
            if (RayBox(o, d, any ? hit.distance : maxDistance, b, h)) {
                hit = h;
                any = true;
            }
        }
        return any;
    });

    part->Play();
    Frames(60);
    int total = 0;
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.object->name());
        const auto& events = collector->byObject[b.object];
        total += static_cast<int>(events.size());
        EXPECT_GT(events.size(), 0u);
        for (const ParticleCollisionEvent& e : events) {
            EXPECT_EQ(e.other.get(), b.object);
            EXPECT_NEAR(e.intersection.y, 1.0f, 1e-4f);
            EXPECT_GE(e.intersection.x, b.min.x - 1e-4f);
            EXPECT_LE(e.intersection.x, b.max.x + 1e-4f);
            EXPECT_EQ(e.normal, glm::vec3(0, 1, 0));
            EXPECT_LT(e.velocity.y, -9.0f);
        }
    }
    EXPECT_EQ(total, N);
    // One report per object hit and step: never more calls than objects x steps with hits.
    EXPECT_GE(collector->calls, 2);
    EXPECT_LE(collector->calls, 2 * 3);
    EXPECT_EQ(part->particleCount(), 0); // each died where it hit
    EXPECT_FALSE(part->isPlaying());    // non-looping, emission over, nothing left
}

TEST_F(ParticleTest, BurstCountSetAtRunTimePlayStopAndShowingAgain) {
    MakeSystem(false);
    part->bursts[0] = ParticleBurst{.time = 0.5f, .count = 30, .cycleCount = 2, .repeatInterval = 0.1f};
    part->startSpeed = 0.0f;
    part->gravityModifier = 1.0f;
    Frames(2);
    EXPECT_FALSE(part->isPlaying());

    LogCapture log;
    part->SetBurstCount(0, 3);
    part->SetBurstCount(1, 3);
    EXPECT_TRUE(log.Contains("ParticleSystem on 'Rain': no burst 1 (it has 1)"));
    EXPECT_FLOAT_EQ(part->bursts[0].time, 0.5f); // the burst's other settings stay
    EXPECT_EQ(part->bursts[0].cycleCount, 2);

    part->Play();
    Frames(24); // 0.48 s
    EXPECT_EQ(part->particleCount(), 0);
    Frames(1);
    EXPECT_EQ(part->particleCount(), 3);
    Frames(6);
    EXPECT_EQ(part->particleCount(), 6); // the burst's second firing, 0.1 s later

    // The first three have fallen from rest for 0.5 s.
    Frames(19);
    EXPECT_NEAR(part->particles()[0].velocity.y, -9.81f * 0.5f, 1e-3f);
    EXPECT_NEAR(part->particles()[0].position.y, -0.5f * 9.81f * 0.25f, 0.1f);

    part->Stop();
    EXPECT_FALSE(part->isPlaying());
    EXPECT_TRUE(part->IsAlive()); // live particles fly on
    Frames(1);
    EXPECT_EQ(part->particleCount(), 6);

    // Count 0: playing an empty burst emits nothing.
    part->Clear();
    part->SetBurstCount(0, 0);
    part->Play();
    Frames(60);
    EXPECT_EQ(part->particleCount(), 0);
    EXPECT_FALSE(part->isPlaying());

    // Hiding clears and stops; showing a playOnAwake system plays it from the start.
    part->SetBurstCount(0, 4);
    part->playOnAwake = true;
    emitter->SetActive(false);
    EXPECT_FALSE(part->isPlaying());
    emitter->SetActive(true);
    EXPECT_TRUE(part->isPlaying());
    Frames(26);
    EXPECT_EQ(part->particleCount(), 4);
    emitter->SetActive(false);
    EXPECT_EQ(part->particleCount(), 0);
}

// Absurd emission settings from a scene file fill the system up to maxParticles and no further, in
// one ordinary step (no overflowing emission count, no billion-fold burst loop).
TEST_F(ParticleTest, AbsurdRatesAndBurstsFillUpToMaxParticlesInOneStep) {
    struct Case {
        const char* label;
        float rate;
        ParticleBurst burst;
    };
    const Case cases[] = {
        {"huge rate", 1e12f, ParticleBurst{.time = 0.0f, .count = 0}},
        {"huge burst fired endlessly", 0.0f,
         ParticleBurst{.time = 0.0f, .count = 2147483647, .cycleCount = 2147483647, .repeatInterval = 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MakeSystem(false);
        part->looping = true;
        part->maxParticles = 50;
        part->rateOverTime = c.rate;
        part->bursts = {c.burst};
        part->Play();
        Frames(1);
        EXPECT_EQ(part->particleCount(), 50);
        Frames(1);
        EXPECT_EQ(part->particleCount(), 50);
        world.Destroy(part);
        Frames(1);
    }
}
