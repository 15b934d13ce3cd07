// The goal the arrow points to, in a shipped level the autopilot has started: the nearest thing still
// standing follows what is hidden, shown again or made after the first question.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/autoplay_run.h"
#include "city/destructibles.h"
#include "loot/level_goals.h"
#include "monster/monster_selector.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "support/autoplay_options.h"
#include "support/child_process.h"

TEST(LevelGoalsTest, TheNearestGoalFollowsWhatIsHiddenShownAndMade) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = test_support::FreshFolder("stomp_level_goals");
    engine::LaunchOptions options = test_support::AutoplayOptions(1, "normal", 1, dir.string());
    options.frames = 200;
    {
        AutoplaySession session(options);
        for (int i = 0; i < 120 && session.Frame(); ++i) {
        }
        engine::World& world = session.world();
        const engine::GameObject* monster = MonsterSelector::Player();
        ASSERT_NE(monster, nullptr);
        const glm::vec3 from = monster->transform().position();
        auto nearest = [&] { return FindLevelGoal(world, from, {LevelTaskType::Buildings}, false); };
        const LevelGoal first = nearest();
        ASSERT_NE(first.object, nullptr);
        EXPECT_EQ(first.kind, "Buildings");
        EXPECT_TRUE(first.wanted);
        auto* building = const_cast<engine::GameObject*>(first.object);

        building->SetActive(false);
        const LevelGoal hidden = nearest();
        ASSERT_NE(hidden.object, nullptr);
        EXPECT_NE(hidden.object, first.object);
        EXPECT_GE(hidden.distance, first.distance);

        building->SetActive(true);
        EXPECT_EQ(nearest().object, first.object);

        // A copy made where the monster stands is nearer than any.
        engine::GameObject* copy = engine::Instantiate(building, from, building->transform().rotation());
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->GetComponent<BuildingController>(), nullptr);
        EXPECT_EQ(nearest().object, copy);

        // One that falls is no goal.
        copy->GetComponent<BuildingController>()->hitPoints = 0.0f;
        EXPECT_EQ(nearest().object, first.object);
    }
    std::filesystem::remove_all(dir);
    engine::Log::SetConsoleEnabled(true);
}
