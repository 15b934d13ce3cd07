/*
 * Checks that the R1, R7, R14 and R30 events go out on their exact day after installation and once
 * only. A fake clock decides which day it is, while frames drive the game time that triggers the
 * repeated checks, so the tests can move the two separately. The flags in PersistentDataManager
 * remember what was sent, also across several Retention components.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/persistent_data_manager.h"
#include "platform/io/clock.h"
#include "platform/io/data_folder.h"
#include "platform/services/services_test_util.h"
#include "services/retention.h"
#include "services_fixture.h"

namespace {
const engine::DateTime kInstalled = *engine::DateTime::FromUtcParts(2026, 3, 1, 12, 0, 0);
}

class RetentionTest : public ServicesFixture {
public:
    services_test::TempFolder data;
    std::optional<engine::FakeClockScope> clock;

    // The data folder and the clock must be in place before PersistentDataManager is created,
    // because the tests count days from kInstalled.
    void SetUp() override {
        ServicesFixture::SetUp();
        engine::SetPersistentDataPath(data.path().string());
        clock.emplace(kInstalled);
        engine::CreationBatch batch(*world);
        engine::GameObject* object = world->CreateGameObject("GameManager");
        object->AddComponent<GameManager>();
        object->AddComponent<PersistentDataManager>();
        object->AddComponent<KelmarAnalyticsProvider>();
    }
    // The world is torn down while the fake clock and the test's data folder still apply, so its
    // components do not meet the real ones on their way out.
    void TearDown() override {
        ServicesFixture::TearDown();
        clock.reset();
        engine::SetPersistentDataPath("");
    }
    PersistentDataManager& Data() { return *PersistentDataManager::InstanceOrNull(); }
    void StartRetention() { world->CreateGameObject("Retention")->AddComponent<Retention>(); }
    // Keeps only events whose name starts with R and cuts the 7 characters of "custom ", so
    // "custom R1 {}" becomes "R1 {}".
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const std::string& e : analytics->events)
            if (e.starts_with("custom R")) out.push_back(e.substr(7));
        return out;
    }
};

TEST_F(RetentionTest, EachRetentionDaySendsItsEventOnceAtStart) {
    // Days 2, 29 and 31 lie next to event days and send nothing: the day must match exactly, so a
    // missed event is not made up for later.
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, "R1 {}"}, {2, ""}, {7, "R7 {}"},
                                                 {14, "R14 {}"}, {29, ""}, {30, "R30 {}"}, {31, ""}};
    for (const auto& [days, event] : cases) {
        SCOPED_TRACE(days);
        analytics->events.clear();
        // One world serves all cases, so sent flags are cleared as well as the recorded events.
        Data().rflag = {};
        clock->Set(kInstalled + engine::TimeSpan::FromDays(days) + engine::TimeSpan::FromHours(1));
        const std::vector<std::string> expected = *event ? std::vector<std::string>{event} : std::vector<std::string>{};
        StartRetention();
        Frame();
        EXPECT_EQ(Sent(), expected);
        RunFor(120.0); // two more checks on the same day
        EXPECT_EQ(Sent(), expected);
        // A later scene with its own component sends nothing more.
        StartRetention();
        Frame();
        EXPECT_EQ(Sent().size(), expected.size());
        // One flag is set for each event sent, and none on a day without an event.
        EXPECT_EQ(std::count(Data().rflag.begin(), Data().rflag.end(), true), static_cast<long>(expected.size()));
    }
}

TEST_F(RetentionTest, TheDayIsCheckedAgainEverySixtySecondsOfRunningGameTime) {
    // Thirty seconds short of day 1; the 40 seconds added below land ten seconds into it.
    clock->Set(kInstalled + engine::TimeSpan::FromDays(1) - engine::TimeSpan::FromSeconds(30));
    StartRetention();
    Frame();
    EXPECT_TRUE(Sent().empty()); // day 0 still
    clock->Advance(engine::TimeSpan::FromSeconds(40));
    engine::Time::SetTimeScale(0.0f); // a window is open: game time stands still
    // 5000 frames of 0.02 s are 100 s of ticks, well over the interval, yet at time scale 0 none
    // of it counts.
    Frame(5000);
    EXPECT_TRUE(Sent().empty());
    engine::Time::SetTimeScale(1.0f);
    // With the first frame this makes 59.02 s of game time, just under the interval; the next 1.1
    // s carry it past 60.
    RunFor(59.0);
    EXPECT_TRUE(Sent().empty());
    RunFor(1.1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"R1 {}"});
    EXPECT_TRUE(Data().rflag[0]);
}
