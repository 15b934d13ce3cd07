// The rewards as a player meets them in the shipped game: the win window's stars dropping in and its
// total counting up before its buttons take presses, the lootbox that shakes and opens before its
// rewards show, and the daily reward that opens itself on the day's first map visit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "city/destructibles.h"
#include "core/daily_rewards.h"
#include "hud/ingame_controller.h"
#include "loot/bonus_collector.h"
#include "monster/player_collider_script.h"
#include "core/level_session.h"
#include "platform/io/clock.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "screens/ingame_win.h"
#include "screens/open_lootbox.h"
#include "screens/program_fixture.h"
#include "screens/task_stat_widget.h"
#include "platform/services/local_ad_network.h"
#include "services/ad_manager.h"
#include "services/game_services.h"

namespace {

constexpr const char* kWin = "IngameUI/WinWindow";
constexpr const char* kLoot = "IngameUI/LootboxWindow/AskPanel";
constexpr const char* kDaily = "MapScreen/Windows/DailyRewardWindow";

class RewardShowTest : public ProgramFixture {
public:
    UIIngameWin* win = nullptr;

    // Level 1 with every task and the enemy task met, the win window opened by the clock.
    void WinLevelOne() {
        Start("Level01");
        Frames(10);
        LevelManager* session = LevelManager::Instance();
        ASSERT_NE(session, nullptr);
        const Level* level = session->GetCurrentLevel();
        ASSERT_NE(level, nullptr);
        for (const LevelTask& task : level->tasks)
            if (task.type != LevelTaskType::None) session->stats[static_cast<size_t>(task.type)] = task.GetCount();
        LevelDataClass::enemiesCount() = 3;
        LevelDataClass::enemiesDestroyed() = 3;
        win = engine::FindObjectOfType<UIIngameWin>(true);
        ASSERT_NE(win, nullptr);
        win->Show("Timer");
    }
    // The star pictures of the sheet's rows that show now.
    int StarsShown() {
        int n = 0;
        for (UITaskStatWidget* row : win->gameObject()->GetComponentsInChildren<UITaskStatWidget>(false))
            if (engine::GameObject* star = row->starImage.get()) n += star->activeInHierarchy();
        return n;
    }
    std::string Total() { return win->totalText->text; }
    engine::Button* Restart() { return Find(std::string(kWin) + "/RestartButton")->GetComponent<engine::Button>(); }
};

// The stars come one at a time, apart in time, then the total counts up through values between 0 and
// its end, and only then are the buttons live. What was booked is saved before any of it.
TEST_F(RewardShowTest, TheWinWindowsStarsDropInOneByOneThenTheTotalCountsUpThenTheButtonsWork) {
    WinLevelOne();
    ASSERT_TRUE(win->IsActive());
    const int total = win->rewardTotal();
    ASSERT_GT(total, 0);
    EXPECT_EQ(OnDisk().coinCount, Data().coinCount) << "the rads are saved as the window opens";
    EXPECT_TRUE(win->IsRevealing());
    EXPECT_EQ(StarsShown(), 0);
    EXPECT_EQ(Total(), "0");
    EXPECT_FALSE(Restart()->IsInteractable());

    std::vector<int> starFrames; // the frame each new star appeared at
    std::vector<int> totals;     // the total's values while it counts
    int shown = 0;
    for (int frame = 0; frame < 600 && win->IsRevealing(); ++frame) {
        Frames(1);
        const int now = StarsShown();
        EXPECT_LE(now, shown + 1) << "one star at a time";
        if (now > shown) starFrames.push_back(frame);
        shown = now;
        const int value = std::stoi(Total());
        if (totals.empty() || totals.back() != value) totals.push_back(value);
        if (win->IsRevealing()) {
            EXPECT_FALSE(Restart()->IsInteractable()) << "frame " << frame;
        }
    }
    ASSERT_FALSE(win->IsRevealing());
    ASSERT_GE(starFrames.size(), 2u);
    for (size_t i = 1; i < starFrames.size(); ++i) EXPECT_GE(starFrames[i] - starFrames[i - 1], 15) << "stars are apart";
    EXPECT_GT(totals.size(), 3u) << "the total counts up rather than jumping";
    for (size_t i = 1; i < totals.size(); ++i) EXPECT_GT(totals[i], totals[i - 1]);
    EXPECT_EQ(Total(), std::to_string(total));
    EXPECT_EQ(StarsShown(), win->StarsRevealed());
    EXPECT_EQ(StarsShown(), LevelManager::Instance()->StarsNow());
    EXPECT_TRUE(Restart()->IsInteractable());
}

// A press anywhere on the window (here on the restart button) skips to the same end state and does
// not restart the level; the next press does.
TEST_F(RewardShowTest, APressDuringTheShowSkipsToItsEndState) {
    WinLevelOne();
    Frames(40); // the first star or so
    ASSERT_TRUE(win->IsRevealing());
    const int coins = Data().coinCount;
    EXPECT_NE(Click(std::string(kWin) + "/RestartButton"), nullptr);
    EXPECT_FALSE(win->IsRevealing());
    EXPECT_EQ(world->sceneManager().pendingScene(), "") << "the press only skipped";
    EXPECT_EQ(Total(), std::to_string(win->rewardTotal()));
    EXPECT_EQ(StarsShown(), LevelManager::Instance()->StarsNow());
    EXPECT_EQ(Data().coinCount, coins);
    Frames(120);
    EXPECT_EQ(Total(), std::to_string(win->rewardTotal())) << "nothing of the show plays on";
    EXPECT_TRUE(Restart()->IsInteractable());
}

// The shipped gold box, opened with its video: shown closed with its offer, then the chest shakes,
// bursts open (lid off, flash), and only then do its rows pop in, one at a time; collect comes last
// and pays what the rows show.
TEST_F(RewardShowTest, ALootboxShakesAndBurstsOpenBeforeItsRewardsPopInOneByOne) {
    Start("Level01");
    Frames(10);
    // The ad network works on its own thread: it gets wall-clock time between frames.
    auto framesUntil = [&](auto done) {
        for (int i = 0; i < 1200 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    framesUntil([] { return AdManager::Instance()->IsRewardedVideoLoaded(); }); // before the window stops the clock
    ASSERT_TRUE(AdManager::Instance()->IsRewardedVideoLoaded());
    auto* window = engine::FindObjectOfType<UIIngameOpenLootbox>(true);
    ASSERT_NE(window, nullptr);
    const Lootbox* gold = engine::Asset<Lootbox>("lootboxes/Gold").get();
    ASSERT_NE(gold, nullptr);
    window->lootbox = *gold;
    window->Show();
    Frames(1);
    const std::string chest = std::string(kLoot) + "/Chest";
    auto rowScale = [&](size_t i) { return window->rewardUI[i].ui->transform().localScale().x; };
    std::vector<size_t> held;
    for (size_t i = 0; i < window->rewardUI.size(); ++i)
        if (window->rewardUI[i].ui->activeSelf()) held.push_back(i);
    ASSERT_GE(held.size(), 3u);
    EXPECT_TRUE(Shown(chest));
    for (size_t i : held) EXPECT_LT(rowScale(i), 0.01f) << "a closed box shows no reward";
    EXPECT_TRUE(Shown(std::string(kLoot) + "/WatchPanel"));

    ASSERT_NE(Click(std::string(kLoot) + "/WatchPanel/OpenButton"), nullptr);
    framesUntil([&] { return window->openStage() != UIIngameOpenLootbox::OpenStage::Closed; });
    ASSERT_TRUE(window->IsOpening());

    const float home = Find(chest)->transform().localPosition().x;
    float widestShake = 0.0f;
    bool flashed = false, lidRose = false;
    std::vector<int> rowFrames;
    int frame = 0;
    for (; frame < 600 && window->IsOpening(); ++frame) {
        Frames(1);
        const UIIngameOpenLootbox::OpenStage stage = window->openStage();
        if (stage == UIIngameOpenLootbox::OpenStage::Shaking)
            widestShake = std::max(widestShake, std::abs(Find(chest)->transform().localPosition().x - home));
        if (stage == UIIngameOpenLootbox::OpenStage::Bursting) {
            flashed |= Shown(std::string(kLoot) + "/Flash");
            lidRose |= Find(chest + "/Lid")->transform().localPosition().y > 100.0f;
        }
        if (stage != UIIngameOpenLootbox::OpenStage::Showing && stage != UIIngameOpenLootbox::OpenStage::Open) {
            for (size_t i : held) EXPECT_LT(rowScale(i), 0.01f) << "rows before the box is open, frame " << frame;
        }
        if (window->RowsShown() > static_cast<int>(rowFrames.size())) {
            EXPECT_EQ(window->RowsShown(), static_cast<int>(rowFrames.size()) + 1) << "one row at a time";
            rowFrames.push_back(frame);
        }
        if (window->IsOpening()) {
            EXPECT_FALSE(Shown(std::string(kLoot) + "/CollectPanel"));
        }
    }
    EXPECT_GT(widestShake, 5.0f) << "the chest shakes";
    EXPECT_TRUE(flashed && lidRose) << "the lid flies off in a flash";
    ASSERT_EQ(rowFrames.size(), held.size());
    for (size_t i = 1; i < rowFrames.size(); ++i) EXPECT_GE(rowFrames[i] - rowFrames[i - 1], 10);
    EXPECT_FALSE(Shown(chest));
    for (size_t i : held) EXPECT_FLOAT_EQ(rowScale(i), 1.0f);

    ASSERT_TRUE(Shown(std::string(kLoot) + "/CollectPanel"));
    int rads = 0;
    for (size_t i : held)
        if (window->rewardUI[i].bonusType == BonusType::Radiation) rads = window->rewardUI[i].count;
    const int before = Data().coinCount;
    ASSERT_NE(Click(std::string(kLoot) + "/CollectPanel/CollectButton"), nullptr);
    EXPECT_EQ(Data().coinCount, before + rads);
    EXPECT_EQ(OnDisk().coinCount, Data().coinCount);
}

// The calendar opens itself on the day's first map visit when its reward is ready: once (not on the
// next visit that day), never while it is not ready, never over a window the player opened.
TEST_F(RewardShowTest, TheDailyRewardOpensItselfOnceADayWhenReadyAndNotOverAnotherWindow) {
    engine::FakeClockScope clock(*engine::DateTime::FromUtcParts(2026, 3, 10, 9));
    Start("MenuMap");
    Frames(10);
    EXPECT_FALSE(Shown(kDaily)) << "the map shows first";
    Frames(40);
    ASSERT_TRUE(Shown(kDaily));
    const int rads = Data().coinCount;
    ASSERT_NE(Click(std::string(kDaily) + "/Panel/CloseButton"), nullptr);
    EXPECT_EQ(Data().coinCount, rads) << "closing takes nothing";

    world->sceneManager().LoadScene("MenuMap"); // back on the map the same day
    Frames(120);
    EXPECT_FALSE(Shown(kDaily)) << "once a day";

    // The next day it opens again, and collecting there books the day.
    clock.Advance(engine::TimeSpan::FromDays(1));
    world->sceneManager().LoadScene("MenuMap");
    Frames(60);
    ASSERT_TRUE(Shown(kDaily));
    Frames(2);
    ASSERT_NE(Click(std::string(kDaily) + "/Panel/CollectButton"), nullptr);
    EXPECT_EQ(OnDisk().dailyReward.daysRewarded, 1);

    // Not ready (collected a moment ago): the next day's first visit would open it, this one not.
    clock.Advance(engine::TimeSpan::FromDays(1));
    Data().dailyReward.lastRewardClaimedTime = engine::FormatRoundTrip(engine::Clock::LocalNow());
    world->sceneManager().LoadScene("MenuMap");
    Frames(120);
    EXPECT_FALSE(Shown(kDaily)) << "not ready";

    // Ready, but the player opened the settings first: it stays shut.
    clock.Advance(engine::TimeSpan::FromDays(2));
    world->sceneManager().LoadScene("MenuMap");
    Frames(2);
    ASSERT_NE(Click("MapScreen/SafeArea/TopBar/SettingsButton"), nullptr);
    ASSERT_TRUE(Shown("MapScreen/Windows/SettingsWindow"));
    Frames(120);
    EXPECT_FALSE(Shown(kDaily)) << "not over another window";
}

// Breaking the building nearest the monster drops rads; each one caught flies as a sprite on a curve
// to the counter, which shows the saved count less what is still flying, so it ticks up as they land
// and pulses. The sprites are a pool of a few. A run that draws nothing (headless) makes none and its
// counter is up to date at once.
TEST_F(RewardShowTest, CaughtRadsFlyToTheCounterWhichTicksAsTheyLand) {
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "headless");
        Start("Level01");
        Frames(10);
        auto* body = engine::FindObjectOfType<PlayerColliderScript>();
        auto* hud = engine::FindObjectOfType<UIIngameController>();
        ASSERT_TRUE(body && hud);
        EXPECT_FALSE(hud->radsFlight().drawn) << "a headless run is not drawn";
        hud->radsFlight().drawn = drawn; // as in the window
        std::vector<BuildingController*> buildings = world->FindObjectsOfType<BuildingController>();
        ASSERT_FALSE(buildings.empty());
        const glm::vec3 start = body->transform().position();
        BuildingController* nearest = *std::min_element(buildings.begin(), buildings.end(), [&](auto* a, auto* b) {
            return glm::distance(a->transform().position(), start) < glm::distance(b->transform().position(), start);
        });
        const glm::vec3 at = nearest->transform().position() + glm::vec3(0, 0, -2);
        body->transform().SetPosition(glm::vec3(at.x, body->transform().position().y, at.z));
        Frames(1);
        const int before = Data().coinCount;
        nearest->HandleUpdate(1.0e6f, glm::vec3(0, 0, 1));

        const RadsFlight& flight = hud->radsFlight();
        std::vector<int> shown{before};
        int mostFlying = 0;
        float widestBend = 0.0f;
        std::vector<glm::vec2> path; // the first sprite's way
        for (int frame = 0; frame < 400; ++frame) {
            Frames(1);
            const int counter = std::stoi(hud->coinsText->text);
            EXPECT_EQ(counter, Data().coinCount - flight.inFlight()) << "frame " << frame;
            if (counter != shown.back()) shown.push_back(counter);
            mostFlying = std::max(mostFlying, flight.flying());
            if (flight.spritesMade() > 0) {
                engine::GameObject* first = hud->gameObject()->transform().Find("FlyingRad")->gameObject();
                if (first->activeSelf() && path.size() < 200)
                    path.push_back(first->GetComponent<engine::RectTransform>()->anchoredPosition());
            }
            if (frame > 300 && engine::FindObjectsOfType<BonusCollector>().empty() && flight.flying() == 0) break;
        }
        ASSERT_GT(Data().coinCount, before) << "rads were caught";
        EXPECT_EQ(hud->coinsText->text, std::to_string(Data().coinCount));
        EXPECT_EQ(flight.inFlight(), 0);
        if (!drawn) {
            EXPECT_EQ(flight.spritesMade(), 0);
            EXPECT_EQ(mostFlying, 0);
            continue;
        }
        EXPECT_GT(flight.landings(), 0);
        EXPECT_GE(mostFlying, 1);
        EXPECT_LE(flight.spritesMade(), RadsFlight::kPoolSize);
        EXPECT_GT(shown.size(), 2u) << "the counter ticks up as rads land";
        for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
        ASSERT_GT(path.size(), 5u);
        const glm::vec2 a = path.front(), b = path.back(), line = glm::normalize(b - a);
        for (const glm::vec2& p : path) widestBend = std::max(widestBend, std::abs((p - a).x * line.y - (p - a).y * line.x));
        EXPECT_GT(widestBend, 30.0f) << "a curve, not a straight line";
        world.reset();
    }
}

// The map carries the advert banner: the run's first map shows none, a later visit shows it at the
// bottom after 2 seconds, the map's shop hides it while open, and a level's loading hides it.
TEST_F(RewardShowTest, TheMapShowsTheBannerFromItsSecondVisitOnAndTheShopHidesIt) {
    Start("MenuMap");
    auto* ads = dynamic_cast<engine::LocalAdNetwork*>(GameServices::Find()->adSdk());
    ASSERT_NE(ads, nullptr);
    auto framesFor = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the ad network's own thread
        }
    };
    CloseDailyOffer();
    framesFor(240);
    EXPECT_FALSE(ads->Banner().requested) << "the first banner scene of a run shows none";

    world->sceneManager().LoadScene("MenuMap");
    framesFor(60);
    EXPECT_FALSE(ads->Banner().requested) << "2 seconds after the map starts";
    framesFor(120);
    ASSERT_TRUE(ads->Banner().requested);
    EXPECT_EQ(ads->Banner().placement, "banner_view");
    EXPECT_EQ(ads->Banner().yPosition, engine::BannerPosition::Bottom);

    ASSERT_NE(Click("MapScreen/SafeArea/BottomBar/Entries/ShopButton"), nullptr);
    framesFor(2);
    EXPECT_FALSE(ads->Banner().requested) << "hidden under the shop";
}

} // namespace
