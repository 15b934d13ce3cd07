#include "core/daily_rewards.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/core_seams.h"
#include "core/persistent_data_manager.h"
#include "platform/scene/world.h"
#include "platform/log/log.h"

namespace {
int32_t AddClamped(int32_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
} // namespace

// ---- DailyRewardController ----

DailyRewardController* DailyRewardController::Instance() { return engine::FindObjectOfType<DailyRewardController>(); }

void DailyRewardController::Start() {
    CheckRewards();
    StartSequence(Countdown());
}

engine::Sequence DailyRewardController::Countdown() {
    while (true) {
        co_await engine::WaitSeconds{1.0f};
        UpdateTime();
    }
}

void DailyRewardController::SetDailyExclamation(bool shown) {
    if (IMapScreen* map = dynamic_cast<IMapScreen*>(_uiMapScreen.get())) map->SetDailyExclamation(shown);
}

void DailyRewardController::CheckRewards() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    engine::DateTime parsed;
    // A text that is not a date counts as never collected.
    if (!data || data->dailyReward.lastRewardClaimedTime.empty() ||
        !engine::ParseRoundTrip(data->dailyReward.lastRewardClaimedTime, parsed)) {
        DailyRewardConfirmed();
        return;
    }
    lastRewardClaimedTime = parsed;
    UpdateTime();
}

void DailyRewardController::UpdateTime() {
    const engine::TimeSpan span = engine::Clock::LocalNow() - lastRewardClaimedTime;
    // At least 24 hours apart, in either direction (a clock moved back a day also frees the reward).
    if (span.Duration().WholeHours() / 24 != 0) {
        DailyRewardConfirmed();
        return;
    }
    m_secondsLeft = 86400 - span.WholeSeconds();
    engine::SetActiveIfPresent(lockImage.get(), true);
    m_cooldown = SecondsToTimeFormat(static_cast<float>(m_secondsLeft));
    if (engine::Text* text = cooldownText.get()) text->text = m_cooldown;
}

std::string DailyRewardController::SecondsToTimeFormat(float seconds) {
    const double s = seconds;
    const double hours = std::floor(s / 3600.0);
    const double minutes = std::floor((s - hours * 3600.0) / 60.0);
    const double secs = std::floor(std::fmod(s, 60.0));
    return fmt::format("{:02}:{:02}\n{:02}", static_cast<int64_t>(hours), static_cast<int64_t>(minutes),
                       static_cast<int64_t>(secs));
}

void DailyRewardController::DailyRewardConfirmed() {
    m_secondsLeft = 0;
    engine::SetActiveIfPresent(lockImage.get(), false);
    SetDailyExclamation(true);
}

void DailyRewardController::DailyRewardCollect() {
    SetDailyExclamation(false);
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->dailyReward.lastRewardClaimedTime = engine::FormatRoundTrip(engine::Clock::LocalNow());
        data->dailyReward.daysRewarded = AddClamped(data->dailyReward.daysRewarded, 1);
        data->dailyReward.rewardsInRow = AddClamped(data->dailyReward.rewardsInRow, 1);
        data->Save();
    }
    CheckRewards();
}

// ---- UIDailyReward ----

std::array<UIDailyReward::DailyRewardStruct, UIDailyReward::kDays> UIDailyReward::Calendar() {
    using T = DailyRewardType;
    return {{{T::rad, kFirstDayRads}, {T::rad, 200}, {T::rad, 200}, {T::rad, 500}, {T::rad, 200}, {T::rad, 200},
             {T::rad, 1500}}};
}

void UIDailyReward::Start() {
    dailyRewards = Calendar();
    m_currentReward = dailyRewards[0];
    RefreshWidgets();
}

void UIDailyReward::RefreshWidgets() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    if (data->dailyReward.daysRewarded >= kDays) data->dailyReward.daysRewarded = 0; // saved with the next save
    const int today = std::clamp(data->dailyReward.daysRewarded, 0, kDays - 1);
    engine::GameObject* container = rewardsContainer.get();
    if (!container) return;
    for (UIDailyRewardWidget* widget : container->GetComponentsInChildren<UIDailyRewardWidget>()) {
        const int day = widget->day;
        const bool inCalendar = day >= 0 && day < kDays;
        if (day == today) m_currentReward = dailyRewards[static_cast<size_t>(today)];
        engine::SetActiveIfPresent(widget->frame_ac.get(), day == today);
        engine::SetActiveIfPresent(widget->frame_in.get(), day != today);
        const bool taken = day < today;
        engine::SetActiveIfPresent(widget->checkMark.get(), taken);
        if (engine::Text* text = widget->dayText.get()) {
            text->text = "Day " + std::to_string(day + 1);
            text->color = day == today ? widget->colorCurrent : day > today ? widget->colorNext : widget->colorTaken;
        }
        if (engine::Text* text = widget->valueText.get()) {
            text->text = inCalendar ? std::to_string(dailyRewards[static_cast<size_t>(day)].rewardValue) : "";
            text->gameObject()->SetActive(!taken);
        }
    }
}

void UIDailyReward::OnCollectPressed() {
    const int value = m_currentReward.rewardValue;
    if (PersistentDataManager* data = PersistentDataManager::Instance()) data->coinCount = AddClamped(data->coinCount, value);
    if (IMapScreen* map = dynamic_cast<IMapScreen*>(_uiMapScreen.get())) {
        map->UpdateRads();
        map->ShowInfo("Added +" + std::to_string(value) + " rads");
    }
    if (DailyRewardController* controller = DailyRewardController::Instance()) controller->DailyRewardCollect();
    Hide();
}

void UIDailyReward::Show() {
    UIBaseWindow::Show();
    if (hasStarted()) RefreshWidgets();
}
