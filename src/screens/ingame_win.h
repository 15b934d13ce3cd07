#pragma once
// The level-end window of a level: the reward sheet (one row per task, the enemies task, the
// completion bonus), the total paid into the player's rads, the x3 video offer, the lootbox shortcut
// and, now and then, the rating prompt.
//
// The sheet is booked and saved the moment the window opens; what follows is only its show: the
// earned stars drop in one by one (each with a chime and a bounce), then the total counts up from 0,
// then the buttons come alive. A press anywhere on the window meanwhile jumps to that end state.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/settings_records.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/time/sequence.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "screens/ingame_end.h"

class LevelManager;
class UITaskStatWidget;

class UIIngameWin : public UIIngameEnd {
public:
    static constexpr int RewardedVideoMultiplier = 3;
    static constexpr int kFirstLevelVideoReward = 500;

    engine::Ref<engine::Button> x3Button;
    engine::Ref<engine::Button> lootboxButton;
    engine::Ref<engine::GameObject> tasksGrid;
    engine::Ref<engine::Text> totalText;
    engine::Ref<engine::GameObject> windowRateUS;

    using UIIngameEnd::Show;
    void Show(const std::string& source) override;

    void OnClickX3();
    void OnRewardedVideoClosed(bool isFinished);
    void OnRewardedVideoFinished();

    void TryShowRateUs();
    void ShowRateUs();
    void OnClickRateUs();
    void OnClickNoThanks();

    // The reward sheet. The first call of a level books it (stars, rads, the offer, the "level_end"
    // report) and saves; later calls only draw it again from what was booked.
    void FillTasks();
    // One row; the star shown is the one of task index `taskWidgetIdx`.
    void FillTaskWidget(int& taskWidgetIdx, const LevelTask& task);

    static constexpr float kRevealDelay = 0.35f;   // real seconds before the first star
    static constexpr float kStarInterval = 0.4f;   // between two stars
    static constexpr float kStarBounce = 0.3f;     // a star's drop from large to its size
    static constexpr float kCountUpSeconds = 0.9f; // the total's count from 0

    // The stars still to drop, the count-up or both are playing; the buttons wait for the end.
    bool IsRevealing() const { return m_revealing; }
    // Stars shown so far by the show (all earned ones once it is over).
    int StarsRevealed() const { return m_starsRevealed; }
    // Jumps to the end state: every earned star, the whole total, the buttons live.
    void SkipReveal();

    int rewardTotal() const { return m_rewardTotal; }
    int x3reward() const { return m_x3reward; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Sequence WaitForVideoLoaded();
    engine::Sequence UpdateTotalAfterVideo();
    engine::Sequence Reveal();
    // Hides the earned stars, zeroes the total, holds the buttons and lays the press catcher on top.
    void BeginReveal();
    void DropStar(engine::GameObject* star);
    void EndReveal();
    UITaskStatWidget* Row(int index) const;
    // The level's one settle step: stars earned, rewardTotal, tasksComplete and the completion bonus.
    void BookRewards(LevelManager& session, const Level& level);
    // One row for the level task at `taskIndex` (empty slots get no row, so rows and tasks may differ).
    void FillTaskRow(int& taskWidgetIdx, const LevelTask& task, int taskIndex);

    engine::Ref<engine::Text> x3ButtonText;
    std::vector<engine::Ref<UITaskStatWidget>> taskWidgets;
    bool m_shownBefore = false;
    bool m_rewardsBooked = false;
    int m_rewardTotal = 0;
    int m_tasksComplete = 0;
    std::optional<int> m_completionBonus; // booked when every real task was met (never on a boss level)
    int m_x3reward = 0;
    bool waitForRewardedVideoResultFlag = false;
    bool isRewardedVideoWatched = true;
    uint64_t m_videoToken = 0; // the x3 video this window asked for; only its outcome counts here
    engine::Connection m_videoClosed;
    engine::Connection m_videoFinished;

    bool m_revealing = false;
    int m_starsRevealed = 0;
    std::vector<engine::Ref<engine::GameObject>> m_revealStars;                 // earned stars, in row order
    std::vector<std::pair<engine::Ref<engine::Button>, bool>> m_heldButtons;   // with their interactable flag
    engine::Ref<engine::GameObject> m_skipCatcher; // a clear press area over the whole window
};
