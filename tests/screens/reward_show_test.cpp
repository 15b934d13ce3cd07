// The rewards as a player meets them in the shipped game: the win window's stars dropping in and its
// total counting up before its buttons take presses, the lootbox that shakes and opens before its
// rewards show, and the daily reward that opens itself on the day's first map visit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/level_session.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "screens/ingame_win.h"
#include "screens/program_fixture.h"
#include "screens/task_stat_widget.h"

namespace {

constexpr const char* kWin = "IngameUI/WinWindow";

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

} // namespace
