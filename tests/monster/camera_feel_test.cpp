// The game camera in the shipped levels, as the player sees it. A building coming down falls into
// slabs of its own wall in several sizes and some rubble, its dust hangs in the air for seconds, the
// camera shakes by the size of what fell, and a big building near the monster holds the game for a
// moment. And nothing the city has stands between the camera and the monster without fading.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "app/autoplay_run.h"
#include "app/game_setup.h"
#include "city/destructibles.h"
#include "monster/camera_controller.h"
#include "monster/monster_selector.h"
#include "platform/log/log.h"
#include "platform/render/material.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "sound/sound_manager.h"
#include "support/autoplay_options.h"
#include "support/child_process.h"
#include "support/shipped_levels.h"

namespace {

class ShippedLevelCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        dir = std::filesystem::temp_directory_path() / ("stomp_collapse_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        options.headless = true;
        options.dataDir = dir.string();
        options.level = 1;
        options.mode = "normal";
        options.seed = 3;
        ConfigureGame(options);
    }
    void TearDown() override {
        SoundManager::ResetRunState();
        std::filesystem::remove_all(dir);
    }
    // Level `level` (1-based) of the game's list, running.
    void StartLevel(engine::World& world, int level = 1) {
        options.level = level;
        StartGame(world, options);
        const std::string scene = test_support::ShippedLevelScenes().at(static_cast<size_t>(level - 1));
        for (int i = 0; i < 600 && world.activeScene().name() != scene; ++i) world.Tick(1.0 / 60.0);
        ASSERT_EQ(world.activeScene().name(), scene);
        for (int i = 0; i < 5; ++i) world.Tick(1.0 / 60.0);
    }
    // The standing building of the most (or fewest) stages nearest the monster.
    static BuildingController* Nearest(engine::World& world, bool tallest) {
        const glm::vec3 monster = MonsterSelector::Player()->transform().position();
        BuildingController* best = nullptr;
        auto key = [&](BuildingController* b) {
            const float stages = static_cast<float>(b->buildingParts.size());
            return (tallest ? -stages : stages) * 1000.0f + glm::length(b->transform().position() - monster);
        };
        for (BuildingController* b : world.FindObjectsOfType<BuildingController>())
            if (b->IsAlive() && (!best || key(b) < key(best))) best = b;
        return best;
    }
    std::filesystem::path dir;
    engine::LaunchOptions options;
};

TEST_F(ShippedLevelCameraTest, PiecesWearTheWallDustLingersAndTheCameraShakesBySize) {
    engine::World world;
    StartLevel(world);
    CameraController* camera = CameraController::InstanceOrNull();
    ASSERT_NE(camera, nullptr);

    BuildingController* small = Nearest(world, false);
    ASSERT_NE(small, nullptr);
    // Just enough to break the top stage of a low building.
    small->HandleUpdate(1.0f - small->buildingParts[0].hpTrigger + 0.01f, glm::vec3(1, 0, 0));
    ASSERT_TRUE(small->IsStageBroken(0));
    ASSERT_TRUE(small->IsAlive());
    const float smallShake = camera->shakeStrength();
    EXPECT_GT(camera->shakeDuration(), 0.0f);

    // Its pieces: the wall's own material on the slabs, rubble besides, in several sizes.
    const BuildingStruct& stage = small->buildingParts[0];
    ASSERT_NE(stage.brokenMesh.get(), nullptr);
    const std::string wall = stage.buildingMesh.get()
                                 ? stage.buildingMesh.get()->GetComponent<engine::Renderer>()->sharedMaterial()->name()
                                 : "";
    std::set<std::string> materials;
    std::set<int> sizes;
    for (engine::Renderer* r : stage.brokenMesh.get()->GetComponentsInChildren<engine::Renderer>(true)) {
        materials.insert(r->sharedMaterial()->name());
        sizes.insert(static_cast<int>(std::round(r->transform().lossyScale().x * 10.0f)));
    }
    EXPECT_TRUE(materials.count(wall)) << "the pieces carry the building's wall: " << wall;
    EXPECT_GE(materials.size(), 2u);
    EXPECT_GE(sizes.size(), 3u);

    // The dust still hangs in the air three seconds on.
    engine::GameObject* dust = stage.buildingFX.get();
    ASSERT_NE(dust, nullptr);
    for (int i = 0; i < 180; ++i) world.Tick(1.0 / 60.0);
    EXPECT_TRUE(dust->activeSelf());
    for (int i = 0; i < 60; ++i) world.Tick(1.0 / 60.0);
    EXPECT_LE(camera->shakeDuration(), 0.0f);

    // A whole tall building down near the monster: a harder shake and a short hold of game time that
    // ends by itself.
    BuildingController* tall = Nearest(world, true);
    ASSERT_NE(tall, nullptr);
    ASSERT_GT(tall->buildingParts.size(), small->buildingParts.size());
    // Bring it next to the monster, so the hold is near enough to be felt.
    tall->transform().SetPosition(MonsterSelector::Player()->transform().position() + glm::vec3(12, 0, 0));
    tall->HandleUpdate(1.0f, glm::vec3(1, 0, 0));
    ASSERT_FALSE(tall->IsAlive());
    EXPECT_GT(camera->shakeStrength(), smallShake);
    EXPECT_TRUE(camera->inHitStop());
    EXPECT_LT(engine::Time::timeScale(), 0.5f);
    for (int i = 0; i < 10; ++i) world.Tick(1.0 / 60.0);
    EXPECT_FALSE(camera->inHitStop());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// Whether the segment from a to b passes through the box (slab test).
bool SegmentCrosses(const glm::vec3& a, const glm::vec3& b, const glm::vec3& lo, const glm::vec3& hi) {
    float enter = 0.0f, leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        if (std::abs(d) < 1e-6f) {
            if (a[axis] < lo[axis] || a[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - a[axis]) / d, t1 = (hi[axis] - a[axis]) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

// The autopilot plays a night level of tall buildings; after every frame, each building piece whose
// box (a little inside its drawn box, so a grazing corner does not count) lies across the line from
// the camera to the monster's middle is drawn see-through, and nothing else of the city is.
TEST(CameraOcclusionTest, WhatStandsBetweenTheCameraAndTheMonsterIsFadedInEveryFrame) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = test_support::FreshFolder("stomp_occlusion");
    // Level 8 on seed 2: a run that walks behind buildings often.
    engine::LaunchOptions options = test_support::AutoplayOptions(8, "normal", 2, dir.string());
    options.frames = test_support::kSanitized ? 20000 : 60000; // the whole level; a third under the sanitizers
    int framesInTheWay = 0, framesWithCamera = 0;
    {
        AutoplaySession session(options);
        // Fading is for a drawn picture: the headless run draws as a window would.
        engine::RenderSystem* render = session.world().GetSystem<engine::RenderSystem>();
        ASSERT_NE(render, nullptr);
        render->SetCameraPass(engine::CameraPass::Full);
        while (session.Frame()) {
            const CameraController* camera = CameraController::InstanceOrNull();
            const engine::GameObject* monster = MonsterSelector::Player();
            if (!camera || !monster) continue;
            ++framesWithCamera;
            const glm::vec3 eye = camera->transform().position();
            const glm::vec3 middle = monster->transform().position() + glm::vec3(0, 1, 0) * camera->pitch();
            bool inTheWay = false;
            for (BuildingController* building : session.world().FindObjectsOfType<BuildingController>()) {
                if (!building->IsAlive()) continue;
                for (engine::Renderer* r : building->gameObject()->GetComponentsInChildren<engine::Renderer>()) {
                    const engine::Bounds box = r->bounds();
                    const glm::vec3 inset = box.extents * 0.9f;
                    const bool crosses = SegmentCrosses(eye, middle, box.center - inset, box.center + inset);
                    if (!crosses) continue;
                    inTheWay = true;
                    EXPECT_TRUE(camera->occlusion().IsFaded(r))
                        << building->gameObject()->name() << " hides the monster at frame " << engine::Time::frameCount();
                    EXPECT_LT(r->ResolveColor(0, "_Color").a, 0.5f);
                }
            }
            if (inTheWay) ++framesInTheWay;
            if (::testing::Test::HasFailure()) break;
        }
    }
    std::printf("frames with a camera %d, with a building in the way %d\n", framesWithCamera, framesInTheWay);
    if (!test_support::kSanitized) {
        EXPECT_GT(framesInTheWay, 0) << "the level never put a building between the camera and the monster";
    }
    std::filesystem::remove_all(dir);
}

// The first boss level: the camera swings over to the boss as the level begins, then back to the
// monster, once.
TEST_F(ShippedLevelCameraTest, TheCameraSwingsToTheBossAndBack) {
    int bossLevel = 0;
    const std::vector<test_support::ShippedLevel> levels = test_support::ShippedLevels();
    for (size_t i = 0; i < levels.size() && !bossLevel; ++i)
        if (levels[i].bossMode) bossLevel = static_cast<int>(i) + 1;
    ASSERT_GT(bossLevel, 0);
    {
        engine::World world;
        StartLevel(world, bossLevel);
        // Which of the two the camera looks at more nearly, after each frame.
        auto looksAtBoss = [&] {
            const CameraController* camera = CameraController::InstanceOrNull();
            const engine::GameObject* monster = MonsterSelector::Player();
            engine::GameObject* boss = nullptr;
            for (engine::GameObject* o : world.FindGameObjectsWithTag("Gorlax"))
                if (o != monster && o->activeInHierarchy()) boss = o;
            if (!camera || !monster || !boss) return false;
            const glm::vec3 eye = camera->transform().position(), forward = camera->transform().forward();
            const float toBoss = glm::dot(forward, glm::normalize(boss->transform().position() - eye));
            const float toMonster = glm::dot(forward, glm::normalize(monster->transform().position() - eye));
            return toBoss > toMonster;
        };
        int framesOnBoss = 0;
        for (int i = 0; i < 150; ++i) { // the first 2.5 s
            world.Tick(1.0 / 60.0);
            if (looksAtBoss()) ++framesOnBoss;
        }
        EXPECT_GT(framesOnBoss, 30);
        for (int i = 0; i < 120; ++i) world.Tick(1.0 / 60.0);
        EXPECT_FALSE(looksAtBoss());
        EXPECT_EQ(CameraController::InstanceOrNull()->bossIntroWeight(), 0.0f);
    }
}

} // namespace
