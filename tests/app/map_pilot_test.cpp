// The map pilot on the shipped map: its errands (an upgrade, a rage pack, a locked level bought open)
// and the start of a level, all through clicks, reaching the state file; and the plans it cannot
// carry out, reported as such.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/autopilot.h"
#include "app/game_setup.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "platform/io/clock.h"
#include "platform/io/data_folder.h"
#include "platform/io/files.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/world.h"

namespace {
class MapPilotTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        dir = std::filesystem::temp_directory_path() / ("stomp_map_pilot_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::LaunchOptions options;
        options.headless = true;
        options.dataDir = dir.string();
        options.scene = "MenuMap";
        ConfigureGame(options);
        world = std::make_unique<engine::World>();
        ASSERT_TRUE(StartGame(*world, options));
    }
    void TearDown() override {
        world.reset();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
        engine::SetPersistentDataPath("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    PersistentDataManager& Data() { return *PersistentDataManager::InstanceOrNull(); }
    // Steps the pilot until it started the level or gave up.
    void Fly(MapPilot& pilot, const MapPlan& plan) {
        for (int i = 0; i < 3; ++i) world->Tick(1.0 / 60.0); // the map shows itself first
        pilot.Plan(plan);
        for (int i = 0; i < 4000 && !pilot.started() && pilot.failure().empty(); ++i) {
            pilot.Step(*world);
            world->Tick(1.0 / 60.0);
        }

    }
    SavedState OnDisk() {
        std::string text;
        SavedState saved;
        EXPECT_EQ(engine::ReadWholeFile(StateFilePath(dir.string()), text, kStateFileMaxBytes), engine::ReadFileStatus::Ok);
        EXPECT_TRUE(ReadSavedState(text, saved));
        return saved;
    }
};
} // namespace

TEST_F(MapPilotTest, RunsItsErrandsBuysTheLockedLevelOpenAndStartsIt) {
    Data().coinCount = 20000;
    Data().rageCount = 0;
    MapPilot pilot;
    Fly(pilot, {.level = 1, .mode = LevelModeEnum::normal, .shop = true, .unlock = true});
    ASSERT_TRUE(pilot.started()) << pilot.failure();
    EXPECT_GE(pilot.counters().upgradesBought, 1);
    EXPECT_EQ(pilot.counters().ragePacksBought, 1);
    EXPECT_EQ(pilot.counters().levelsBought, 1);
    EXPECT_EQ(pilot.counters().levelsStarted, 1);

    const SavedState saved = OnDisk();
    EXPECT_TRUE(saved.levelData.at(1).unlocked);
    EXPECT_EQ(saved.rageCount, 5);
    EXPECT_EQ(saved.coinCount, Data().coinCount);
    EXPECT_LT(saved.coinCount, 20000 - 800 - 1000); // the level, the pack and at least one upgrade

    // The mode's button loads the level.
    const LevelManager* session = LevelManager::InstanceOrNull();
    ASSERT_NE(session, nullptr);
    for (int i = 0; i < 600 && world->activeScene().name() != session->GetCurrentLevel()->scene; ++i) world->Tick(1.0 / 60.0);
    EXPECT_EQ(session->currentLevel, 1);
    EXPECT_EQ(LevelDataClass::levelMode(), LevelModeEnum::normal);
    EXPECT_EQ(world->activeScene().name(), session->GetCurrentLevel()->scene);
}

// Plans the map does not allow: nothing is started, the reason is given, no rads are spent (500 do
// not buy the second level).
TEST_F(MapPilotTest, APlanTheMapRefusesIsReportedNotForced) {
    struct Case {
        MapPlan plan;
        std::string failure;
    };
    const Case cases[] = {
        {{.level = 1, .mode = LevelModeEnum::normal, .shop = false, .unlock = false}, "the button of level 2 is not shown or not open"},
        {{.level = 1, .mode = LevelModeEnum::normal, .shop = false, .unlock = true}, "level 2 is locked and could not be bought"},
        {{.level = 99, .mode = LevelModeEnum::normal, .shop = false}, "the button of level 100 is not shown or not open"},
    };
    // Today's reward taken already: the calendar does not open itself and the pilot collects nothing.
    Data().dailyReward.lastRewardClaimedTime = engine::FormatRoundTrip(engine::Clock::LocalNow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        Data().coinCount = 500;
        MapPilot pilot;
        Fly(pilot, c.plan);
        EXPECT_FALSE(pilot.started());
        EXPECT_EQ(pilot.failure(), c.failure);
        EXPECT_EQ(Data().coinCount, 500);
        EXPECT_EQ(world->activeScene().name(), "MenuMap");
    }
}
