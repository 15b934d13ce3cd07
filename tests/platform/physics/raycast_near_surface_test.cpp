#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/world.h"

using namespace engine;

// A ray that starts just above a surface (a falling particle, a car's feeler at ground level) still hits it.
TEST(PhysicsRaycast, RaysStartingJustAboveASurfaceHitIt) {
    World world;
    PhysicsWorld::Install(world);
    GameObject* box = world.CreateGameObject("box");
    box->transform().SetPosition(glm::vec3(0, 0.5f, 0));
    box->AddComponent<BoxCollider>();
    world.Tick(0.02);
    for (float start : {1.5f, 1.05f, 1.02f, 1.008f, 1.001f}) {
        SCOPED_TRACE(start);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(glm::vec3(0, start, 0), glm::vec3(0, -1, 0), hit, 5.0f));
        EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
        EXPECT_NEAR(hit.distance, start - 1.0f, 1e-3f);
    }
}
