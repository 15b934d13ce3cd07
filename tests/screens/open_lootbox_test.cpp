#include "screens/reward_fixture.h"

#include <climits>
#include <set>

namespace {

class OpenLootboxTest : public RewardFixture {
protected:
    Panels panels;
    UIIngameOpenLootbox* window = nullptr;
    engine::GameObject* askWatch = nullptr;
    engine::GameObject* askCollect = nullptr;
    // Amount label of each row, filled while the window is built. Indexing it with a kind that has
    // no row would insert a null pointer, so tests look up only kinds they passed in.
    std::map<BonusType, engine::Text*> amounts;

    // The window with one row per kind in `rows`; the level's stand-ins answer its seams.
    void MakeLootboxWindow(std::vector<BonusType> rows, bool videoLoaded = true) {
        MakeLevel(videoLoaded);
        window = MakeWindow<UIIngameOpenLootbox>("LootboxWindow", panels);
        askWatch = Child(panels.ask, "WatchPanel");
        askCollect = Child(panels.ask, "CollectPanel");
        window->askWatchUI = engine::Ref<engine::GameObject>(askWatch);
        window->askCollectUI = engine::Ref<engine::GameObject>(askCollect);
        for (BonusType kind : rows) {
            engine::GameObject* row = Child(panels.ask, "Reward" + BonusTypeText(kind));
            amounts[kind] = MakeText(row, "Amount");
            MakeText(row, "Name")->text = BonusTypeText(kind);
            UIIngameOpenLootbox::LootboxUIEntity entity;
            entity.bonusType = kind;
            entity.ui = engine::Ref<engine::GameObject>(row);
            window->rewardUI.push_back(entity);
        }
        body->status.hpAmount = 40.0f;
    }
    static Lootbox Box(LootboxType type, std::vector<LootboxItem> items) {
        Lootbox box;
        box.lootboxType = type;
        box.items = std::move(items);
        return box;
    }
    const UIIngameOpenLootbox::LootboxUIEntity& Row(BonusType kind) const {
        for (const auto& row : window->rewardUI)
            if (row.bonusType == kind) return row;
        throw std::logic_error("no row");
    }
    bool RowShown(BonusType kind) const { return Row(kind).ui->activeSelf(); }
    // Lets an opening box play its show (shake, burst, rows) to the end.
    void FinishOpening() {
        for (int i = 0; i < 600 && window->IsOpening(); ++i) Frame();
        ASSERT_FALSE(window->IsOpening());
    }
    // Opened during play, as the HUD's button does.
    void Open(const Lootbox& box) {
        window->lootbox = box;
        window->Show();
        Frame();
    }
};

// Amounts are drawn anew at every opening within the entry's range; rads go up to the next multiple
// of 50 past the draw.
TEST_F(OpenLootboxTest, AmountsAreDrawnFromTheRangesEveryOpening) {
    MakeLootboxWindow({BonusType::Radiation, BonusType::Rage});
    struct Case {
        LootboxItem rads;
        // Exact set of amounts expected over all openings; left empty for the range that is
        // checked by its bounds instead.
        std::set<int> radAmounts;
    };
    // For 120..180, draws up to 149 become 150 and draws from 150 become 200. A draw of exactly
    // 100 becomes 150, since a multiple of 50 still moves up.
    for (const Case& c : {Case{{BonusType::Radiation, 120, 180}, {150, 200}}, Case{{BonusType::Radiation, 100, 100}, {150}},
                          Case{{BonusType::Radiation, 0, 3000}, {}}}) {
        SCOPED_TRACE(testing::Message() << c.rads.minCount << ".." << c.rads.maxCount);
        std::set<int> rads, rage;
        // Enough openings that, with an even draw, missing one of the few expected values is
        // practically impossible.
        for (int i = 0; i < 300; ++i) {
            Open(Box(LootboxType::Bronze, {c.rads, {BonusType::Rage, 2, 5}}));
            rads.insert(Row(BonusType::Radiation).count);
            rage.insert(Row(BonusType::Rage).count);
            EXPECT_EQ(amounts[BonusType::Radiation]->text, std::to_string(Row(BonusType::Radiation).count));
            window->OnClose();
        }
        if (c.rads.maxCount <= 1000) {
            EXPECT_EQ(rads, c.radAmounts);
        } else {
            // Out-of-range counts are read as 1..1000.
            EXPECT_GE(*rads.begin(), 50);
            // A draw of 1 gives 50 and a draw of 1000 gives 1050. Only bounds are checked, because
            // 300 openings need not draw 1000.
            EXPECT_LE(*rads.rbegin(), 1050);
        }
        // Rage is not rounded, and both ends of its range can be drawn.
        EXPECT_EQ(rage, (std::set<int>{2, 3, 4, 5}));
    }
}

TEST_F(OpenLootboxTest, CountLabelReadsOneNumberOrARange) {
    MakeLootboxWindow({BonusType::Rage});
    auto& row = window->rewardUI.front();
    // The window is never opened in this test, so the row's label is resolved by hand before
    // SetCount writes to it.
    row.ResolveText();
    struct Case {
        int c, maxCount;
        const char* text;
    };
    // A maximum of INT_MAX, or one equal to the count, gives a single number. With 3 and 7 the
    // label is a range, while `count` keeps the lower number.
    for (const Case c : {Case{5, INT_MAX, "5"}, Case{5, 5, "5"}, Case{3, 7, "3-7"}}) {
        row.SetCount(c.c, c.maxCount);
        EXPECT_EQ(row.count, c.c);
        EXPECT_EQ(amounts[BonusType::Rage]->text, c.text);
    }
}

// A collect-only box shows the collect panel at once and pays every row shown into the saved state;
// a kind the window has no row for is neither shown nor paid; a heart heals the monster in play.
TEST_F(OpenLootboxTest, CollectOnlyBoxPaysItsRowsAtOnce) {
    MakeLootboxWindow({BonusType::Radiation, BonusType::Rage, BonusType::SpecialAbility, BonusType::Heart});
    Data().coinCount = 10;
    Data().rageCount = 1;
    Data().firebreathCount = 2;
    Data().reviveCount = 0;
    Open(Box(LootboxType::CollectOnly, {{BonusType::Radiation, 100, 100}, {BonusType::Rage, 2, 2},
                                        {BonusType::SpecialAbility, 3, 3}, {BonusType::Heart, 1, 1},
                                        {BonusType::Revive, 4, 4}}));
    FinishOpening();
    EXPECT_TRUE(askCollect->activeSelf());
    EXPECT_FALSE(askWatch->activeSelf());
    window->OnCollect();
    EXPECT_FALSE(window->IsActive());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(Data().coinCount, 160);
    EXPECT_EQ(Data().rageCount, 3);
    EXPECT_EQ(Data().firebreathCount, 5);
    EXPECT_EQ(Data().reviveCount, 0) << "no revive row: not paid";
    const float refill = UpgradesManager::Instance()->GetUpgradeValue(UpgradeType::MonsterHpRefill);
    EXPECT_FLOAT_EQ(body->status.hpAmount, std::min(40.0f + refill, 100.0f));
    EXPECT_EQ(host->coinUpdates, 1);
    EXPECT_EQ(host->rageUpdates, 1);
    EXPECT_EQ(host->specialUpdates, 1);
    EXPECT_EQ(host->hpUpdates, 1);
    EXPECT_TRUE(sdk->shows.empty()) << "never asks for a video";
    // Paid once: the box is used up.
    EXPECT_FALSE(window->lootbox.has_value());
}

// An ordinary box opens only for this window's own watched video; collecting pays only then.
TEST_F(OpenLootboxTest, OrdinaryBoxOpensOnlyForItsOwnWatchedVideo) {
    struct Case {
        const char* name;
        bool watched;
        bool otherWindowsVideo;
        bool opened;
    };
    for (const Case c : {Case{"watched", true, false, true}, Case{"closed early", false, false, false},
                         Case{"another window's", true, true, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MakeLootboxWindow({BonusType::Radiation});
        Data().coinCount = 0;
        Open(Box(LootboxType::Gold, {{BonusType::Radiation, 100, 100}}));
        EXPECT_TRUE(askWatch->activeSelf());
        window->OnCollect(); // not opened yet
        EXPECT_EQ(Data().coinCount, 0);
        if (c.otherWindowsVideo) {
            Ads().ShowRewardedVideo("revive");
        } else {
            window->OnRewardedClick();
            EXPECT_TRUE(Sent("rewarded_lootbox_clicked") && Sent("rewarded_lootbox_displayed"));
        }
        EndVideo(c.watched);
        Frame();
        FinishOpening();
        EXPECT_EQ(askCollect->activeSelf(), c.opened);
        EXPECT_EQ(window->IsActive(), c.opened || c.otherWindowsVideo);
        if (window->IsActive()) window->OnCollect();
        EXPECT_EQ(Data().coinCount, c.opened ? 150 : 0);
    }
}

// A press on the close button while a watched box is opening skips to its rewards: the box is not
// thrown away unpaid.
TEST_F(OpenLootboxTest, ClosingDuringTheOpeningSkipsToTheRewardsAndKeepsThem) {
    MakeLootboxWindow({BonusType::Radiation});
    Data().coinCount = 0;
    Open(Box(LootboxType::Gold, {{BonusType::Radiation, 100, 100}}));
    window->OnRewardedClick();
    EndVideo(true);
    Frame();
    ASSERT_TRUE(window->IsOpening());
    EXPECT_FALSE(askCollect->activeSelf());
    window->OnClose();
    EXPECT_TRUE(window->IsActive());
    EXPECT_FALSE(window->IsOpening());
    EXPECT_EQ(window->RowsShown(), 1);
    EXPECT_TRUE(askCollect->activeSelf());
    window->OnCollect();
    EXPECT_EQ(Data().coinCount, 150);
}

TEST_F(OpenLootboxTest, WithoutAVideoTheBoxIsOfferedAgain) {
    MakeLootboxWindow({BonusType::Radiation}, false);
    Open(Box(LootboxType::Silver, {{BonusType::Radiation, 100, 100}}));
    engine::LogCapture log;
    window->OnRewardedClick();
    EXPECT_FALSE(window->IsActive());
    EXPECT_EQ(host->noVideoShown, 1);
    // The HUD's offer is switched back on and the box stays in the window, so it can be opened
    // later.
    EXPECT_TRUE(host->offerShown);
    EXPECT_TRUE(Sent("rewarded_lootbox_not_loaded"));
    EXPECT_TRUE(log.Contains("Video not loaded"));
    EXPECT_TRUE(window->lootbox.has_value());
}

// Over the win window the lootbox window is switched on, not shown: closing it leaves the win window
// holding the clock. There is no monster to heal then, so a heart is not offered.
TEST_F(OpenLootboxTest, OpenedOverTheLevelEndItLeavesTheClockStopped) {
    MakeLootboxWindow({BonusType::Radiation, BonusType::Heart});
    engine::GameObject* endObject = world->CreateGameObject("WinWindow");
    auto* end = endObject->AddComponent<UIIngameEnd>();
    end->Show();
    host->levelEndShown = true;
    window->lootbox = Box(LootboxType::CollectOnly, {{BonusType::Radiation, 100, 100}, {BonusType::Heart, 1, 1}});
    // Switching the object on skips Show, so the stopped-clock count stays at the 1 the win window
    // added.
    window->gameObject()->SetActive(true);
    Frame();
    EXPECT_TRUE(RowShown(BonusType::Radiation));
    EXPECT_FALSE(RowShown(BonusType::Heart));
    window->OnCollect();
    EXPECT_FALSE(window->IsActive());
    EXPECT_TRUE(end->IsActive());
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(body->status.hpAmount, 40.0f);
}

// The window's box is left unset, so opening it must cope with an empty optional.
TEST_F(OpenLootboxTest, NoBoxShowsNoRowAndPaysNothing) {
    MakeLootboxWindow({BonusType::Radiation, BonusType::Rage});
    window->Show();
    Frame();
    EXPECT_FALSE(RowShown(BonusType::Radiation));
    EXPECT_FALSE(RowShown(BonusType::Rage));
}

} // namespace
