/*
 * Runs one scripted physics scene several times and compares hashes of the final poses, so a
 * repeat has to match bit for bit and not merely within a tolerance.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/app/engine_setup.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"

using namespace engine;

namespace {
// Pieces thrown off a crumbling block with seeded random torques, as a building break does.
uint64_t RunScriptedBreak(uint64_t seed) {
    World world;
    // Seeded before the first Random::Range call, so the pushes and torques below depend on the
    // argument and not on an earlier run.
    Random::InitState(seed);
    InstallEngineSystems(world);
    GameObject* ground = world.CreateGameObject("Ground");
    ground->AddComponent<TerrainCollider>();
    for (int i = 0; i < 40; ++i) {
        GameObject* piece = world.CreateGameObject("Piece");
        // Five columns, eight rows and three depths: piece 7 starts at (2, 3, 0.5).
        piece->transform().SetPosition(glm::vec3(i % 5, 2.0f + static_cast<float>(i / 5), 0.5f * static_cast<float>(i % 3)));
        piece->AddComponent<BoxCollider>();
        auto* body = piece->AddComponent<Rigidbody>();
        body->SetLoosePiece(true);
        // The fixed upward 2 keeps the vector away from zero length before it is normalized.
        const glm::vec3 push = glm::normalize(glm::vec3(Random::Range(-1.0f, 1.0f), 2.0f, Random::Range(-1.0f, 1.0f)));
        body->AddForce(push * 250.0f);
        body->AddTorque(glm::vec3(Random::Range(-200, 200), Random::Range(-200, 200), Random::Range(-200, 200)));
    }
    for (int frame = 0; frame < 180; ++frame) world.Tick(1.0 / 60.0);
    uint64_t hash = 1469598103934665603ull; // FNV-1a over every world pose
    // The hash depends on the order of its bytes, so the objects must also come in the same order
    // in each run.
    for (GameObject* o : world.allObjects()) {
        const glm::vec3 p = o->transform().position();
        const glm::quat q = o->transform().rotation();
        const float values[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        unsigned char bytes[sizeof values];
        std::memcpy(bytes, values, sizeof values);
        for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}
} // namespace

TEST(Determinism, ASeededRunRepeatsExactlyAndAnotherSeedDiffers) {
    RegisterEngineTypes();
    const uint64_t first = RunScriptedBreak(7);
    EXPECT_EQ(RunScriptedBreak(7), first);
    // Guards against a hash that stays the same whatever the simulation does.
    EXPECT_NE(RunScriptedBreak(8), first);
}
