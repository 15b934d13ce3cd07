// The shipped levels' generated cities, in the whole game: they load without a complaint, hold
// enough of every object their tasks count, their cars drive, and smashing the city for minutes of
// game time keeps the number of live bodies bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <unistd.h>

#include "app/game_setup.h"
#include "city/ai_driver.h"
#include "city/destructibles.h"
#include "core/game_manager.h"
#include "core/level_session.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "screens/ingame_end.h"
#include "sound/sound_manager.h"
#include "support/shipped_levels.h"

namespace {

// Each run is its own world: nothing of one level's run reaches the next.
class CityContentTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { SoundManager::ResetRunState(); }
};

TEST_P(CityContentTest, LevelCityLoadsCountsDrivesAndClearsItsDebris) {
    const int level = GetParam();
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("stomp_city_content_" + std::to_string(::getpid()) + "_" + std::to_string(level));
    std::filesystem::remove_all(dir);
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.level = level;
    options.mode = "normal";
    options.seed = 11;
    ConfigureGame(options);
    engine::LogCapture log;
    {
        engine::World world;
        StartGame(world, options);
        const std::string scene = test_support::ShippedLevelScenes().at(static_cast<size_t>(level - 1));
        for (int i = 0; i < 600 && world.activeScene().name() != scene; ++i) world.Tick(1.0 / 60.0);
        ASSERT_EQ(world.activeScene().name(), scene);
        world.Tick(1.0 / 60.0);

        // Enough of every kind the level's tasks count, in the hardest mode.
        std::map<LevelTaskType, int> available;
        std::vector<BuildingController*> buildings = world.FindObjectsOfType<BuildingController>();
        for (BuildingController* b : buildings) ++available[b->objectType];
        std::vector<UtilityController*> props = world.FindObjectsOfType<UtilityController>();
        for (UtilityController* p : props) ++available[p->objectType];
        const Level* current = LevelManager::Instance()->GetCurrentLevel();
        ASSERT_NE(current, nullptr);
        for (const LevelTask& task : current->tasks) {
            if (task.type == LevelTaskType::Radiation || task.type == LevelTaskType::Boss) continue;
            SCOPED_TRACE(std::string(engine::EnumToString(task.type)));
            EXPECT_GE(available[task.type], task.countHM2);
        }

        // The traffic drives.
        std::vector<AIDriver*> cars = world.FindObjectsOfType<AIDriver>();
        ASSERT_FALSE(cars.empty());
        std::vector<glm::vec3> before;
        for (AIDriver* car : cars) before.push_back(car->transform().position());
        for (int i = 0; i < 120; ++i) world.Tick(1.0 / 60.0);
        int moved = 0;
        for (size_t i = 0; i < cars.size(); ++i)
            if (glm::length(cars[i]->transform().position() - before[i]) > 1.0f) ++moved;
        EXPECT_GE(moved * 2, static_cast<int>(cars.size()));

        // Smash the city for three minutes: a hit on a building and a prop twice a second. (A level whose
        // tasks are all done opens its win window, which stops game time and so the debris with it.)
        engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world);
        ASSERT_NE(physics, nullptr);
        std::vector<engine::Ref<BuildingController>> buildingRefs(buildings.begin(), buildings.end());
        std::vector<engine::Ref<UtilityController>> propRefs(props.begin(), props.end());
        int peakBodies = 0, peakLoose = 0;
        size_t nextBuilding = 0, nextProp = 0;
        const int countedBefore = LevelManager::Instance()->GetStat(LevelTaskType::Buildings);
        for (int frame = 0; frame < 180 * 60; ++frame) {
            if (frame % 30 == 0) {
                for (; nextBuilding < buildingRefs.size(); ++nextBuilding)
                    if (BuildingController* b = buildingRefs[nextBuilding].get(); b && b->IsAlive()) {
                        b->HandleUpdate(0.45f, glm::vec3(1, 0, 0));
                        break;
                    }
                for (; nextProp < propRefs.size(); ++nextProp)
                    if (UtilityController* p = propRefs[nextProp].get(); p && p->IsAlive()) {
                        p->HandleUpdate(glm::vec3(0, 0, 1));
                        ++nextProp;
                        break;
                    }
            }
            world.Tick(1.0 / 60.0);
            peakBodies = std::max(peakBodies, physics->stats().bodies);
            peakLoose = std::max(peakLoose, physics->looseBodyCount());
        }
        RecordProperty("peakBodies", peakBodies);
        RecordProperty("peakLooseBodies", peakLoose);
        int standing = 0;
        for (const auto& b : buildingRefs)
            if (b && b->IsAlive()) ++standing;
        std::printf("Level %d: %zu buildings (%d standing), %zu props, %zu cars; peak bodies %d, peak loose %d, t %.1f\n",
                    level, buildings.size(), standing, props.size(), cars.size(), peakBodies, peakLoose,
                    world.time().gameTime);
        EXPECT_LE(peakLoose, physics->maxLooseBodies());
        EXPECT_LE(peakBodies, physics->maxLooseBodies() + 20);
        EXPECT_GT(LevelManager::Instance()->GetStat(LevelTaskType::Buildings), countedBefore);
    }
    // Nothing beyond what a level without the bonus subsystem and enemies says.
    for (const engine::LogLine& line : log.lines()) {
        if (line.level != engine::LogLevel::Info) {
            EXPECT_EQ(line.text, "Nothing provides the bonus spawner in this scene");
        }
    }
    std::filesystem::remove_all(dir);
}

// Every level of the game's list, 1-based.
std::vector<int> ShippedLevelNumbers() {
    std::vector<int> numbers;
    for (size_t i = 0; i < test_support::ShippedLevels().size(); ++i) numbers.push_back(static_cast<int>(i) + 1);
    return numbers;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, CityContentTest, ::testing::ValuesIn(ShippedLevelNumbers()));

} // namespace
