/*
 * Checks two separate things: how a trail records and forgets the positions of a moving object,
 * and whether effect components survive being saved and loaded. The first test moves an object,
 * ticks the world and reads the recorded points after each stage. The second saves an object tree
 * to text, rebuilds it in the emptied world, and compares a second save with the first.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/fx/fx_types.h"
#include "platform/fx/particle_runner.h"
#include "platform/fx/particle_system.h"
#include "platform/fx/trail_renderer.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"

using namespace engine;

TEST(TrailRenderer, RecordsWhereItsObjectWentForItsTimeAndClearStartsAfresh) {
    World world;
    GameObject* meteor = world.CreateGameObject("Meteor");
    auto* trail = meteor->AddComponent<TrailRenderer>();
    trail->time = 0.1f;
    trail->minVertexDistance = 0.5f;
    world.AddSystem<ParticleSystemRunner>(); // picks up the trail at its first step
    // The move comes before the tick, so the step records the new position.
    auto frameAt = [&](float y) {
        meteor->transform().SetPosition({0, y, 0});
        world.Tick(0.02);
    };
    frameAt(10.0f);
    frameAt(9.8f); // closer than minVertexDistance to the last point: not recorded
    // The distance is measured from the last recorded point, 10.0, and not from the skipped 9.8:
    // 0.6 is enough.
    frameAt(9.4f);
    ASSERT_EQ(trail->positionCount(), 2);
    EXPECT_EQ(trail->points()[1].position, glm::vec3(0, 9.4f, 0));
    // The step to 9.0 is just 0.4 from 9.4 and is skipped. 8.5 down to 6.5 then add five points,
    // while 9.4 is by the end 0.12 s old and past the limit.
    for (float y = 9.0f; y > 6.0f; y -= 0.5f) frameAt(y);
    EXPECT_GE(trail->positionCount(), 5); // only the last 0.1 s are kept
    EXPECT_LE(trail->positionCount(), 6);
    EXPECT_FLOAT_EQ(trail->WidthAt(0.0), 1.0f);
    // WidthAt takes seconds, not a fraction: 0.05 s is half of the trail's 0.1 s, so half the
    // width remains.
    EXPECT_FLOAT_EQ(trail->WidthAt(0.05), 0.5f);

    // Hidden, moved and shown again: without Clear the ribbon would span the jump.
    meteor->SetActive(false);
    meteor->transform().SetPosition({50, 20, 0});
    world.Tick(0.02);
    EXPECT_GT(trail->positionCount(), 0); // kept while hidden
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    meteor->SetActive(true);
    world.Tick(0.02);
    ASSERT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->points()[0].position, glm::vec3(50, 20, 0));
}

TEST(FxTypes, ParticleSystemAndTrailRoundTripThroughSceneFiles) {
    RegisterFxTypes();
    World world;
    GameObject* root = world.CreateGameObject("MeteorRain");
    auto* part = root->AddComponent<ParticleSystem>();
    part->bursts = {ParticleBurst{.time = 0.25f, .count = 7}};
    part->collisionEnabled = true;
    part->collidesWith = 1u << 9;
    part->startColor = {1, 0.5f, 0, 1};
    auto* trail = world.CreateGameObject("Meteor", root)->AddComponent<TrailRenderer>();
    trail->time = 0.4f;

    const std::string first = SaveObjectsText({root});
    // From here on the test uses just the roots handed back by the build, not the pointers to the
    // first objects.
    world.ClearActiveScene("Copy", -1);
    std::vector<GameObject*> roots;
    ASSERT_TRUE(BuildFromDocument(world, nlohmann::ordered_json::parse(first), "copy", nullptr, &roots));
    // Equal texts also cover fields that are not checked by name, such as the trail's time. A
    // field missing from both saves would go unnoticed, hence the direct checks below.
    EXPECT_EQ(SaveObjectsText(roots), first);
    auto* copy = roots.at(0)->GetComponent<ParticleSystem>();
    ASSERT_EQ(copy->burstCount(), 1);
    EXPECT_EQ(copy->bursts[0].count, 7);
    EXPECT_EQ(copy->collidesWith, 1u << 9);
}
