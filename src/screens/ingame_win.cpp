/*
 * Works out what a level earned, pays it once, and plays the result as a short show. Show settles
 * the result, then FillTasks books stars and rewards through BookRewards on the first opening and
 * draws the rows; BeginReveal and the Reveal sequence then animate what is already saved.
 * EndReveal is the one way out of the show, whether it runs its course, is skipped or the window
 * is disabled. The video offer runs beside this: OnClickX3 asks for an advert, and the ad
 * callbacks, matched by token, pay the extra and update the total.
 */
#include "screens/ingame_win.h"

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/core_seams.h"
#include "platform/app/build_info.h"
#include "platform/log/log.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/world.h"
#include "platform/time/tween.h"
#include "platform/ui/rect_transform.h"
#include "services/ad_manager.h"
#include "services/game_analytics.h"
#include "services/game_services.h"
#include "screens/reward_window_links.h"
#include "screens/task_stat_widget.h"
#include "screens/window_parts.h"

namespace {
using window_parts::SetText;

constexpr const char* kX3Placement = "level_end_x2";

// Gives the first word of a row's text. A type without a verb is logged and yields an empty
// string, so the row is still drawn.
std::string TaskVerb(LevelTaskType type) {
    switch (type) {
    case LevelTaskType::Helicopters: return "Down";
    case LevelTaskType::Oiltanks: return "Blast";
    case LevelTaskType::Enemies:
    case LevelTaskType::Boss: return "Eliminate";
    case LevelTaskType::Radiation: return "Collect";
    case LevelTaskType::Buildings:
    case LevelTaskType::Cars:
    case LevelTaskType::Boats:
    case LevelTaskType::Trucks:
    case LevelTaskType::Cranes:
    case LevelTaskType::GasStation:
    case LevelTaskType::Airplanes:
    case LevelTaskType::TrainCars: return "Crash";
    default: break;
    }
    // A value with no enum name is logged as its number instead.
    const std::string_view name = engine::EnumToString(type);
    engine::Log::Warning(fmt::format("Bad task type: {}",
                                     name.empty() ? std::to_string(static_cast<int>(type)) : std::string(name)));
    return {};
}

int CompletionBonus(const Level& level) {
    switch (LevelDataClass::levelMode()) {
    case LevelModeEnum::hard2: return level.allTasksRewardHM2;
    case LevelModeEnum::hard1: return level.allTasksRewardHM1;
    case LevelModeEnum::normal: return level.allTasksReward;
    default: return 0;
    }
}

// The enemies task is made up on the spot from the level's enemy rewards.
LevelTask EnemiesTask(const Level& level) {
    // All three counts are the same, so the difficulty changes the reward of this task but not its
    // target.
    LevelTask task;
    task.type = LevelTaskType::Enemies;
    task.count = task.countHM1 = task.countHM2 = LevelDataClass::enemiesCount();
    task.reward = level.enemiesTaskReward;
    task.rewardHM1 = level.enemiesTaskRewardHM1;
    task.rewardHM2 = level.enemiesTaskRewardHM2;
    return task;
}

constexpr float kStarDropScale = 2.2f; // a star starts this large and bounces down to its size
constexpr const char* kStarSound = "CoinCollected";

// A tween on real time: the window holds the game clock.
void RealTimeTween(engine::GameObject* target, float duration, engine::Ease ease, std::function<void(float)> apply) {
    engine::World* world = engine::World::Current();
    if (!world || !target) return;
    // The tween is filed under the target's handle. EndReveal passes that same handle to KillAll,
    // so a tween started under another one would outlive the show.
    world->tweens().Start({engine::Ref<engine::GameObject>(target).handle(), duration, 0.0f, ease, true, std::move(apply), {}});
}

void SetScale(const engine::Ref<engine::GameObject>& object, float scale) {
    if (engine::GameObject* o = object.get()) o->transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
}

// Null when there is no game manager or it has no level interface; callers check for both at once.
IIngameUI* LevelHud() {
    GameManager* game = GameManager::Instance();
    return game ? game->IngameUI() : nullptr;
}

} // namespace

void UIIngameWin::OnEnable() {
    // Both callbacks capture this, so the connections are kept in members and reset in OnDisable.
    // The token check drops outcomes of videos that other parts of the game asked for.
    m_videoClosed = AdManager::onRewardedVideoClosedCallback().Subscribe(
        [this](bool isFinished, const RewardedVideoRequest& request) {
            if (request.IsFor(m_videoToken)) OnRewardedVideoClosed(isFinished);
        });
    m_videoFinished = AdManager::onRewardedVideoFinishedCallback().Subscribe([this](const RewardedVideoRequest& request) {
        if (request.IsFor(m_videoToken)) OnRewardedVideoFinished();
    });
}

void UIIngameWin::OnDisable() {
    m_videoClosed.Reset();
    m_videoFinished.Reset();
    if (m_revealing) EndReveal(); // closed mid-show: the sheet stays whole for a later opening
}

void UIIngameWin::Show(const std::string& source) {
    // The rows are collected once and kept. FillTasks switches unused rows off, so a second scan
    // by activeSelf would lose them for good.
    if (!m_shownBefore) {
        m_shownBefore = true;
        if (engine::Button* button = x3Button.get()) {
            x3ButtonText = engine::Ref<engine::Text>(button->gameObject()->GetComponentInChildren<engine::Text>(true));
        }
        taskWidgets.clear();
        if (engine::GameObject* grid = tasksGrid.get()) {
            // The window is still hidden here: a row counts when it is switched on itself.
            for (UITaskStatWidget* row : grid->GetComponentsInChildren<UITaskStatWidget>(true))
                if (row->gameObject()->activeSelf()) taskWidgets.emplace_back(row);
        }
    }

    // Free mode has no reward sheet: the player goes straight to the menu, the window does not
    // open and onShown is not raised.
    if (LevelDataClass::levelMode() == LevelModeEnum::free) {
        LevelEnd();
        return;
    }

    if (engine::Button* button = lootboxButton.get()) {
        const IIngameUI* hud = LevelHud();
        button->gameObject()->SetActive(hud && hud->IsLootboxOfferShown());
    }

    // Has to come before FillTasks: TryShowRateUs reads isWin and may set skipInterstitialOnce,
    // which SettleResult clears.
    SettleResult(source);
    // Read before FillTasks, because booking sets m_rewardsBooked.
    const bool firstShow = !m_rewardsBooked;
    FillTasks();
    UIBaseWindow::Show();
    // The show plays once, when the sheet is booked; a later opening shows the end state.
    if (firstShow && IsActive()) {
        // Runs at once, before the sequence's first wait, so the stars are hidden and the buttons
        // held from the start.
        BeginReveal();
        StartSequence(Reveal());
    }
    onShown().Raise(*this);
}

// Null for an index outside the list or a row that no longer exists. Callers may therefore count
// past the last row.
UITaskStatWidget* UIIngameWin::Row(int index) const {
    if (index < 0 || index >= static_cast<int>(taskWidgets.size())) return nullptr;
    return taskWidgets[static_cast<size_t>(index)].get();
}

// Example: tasks worth 100 (met), an empty slot, 50 (not met), and a met enemies task worth 200
// give a total of 300 with no bonus, as 1 of 2 real tasks is done. Meeting the second task makes
// it 350 plus the completion bonus.
void UIIngameWin::BookRewards(LevelManager& session, const Level& level) {
    m_rewardsBooked = true;
    m_rewardTotal = 0;
    m_tasksComplete = 0;
    m_completionBonus = std::nullopt;
    int realTasks = 0;
    for (size_t t = 0; t < level.tasks.size(); ++t) {
        const LevelTask& task = level.tasks[t];
        // An empty slot is no task: no star, no reward, not part of "every task met".
        if (task.type == LevelTaskType::None) continue;
        ++realTasks;
        if (session.IsTaskMet(task)) {
            // The star is filed under the slot index t, empty slots included; FillTasks passes the
            // same index when it draws the row.
            session.SetStarEarned(static_cast<int>(t), true);
            ++m_tasksComplete;
            m_rewardTotal = SaturatingAdd(m_rewardTotal, task.GetReward());
        }
    }
    // A boss level has neither an enemies task nor a completion bonus.
    if (!level.bossMode) {
        if (LevelManager::IsEnemyTaskMet(level)) {
            session.SetEnemyStarEarned(true);
            m_rewardTotal = SaturatingAdd(m_rewardTotal, EnemiesTask(level).GetReward());
        }
        if (m_tasksComplete >= realTasks) {
            m_completionBonus = CompletionBonus(level);
            m_rewardTotal = SaturatingAdd(m_rewardTotal, *m_completionBonus);
        }
    }
}

// Books on the first call, then clears and redraws every row from the booked values. Without a
// current level it leaves the sheet untouched and unbooked. Everything past the booking check near
// the end happens once per window: the offer, the payment and the level-end report.
void UIIngameWin::FillTasks() {
    int rowIndex = 0;
    LevelManager* session = LevelManager::Instance();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    if (!level) return;

    // Stars and rads are booked once per level, however often the window opens; a later show only
    // draws the sheet again.
    const bool booking = !m_rewardsBooked;
    if (booking) BookRewards(*session, *level);

    // Wipe each row first. The bonus row, for one, does not set its star image and would otherwise
    // keep an old one.
    for (const auto& ref : taskWidgets) {
        UITaskStatWidget* row = ref.get();
        if (!row) continue;
        row->gameObject()->SetActive(true);
        engine::SetActiveIfPresent(row->doneImage.get(), false);
        engine::SetActiveIfPresent(row->starImage.get(), false);
        SetText(row->incomeText, {});
        SetText(row->taskText, {});
    }

    for (size_t t = 0; t < level->tasks.size(); ++t)
        if (level->tasks[t].type != LevelTaskType::None) FillTaskRow(rowIndex, level->tasks[t], static_cast<int>(t));

    if (!level->bossMode) {
        FillTaskWidget(rowIndex, EnemiesTask(*level));
        if (m_completionBonus) {
            // The row may be missing when the grid is too short; the bonus is still part of the
            // total.
            if (UITaskStatWidget* row = Row(rowIndex)) {
                engine::SetActiveIfPresent(row->doneImage.get(), false);
                SetText(row->taskText, "Completion bonus");
                SetText(row->incomeText, std::to_string(*m_completionBonus));
            }
            ++rowIndex;
        }
    }

    // Rows left over after the last task are hidden.
    for (int i = rowIndex; i < static_cast<int>(taskWidgets.size()); ++i)
        if (UITaskStatWidget* row = Row(i)) row->gameObject()->SetActive(false);

    SetText(totalText, std::to_string(m_rewardTotal));

    if (LevelDataClass::radCollected() > 20) TryShowRateUs();

    if (!booking) return; // the offer keeps its state: taken, waiting or open

    if (session->currentLevel != 0 || LevelDataClass::levelMode() != LevelModeEnum::normal) {
        // The base total is already paid, so the offer holds just the other two shares: a total of
        // 250 gives 250 * 2 = 500, or 750 in all. The product is taken in 64 bits so that it
        // cannot overflow before it is narrowed.
        m_x3reward = SaturatingAdd(0, int64_t{m_rewardTotal} * (RewardedVideoMultiplier - 1));
        SetText(x3ButtonText, "X3");
    } else {
        m_x3reward = kFirstLevelVideoReward;
        SetText(x3ButtonText, fmt::format("+{0}", kFirstLevelVideoReward));
    }
    if (engine::Button* button = x3Button.get()) {
        button->gameObject()->SetActive(true);
        // With nothing earned the offer is 0 and the button stays dead. BeginReveal records this
        // flag and EndReveal restores it, so it must be set before the show starts.
        button->interactable = m_x3reward > 1;
    }

    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        // Reached on the booking call alone, which keeps a reopened window from paying again.
        data->coinCount = SaturatingAdd(data->coinCount, m_rewardTotal);
        data->Save();
    }
    if (IIngameUI* hud = LevelHud()) hud->UpdateCoins();

    if (GameManager* game = GameManager::Instance()) game->OnLevelEnd();
}

void UIIngameWin::FillTaskWidget(int& taskWidgetIdx, const LevelTask& task) {
    // Uses the row index as the task index too. That does no harm for the enemies task, whose star
    // is looked up without an index.
    FillTaskRow(taskWidgetIdx, task, taskWidgetIdx);
}

// Draws one row and moves the index on. A Cars task with a count of 5 reads "Crash 5 Cars"; a boss
// task, or one with a count of 0 or less, leaves the number out.
void UIIngameWin::FillTaskRow(int& taskWidgetIdx, const LevelTask& task, int taskIndex) {
    const int count = task.GetCount();
    const std::string verb = TaskVerb(task.type);
    const std::string typeName(engine::EnumToString(task.type));
    LevelManager* session = LevelManager::Instance();

    std::string text = (count <= 0 || task.type == LevelTaskType::Boss)
                           ? fmt::format("{0} {1}", verb, typeName)
                           : fmt::format("{0} {1} {2}", verb, count, typeName);
    // The very first level in normal mode words its opening radiation task as a plain goal.
    if (task.type == LevelTaskType::Radiation && taskWidgetIdx == 0 && session && session->currentLevel == 0 &&
        LevelDataClass::levelMode() == LevelModeEnum::normal)
        text = "Complete level";

    bool star = false;
    int required = count;
    int achieved = 0;
    // Enemy progress comes from the level counters and has a star of its own; other tasks use the
    // session's stat for their type and the star of their slot.
    if (task.type == LevelTaskType::Enemies) {
        star = session && session->IsEnemyStarEarned();
        required = LevelDataClass::enemiesCount();
        achieved = LevelDataClass::enemiesDestroyed();
    } else if (session) {
        star = session->IsStarEarned(taskIndex);
        achieved = session->GetStat(task.type);
    }

    UITaskStatWidget* row = Row(taskWidgetIdx);
    // Counted even when there is no row to draw in, so a task beyond the grid is left off the
    // sheet while its reward stays in the total.
    ++taskWidgetIdx;
    if (!row) return;
    const bool met = achieved >= required;
    engine::SetActiveIfPresent(row->doneImage.get(), met);
    engine::SetActiveIfPresent(row->starImage.get(), star);
    SetText(row->taskText, text);
    SetText(row->incomeText, std::to_string(met ? task.GetReward() : 0));
}

void UIIngameWin::BeginReveal() {
    m_revealing = true;
    m_starsRevealed = 0;
    m_revealStars.clear();
    for (const auto& ref : taskWidgets) {
        UITaskStatWidget* row = ref.get();
        engine::GameObject* star = row ? row->starImage.get() : nullptr;
        // FillTasks has just switched on the images of earned stars, so an active star in an
        // active row is one to reveal.
        if (!star || !row->gameObject()->activeSelf() || !star->activeSelf()) continue;
        star->SetActive(false);
        m_revealStars.emplace_back(star);
    }
    SetText(totalText, "0");

    m_heldButtons.clear();
    // Must run before the catcher is created below, or the catcher's own button would be switched
    // off with the rest and could not skip the show.
    for (engine::Button* button : gameObject()->GetComponentsInChildren<engine::Button>(true)) {
        m_heldButtons.emplace_back(engine::Ref<engine::Button>(button), button->interactable);
        button->interactable = false;
    }

    engine::GameObject* catcher = m_skipCatcher.get();
    if (!catcher) {
        catcher = engine::CreateGameObject("RevealSkip", gameObject());
        auto* rect = catcher->AddComponent<engine::RectTransform>();
        rect->anchorMin = {0.0f, 0.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->sizeDelta = {0.0f, 0.0f};
        catcher->AddComponent<engine::Image>()->color = {0.0f, 0.0f, 0.0f, 0.0f};
        auto* skip = catcher->AddComponent<engine::Button>();
        // The listener holds a Ref and looks the window up on each press instead of keeping a bare
        // pointer.
        const engine::Ref<UIIngameWin> self(this);
        skip->onClick.AddListener([self] {
            if (UIIngameWin* window = self.get()) window->SkipReveal();
        });
        m_skipCatcher = engine::Ref<engine::GameObject>(catcher);
    }
    catcher->SetActive(true);
    // Moved to the last place among the children, so that it lies over the others.
    catcher->transform().SetSiblingIndex(gameObject()->transform().childCount() - 1);
}

// With three stars the show takes about 0.35 + 3 * 0.4 + 0.9 = 2.45 real seconds. The window may
// be skipped or disabled during any wait, so m_revealing is tested again after each one.
engine::Sequence UIIngameWin::Reveal() {
    co_await engine::WaitSecondsRealtime{kRevealDelay};
    while (m_revealing && m_starsRevealed < static_cast<int>(m_revealStars.size())) {
        DropStar(m_revealStars[static_cast<size_t>(m_starsRevealed)].get());
        ++m_starsRevealed;
        co_await engine::WaitSecondsRealtime{kStarInterval};
    }
    if (!m_revealing) co_return;
    const int total = m_rewardTotal;
    // Nothing to count up, so the end state comes at once.
    if (total <= 0) {
        EndReveal();
        co_return;
    }
    const engine::Ref<engine::Text> label = totalText;
    if (engine::Text* text = label.get())
        RealTimeTween(text->gameObject(), kCountUpSeconds, engine::Ease::OutQuad, [label, total](float e) {
            // Adding 0.5 rounds to the nearest whole: 250 at 0.75 is 187.5 and shows 188. Large
            // totals may lose digits in float, but EndReveal writes the exact integer at the end.
            SetText(label, std::to_string(static_cast<int>(static_cast<float>(total) * e + 0.5f)));
        });
    co_await engine::WaitSecondsRealtime{kCountUpSeconds};
    if (m_revealing) EndReveal();
}

void UIIngameWin::DropStar(engine::GameObject* star) {
    if (!star) return;
    star->SetActive(true);
    const engine::Ref<engine::GameObject> ref(star);
    SetScale(ref, kStarDropScale);
    RealTimeTween(star, kStarBounce, engine::Ease::OutBack,
                  [ref](float e) { SetScale(ref, kStarDropScale + (1.0f - kStarDropScale) * e); });
    PlayShowSound(kStarSound);
}

void UIIngameWin::SkipReveal() {
    if (m_revealing) EndReveal();
}

// Clearing m_revealing first tells a waiting Reveal to stop. The tweens are killed before scale
// and total are written, since a live one would overwrite the final values on its next step.
// Buttons get back the flag they had, not simply true, so an empty video offer stays disabled.
void UIIngameWin::EndReveal() {
    m_revealing = false;
    for (const auto& star : m_revealStars) {
        if (engine::GameObject* s = star.get()) {
            engine::Tween::KillAll(engine::Ref<engine::GameObject>(s).handle());
            s->SetActive(true);
        }
        SetScale(star, 1.0f);
    }
    m_starsRevealed = static_cast<int>(m_revealStars.size());
    if (engine::Text* text = totalText.get()) engine::Tween::KillAll(engine::Ref<engine::GameObject>(text->gameObject()).handle());
    SetText(totalText, std::to_string(m_rewardTotal));
    for (auto& [button, interactable] : m_heldButtons)
        if (engine::Button* b = button.get()) b->interactable = interactable;
    m_heldButtons.clear();
    engine::SetActiveIfPresent(m_skipCatcher.get(), false);
}

// The button goes dead at once, so one press asks for one video. After a video is shown it stays
// that way; if none was ready, WaitForVideoLoaded brings it back.
void UIIngameWin::OnClickX3() {
    GameAnalytics::OnEvent("rewarded_x2_button_clicked");
    if (engine::Button* button = x3Button.get()) button->interactable = false;
    AdManager* ads = AdManager::Instance();
    if (ads && ads->IsRewardedVideoLoaded()) {
        // Raised before the waiting routine starts, because UpdateTotalAfterVideo ends as soon as
        // it finds the flag down.
        waitForRewardedVideoResultFlag = true;
        GameAnalytics::OnEvent("rewarded_x2_displayed");
        m_videoToken = ads->ShowRewardedVideo(kX3Placement);
        if (m_videoToken != 0) {
            StartSequence(UpdateTotalAfterVideo());
            return;
        }
        // The advert went away between the two checks: nothing was shown and no outcome will come.
        waitForRewardedVideoResultFlag = false;
    }
    GameAnalytics::OnEvent("rewarded_x2_not_loaded");
    StartSequence(WaitForVideoLoaded());
}

// Checks once per real second, fetching the manager anew each time as it may be absent. It just
// re-enables the button; the player has to press again to see the video.
engine::Sequence UIIngameWin::WaitForVideoLoaded() {
    while (true) {
        co_await engine::WaitSecondsRealtime{1.0f};
        AdManager* ads = AdManager::InstanceOrNull();
        if (ads && ads->IsRewardedVideoLoaded()) break;
    }
    if (engine::Button* button = x3Button.get()) button->interactable = true;
}

// Changes the label alone. The coins are paid in OnRewardedVideoFinished.
engine::Sequence UIIngameWin::UpdateTotalAfterVideo() {
    while (waitForRewardedVideoResultFlag) co_await engine::WaitSecondsRealtime{1.0f};
    if (isRewardedVideoWatched) SetText(totalText, std::to_string(SaturatingAdd(m_rewardTotal, m_x3reward)));
}

// Ends the wait. An unfinished video leaves the total as it was.
void UIIngameWin::OnRewardedVideoClosed(bool isFinished) {
    waitForRewardedVideoResultFlag = false;
    isRewardedVideoWatched = isFinished;
}

// Pays the extra and saves it straight away. The label test has to come before the flag is
// lowered: while the flag is up, the waiting routine will write the total itself. The player who
// watched the video is also spared the interstitial on leaving.
void UIIngameWin::OnRewardedVideoFinished() {
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->coinCount = SaturatingAdd(data->coinCount, m_x3reward);
        data->Save();
    }
    // A "finished" after its "closed" (a late one the ad manager still pays): the total routine has
    // already ended, so the total is shown here.
    if (!waitForRewardedVideoResultFlag) SetText(totalText, std::to_string(SaturatingAdd(m_rewardTotal, m_x3reward)));
    waitForRewardedVideoResultFlag = false;
    isRewardedVideoWatched = true;
    skipInterstitialOnce = true;
}

// Needs a settled result, as it asks winners only. The prompt is recorded and saved before it
// opens, so closing the game on it does not lose the count.
void UIIngameWin::TryShowRateUs() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || !data->MayShowRateUs() || !isWin) return;
    GameAnalytics::OnEvent("rate_us");
    skipInterstitialOnce = true;
    data->askedRateUs = true;
    data->askedRateUsCount = SaturatingAdd(data->askedRateUsCount, 1);
    data->Save();
    ShowRateUs();
}

void UIIngameWin::ShowRateUs() { engine::SetActiveIfPresent(windowRateUS.get(), true); }

void UIIngameWin::OnClickRateUs() {
    // The market scheme opens the app's page in the store on Android.
    const std::string address = fmt::format("market://details?id={}", engine::kApplicationIdentifier);
    GameServices* services = GameServices::Find();
    if (services && services->urlOpener()) services->urlOpener()->OpenUrl(address);
    else engine::Log::Warning("No address opener: " + address);
    // The prompt closes whether or not an opener was found.
    engine::SetActiveIfPresent(windowRateUS.get(), false);
}

void UIIngameWin::OnClickNoThanks() {
    if (PersistentDataManager* data = PersistentDataManager::Instance()) data->Save();
    engine::SetActiveIfPresent(windowRateUS.get(), false);
}
