/*
 * Saves a scene of physics components to text, loads it into a second world and saves it again,
 * expecting identical text and no log output. Types are registered before either world is made,
 * and each world lives in its own scope, so only the text passes from one to the other. A few
 * loaded values and saved fields are also checked directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_file.h"

using namespace engine;

namespace {
// The order of the returned roots matters: the test reads the monster as roots[0] and the building
// as roots[1] after loading.
std::vector<GameObject*> BuildEverything(World& world) {
    GameObject* monster = world.CreateGameObject("Monster");
    auto* rb = monster->AddComponent<Rigidbody>();
    rb->SetMass(800.0f);
    rb->SetDrag(0.5f);
    rb->SetAngularDrag(0.0f);
    rb->SetUseGravity(false);
    rb->SetType(RigidbodyType::TransformDriven);
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    // The monster is the only loose piece, which is why the reloaded world must count exactly one.
    rb->SetLoosePiece(true);
    auto* capsule = monster->AddComponent<CapsuleCollider>();
    capsule->SetCenter({0, 1.5f, 0});
    capsule->SetRadius(0.75f);
    capsule->SetHeight(3.0f);
    capsule->SetDirection(CapsuleDirection::Z);
    auto* flames = monster->AddComponent<SphereCollider>();
    flames->SetIsTrigger(true);
    flames->SetRadius(2.0f);
    GameObject* building = world.CreateGameObject("Building");
    auto* box = building->AddComponent<BoxCollider>();
    box->SetSize({4, 12, 4});
    box->SetCenter({0, 6, 0});
    GameObject* ground = world.CreateGameObject("Ground");
    auto* terrain = ground->AddComponent<TerrainCollider>();
    terrain->SetCenter({0, -0.1f, 0});
    terrain->SetSize({300, 200});
    return {monster, building, ground};
}
} // namespace

TEST(PhysicsTypes, SaveLoadSaveIsStable) {
    RegisterPhysicsTypes();
    // Declared ahead of both worlds so that it covers saving as well as loading.
    LogCapture cap;
    std::string first;
    {
        World world;
        world.AddSystem<PhysicsWorld>(world);
        first = SaveObjectsText(BuildEverything(world));
    }
    std::string second;
    {
        World world;
        world.AddSystem<PhysicsWorld>(world);
        std::vector<GameObject*> roots;
        // Stops the test on failure, because the lines below index into roots.
        ASSERT_TRUE(BuildFromDocument(world, nlohmann::ordered_json::parse(first), "round trip", nullptr, &roots));
        second = SaveObjectsText(roots);
        auto* rb = roots[0]->GetComponent<Rigidbody>();
        EXPECT_EQ(rb->type(), RigidbodyType::TransformDriven);
        EXPECT_TRUE(rb->freezeRotation());
        EXPECT_FLOAT_EQ(roots[1]->GetComponent<BoxCollider>()->bounds().center.y, 6.0f);
        EXPECT_EQ(PhysicsWorld::Of(world)->looseBodyCount(), 1);
    }
    EXPECT_EQ(first, second);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
    // Equal texts alone would not reveal a field missing from both saves, so some are looked up by
    // their written form. Type and direction are stored as names, FreezeRotation as the number
    // 112.
    for (const char* field : {"\"type\": \"TransformDriven\"", "\"constraints\": 112", "\"direction\": \"Z\"", "\"isTrigger\": true"})
        EXPECT_NE(first.find(field), std::string::npos) << field;
}
