/*
 * Checks how game reports travel from the static GameAnalytics calls through the hooked providers
 * to the analytics service. The first test hooks hand-written providers that share one trace,
 * which shows the order of calls and what a throwing provider does to the others. The remaining
 * tests build the game-manager object, whose provider reports events and advert starts at once but
 * queues advert ends until frames run. Hooks are static and outlive a test's world, so each test
 * has to leave its provider ids free again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/level_session.h"
#include "platform/app/build_info.h"
#include "platform/services/local_analytics.h"
#include "platform/services/services_test_util.h"
#include "services/game_analytics.h"
#include "services/kelmar_analytics_provider.h"
#include "services_fixture.h"

namespace {

// A provider that writes what it heard into a shared trace, and can fail.
class TraceProvider final : public IGameAnalyticsProvider {
public:
    // The trace is held by reference, so several providers can write into one list and their
    // relative order stays visible. The vector must outlive them.
    TraceProvider(std::string id, std::vector<std::string>& trace, bool failing = false)
        : m_id(std::move(id)), m_trace(trace), m_failing(failing) {}
    void OnRewardedStart(const std::string& p) override { Hear("rewardedStart " + p); }
    void OnRewardedEnd() override { Hear("rewardedEnd"); }
    void OnInterstitialStart(const std::string& p) override { Hear("interstitialStart " + p); }
    void OnInterstitialEnd() override { Hear("interstitialEnd"); }
    void OnEvent(const std::string& evt, const engine::AnalyticsParams& data) override {
        Hear("event " + evt + " " + FakeAnalytics::Params(data));
    }

private:
    // Throws before it records, so a failing provider leaves no line in the trace and shows up in
    // the log alone.
    void Hear(const std::string& what) {
        if (m_failing) throw std::runtime_error("provider down");
        m_trace.push_back(m_id + ": " + what);
    }
    std::string m_id;
    std::vector<std::string>& m_trace;
    bool m_failing;
};

// Hooked for the scope of a test.
struct ScopedHook {
    std::string id;
    // The argument is moved into the member first, so the hook call must use id; providerId is
    // empty or unspecified by then.
    ScopedHook(std::string providerId, IGameAnalyticsProvider* provider) : id(std::move(providerId)) {
        EXPECT_TRUE(GameAnalytics::HookProvider(id, provider));
    }
    // Hooks are declared after their providers in the tests and so are destroyed before them,
    // which keeps the registry from holding a pointer to a dead provider.
    ~ScopedHook() { GameAnalytics::UnhookProvider(id); }
};

} // namespace

class GameAnalyticsTest : public ServicesFixture {};

TEST_F(GameAnalyticsTest, ReportsFanOutInHookOrderAndAFailingProviderIsLoggedAndSkipped) {
    std::vector<std::string> trace;
    TraceProvider b("b", trace), failing("x", trace, true), a("a", trace);
    // Hooked as b, x, a: the order differs from the alphabetical one, so a registry sorted by id
    // would fail the test. The failing provider sits in the middle to show that the one after it
    // is still called.
    ScopedHook hookB("b", &b), hookX("x", &failing), hookA("a", &a);
    // The id is what must be unique, not the provider. Had this call replaced b, the trace below
    // would hold lines from a alone.
    EXPECT_FALSE(GameAnalytics::HookProvider("b", &a));
    EXPECT_FALSE(GameAnalytics::UnhookProvider("nobody"));

    // Capture starts after the two refused calls, so the line count below covers just the three
    // reports.
    engine::LogCapture log;
    GameAnalytics::OnEvent("rate_us");
    GameAnalytics::OnRewardedStart("revive");
    GameAnalytics::OnInterstitialEnd();
    // The space after rate_us comes from TraceProvider, which puts one before the parameter text
    // even when there are no parameters.
    EXPECT_EQ(trace, (std::vector<std::string>{"b: event rate_us ", "a: event rate_us ", "b: rewardedStart revive",
                                               "a: rewardedStart revive", "b: interstitialEnd", "a: interstitialEnd"}));
    EXPECT_EQ(log.Count("Analytics provider x failed in OnEvent: provider down"), 1);
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(GameAnalyticsTest, ProviderForwardsEventsAndAdvertStartsAtOnce) {
    MakeGameManager();
    GameAnalytics::OnEvent("level_start", {{"mode", std::string("normal")}, {"level", int64_t{3}}});
    GameAnalytics::OnRewardedStart("lootbox");
    GameAnalytics::OnInterstitialStart("level_end");
    // No frame has run since the reports were made, so these entries cannot have come through the
    // queue.
    EXPECT_EQ(analytics->events, (std::vector<std::string>{"custom level_start {mode=normal,level=3}",
                                                           "ad_start true FakeAds lootbox",
                                                           "ad_start false FakeAds level_end"}));
}

TEST_F(GameAnalyticsTest, QueuedAdvertEndsFromAnotherThreadGoOutInOrderWithinASecond) {
    MakeGameManager();
    RemoteSettings::Current().raptorOldFb = true;
    RemoteSettings::Current().noAds = true;
    Frame(5); // the executor has run once: the next run is one second of real time after it
    // Joining before the check means both ends are already queued when the events are found empty;
    // they are waiting for a frame, not for the thread.
    std::thread([] {
        GameAnalytics::OnRewardedEnd();
        GameAnalytics::OnInterstitialEnd();
    }).join();
    EXPECT_TRUE(analytics->events.empty());
    int frames = 0;
    // The cap of 200 frames ends the loop when nothing arrives. At 0.01 s a frame, the 100 allowed
    // below make one second.
    while (analytics->events.size() < 2 && frames < 200) {
        Frame(1, 0.01);
        ++frames;
    }
    EXPECT_LE(frames, 100); // about a second
    EXPECT_EQ(analytics->events,
              (std::vector<std::string>{
                  "ad_complete true FakeAds [] {raptor_old_fb=true,only_rewarded_fb=false,no_ads=true}",
                  "ad_complete false FakeAds [] {raptor_old_fb=true,only_rewarded_fb=false,no_ads=true}"}));
}

TEST_F(GameAnalyticsTest, ProviderHookedTwiceIsRefusedWithItsWarningAndEvent) {
    std::vector<std::string> trace;
    TraceProvider squatter("squatter", trace);
    // The id has to be taken before the game manager is built, because the real provider tries to
    // hook itself as it is created.
    ScopedHook hook(KelmarAnalyticsProvider::providerId, &squatter);
    engine::LogCapture log;
    MakeGameManager();
    EXPECT_TRUE(log.Contains("KelmarAnalytics provider already hooked, shouldn't have happended!"));
    EXPECT_EQ(analytics->events, std::vector<std::string>{"custom x_bug_kelmar_analytics_already_hooked {}"});
}

TEST_F(GameAnalyticsTest, ASecondProviderDestroysItsObjectAndTheFirstUnhooksWhenItGoes) {
    engine::GameObject* first = MakeGameManager();
    engine::GameObject* second = world->CreateGameObject("Analytics");
    second->AddComponent<KelmarAnalyticsProvider>();
    // Destruction is only scheduled here; the next frame carries it out. The id must still be
    // hooked afterwards, so the rejected second provider may not unhook the first on its way out.
    EXPECT_TRUE(second->isDestroyScheduled());
    Frame();
    EXPECT_TRUE(GameAnalytics::IsHooked(KelmarAnalyticsProvider::providerId));

    GameAnalytics::OnRewardedEnd(); // queued: still sent when the provider goes
    engine::Destroy(first);
    Frame();
    EXPECT_FALSE(GameAnalytics::IsHooked(KelmarAnalyticsProvider::providerId));
    EXPECT_EQ(analytics->events.size(), 1u);
}

TEST_F(GameAnalyticsTest, LevelEventsReachTheAnalyticsFileWithTheirParametersInOrder) {
    services_test::TempFolder folder;
    // The recording service is replaced here, so the fixture's analytics pointer must not be used
    // in the rest of this test; the results are read from the file instead.
    services->SetAnalytics(std::make_unique<engine::LocalAnalytics>(folder.path()));
    MakeGameManager();
    LevelDataClass::levelMode() = LevelModeEnum::hard1;
    GameManager::Instance()->OnLevelStart();
    GameManager::Instance()->OnLevelEnd();
    // The mode is class-wide and the fixture does not reset it, so it is put back for the tests
    // that follow.
    LevelDataClass::levelMode() = LevelModeEnum::normal;

    std::ifstream in(folder.path() / engine::LocalAnalytics::kFileName);
    std::vector<std::string> lines;
    // Drops whatever precedes "kind" on each line. A line without that key makes substr throw
    // std::out_of_range, which fails the test.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find("\"kind\"")));
    // The brace that opens params stays outside this format string, where fmt would take it for a
    // field. The ad_engine value is the fake SDK's name and version joined by an underscore.
    const std::string common = fmt::format(R"("mode":"hard1","level":1,"monster":0,"version":"{}","ad_engine":"FakeAds_2.12.0-Beta")",
                                           engine::kApplicationVersion);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"("kind":"custom","name":"level_start","params":{)" + common + R"(,"controls":"Both"}})",
                         R"("kind":"custom","name":"level_end","params":{)" + common + "}}"}));
}
