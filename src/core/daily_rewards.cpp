/*
 * Locks the daily reward for 24 hours after a collection and pays it out from a seven-day
 * calendar. The controller compares the local clock with the saved claim time at start and then
 * once a second, showing either a countdown or the map's exclamation mark. The window picks
 * today's reward from the saved day count and, on collection, adds the coins before the claim is
 * booked, because booking is what saves. Both sides share the saved daily reward record and apply
 * the same 24-hour rule to it.
 */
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
constexpr int64_t kSecondsPerDay = 86400;

// Books one collection at local now and saves.
void BookCollection(PersistentDataManager& data) {
    // Does not check whether a reward is due; that is up to the caller. The save at the end also
    // stores coins the caller has just added.
    data.dailyReward.lastRewardClaimedTime = engine::FormatRoundTrip(engine::Clock::LocalNow());
    data.dailyReward.daysRewarded = SaturatingAdd(data.dailyReward.daysRewarded, 1);
    data.dailyReward.rewardsInRow = SaturatingAdd(data.dailyReward.rewardsInRow, 1);
    data.Save();
}
} // namespace

// ---- DailyRewardController ----

DailyRewardController* DailyRewardController::Instance() { return engine::FindObjectOfType<DailyRewardController>(); }

// The loop waits a second before its first update, so this direct check is what sets the lock and
// the exclamation mark at once.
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
    // The cast gives null both for an empty reference and for a component that is not a map
    // screen, and the call is then skipped.
    if (IMapScreen* map = dynamic_cast<IMapScreen*>(_uiMapScreen.get())) map->SetDailyExclamation(shown);
}

// Keeps the exact text it parsed in m_claimText, which lets UpdateTime() notice when the saved
// claim has changed since. Without saved data the text is empty and the reward shows as free.
void DailyRewardController::CheckRewards() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    m_claimText = data ? data->dailyReward.lastRewardClaimedTime : std::string();
    engine::DateTime parsed;
    // A text that is not a date counts as never collected.
    m_hasClaim = !m_claimText.empty() && engine::ParseRoundTrip(m_claimText, parsed);
    if (!m_hasClaim) {
        DailyRewardConfirmed();
        return;
    }
    lastRewardClaimedTime = parsed;
    UpdateTime();
}

// Zero means available. Claimed at 10:00 and asked at 13:30 the same day, 12600 seconds have
// passed and 73800 are left. After 23:59:59 one second is left, so zero is not reached before the
// full 24 hours. A clock one hour behind would give 90000, which the minimum cuts to 86400.
int64_t DailyRewardController::SecondsLeftAt(engine::DateTime claimed, engine::DateTime now) {
    const engine::TimeSpan span = now - claimed;
    // At least 24 hours apart, in either direction (a clock moved back a day also frees the reward).
    if (span.Duration().WholeHours() / 24 != 0) return 0;
    // A clock behind the collection: the full day, not the day plus the time the clock went back.
    return std::min(kSecondsPerDay, kSecondsPerDay - span.WholeSeconds());
}

// Works from the saved record alone, so the window can ask even when the scene has no controller.
// Empty or unreadable text counts as available, as in CheckRewards().
bool DailyRewardController::IsRewardAvailable(const ::DailyRewardStruct& saved, engine::DateTime now) {
    engine::DateTime claimed;
    if (saved.lastRewardClaimedTime.empty() || !engine::ParseRoundTrip(saved.lastRewardClaimedTime, claimed))
        return true;
    return SecondsLeftAt(claimed, now) == 0;
}

void DailyRewardController::UpdateTime() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    // The two methods call each other, but just once: CheckRewards() has copied the new text by
    // the time it returns here, so the comparison then finds them equal.
    if (data && data->dailyReward.lastRewardClaimedTime != m_claimText) {
        CheckRewards(); // reads the new text and comes back here with it
        return;
    }
    if (!m_hasClaim) {
        DailyRewardConfirmed();
        return;
    }
    const engine::DateTime now = engine::Clock::LocalNow();
    m_secondsLeft = SecondsLeftAt(lastRewardClaimedTime, now);
    if (m_secondsLeft == 0) {
        DailyRewardConfirmed();
        return;
    }
    if ((now - lastRewardClaimedTime).ticks < 0) {
        // Count the day from now; otherwise the lock would wait for the clock to catch up first.
        engine::Log::Warning("Daily reward: the clock is behind the last collection; the day is counted from now");
        // m_secondsLeft is already the full day through the cap in SecondsLeftAt(), so the display
        // below needs no second calculation. The saved text and m_claimText change together;
        // otherwise the next tick would take this correction for a new claim.
        lastRewardClaimedTime = now;
        if (data) {
            data->dailyReward.lastRewardClaimedTime = engine::FormatRoundTrip(now);
            m_claimText = data->dailyReward.lastRewardClaimedTime;
        }
    }
    engine::SetActiveIfPresent(lockImage.get(), true);
    m_cooldown = SecondsToTimeFormat(static_cast<float>(m_secondsLeft));
    if (engine::Text* text = cooldownText.get()) text->text = m_cooldown;
}

// Hours and minutes go on the first line and seconds on the second: 3725 seconds gives "01:02",
// then "05". A full day shows as "24:00", then "00", since hours do not wrap.
std::string DailyRewardController::SecondsToTimeFormat(float seconds) {
    const double s = seconds;
    const double hours = std::floor(s / 3600.0);
    const double minutes = std::floor((s - hours * 3600.0) / 60.0);
    const double secs = std::floor(std::fmod(s, 60.0));
    return fmt::format("{:02}:{:02}\n{:02}", static_cast<int64_t>(hours), static_cast<int64_t>(minutes),
                       static_cast<int64_t>(secs));
}

// Shows the reward as available but pays and saves nothing. It runs again on each tick while the
// reward stays free.
void DailyRewardController::DailyRewardConfirmed() {
    m_secondsLeft = 0;
    engine::SetActiveIfPresent(lockImage.get(), false);
    SetDailyExclamation(true);
}

// Books the claim without paying; the window has added the coins beforehand. The check must come
// after booking, so that it reads the new claim time and puts the lock back.
void DailyRewardController::DailyRewardCollect() {
    SetDailyExclamation(false);
    if (PersistentDataManager* data = PersistentDataManager::Instance()) BookCollection(*data);
    CheckRewards();
}

// ---- UIDailyReward ----

std::array<UIDailyReward::DailyRewardStruct, UIDailyReward::kDays> UIDailyReward::Calendar() {
    using T = DailyRewardType;
    // The index is the saved day count, so entry 0 is the first day and entry 6, worth 1500, the
    // last.
    return {{{T::rad, kFirstDayRads}, {T::rad, 200}, {T::rad, 200}, {T::rad, 500}, {T::rad, 200}, {T::rad, 200},
             {T::rad, 1500}}};
}

void UIDailyReward::Start() {
    dailyRewards = Calendar();
    // A default for when no widget stands for today; RefreshWidgets() replaces it once it meets
    // the matching one.
    m_currentReward = dailyRewards[0];
    RefreshWidgets();
}

void UIDailyReward::RefreshWidgets() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    // After the seventh collection the count is 7, and the calendar starts again at day 0. The
    // clamp below also keeps a negative saved count inside the array.
    if (data->dailyReward.daysRewarded >= kDays) data->dailyReward.daysRewarded = 0; // saved with the next save
    const int today = std::clamp(data->dailyReward.daysRewarded, 0, kDays - 1);
    engine::GameObject* container = rewardsContainer.get();
    if (!container) return;
    for (UIDailyRewardWidget* widget : container->GetComponentsInChildren<UIDailyRewardWidget>()) {
        const int day = widget->day;
        // Guards the array lookup below: a widget whose day lies outside 0 to 6 gets an empty
        // amount.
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
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    // The map's lock is not the only way here (a binding, a stale window): the saved state decides.
    if (!DailyRewardController::IsRewardAvailable(data->dailyReward, engine::Clock::LocalNow())) {
        engine::Log::Info("Daily reward not available yet");
        return;
    }
    // This is the reward chosen by the last RefreshWidgets(), so the amount paid is the one the
    // window was showing.
    const int value = m_currentReward.rewardValue;
    data->coinCount = SaturatingAdd(data->coinCount, value);
    if (IMapScreen* map = dynamic_cast<IMapScreen*>(_uiMapScreen.get())) {
        map->UpdateRads();
        map->ShowInfo("Added +" + std::to_string(value) + " rads");
    }
    if (DailyRewardController* controller = DailyRewardController::Instance()) {
        controller->DailyRewardCollect();
    } else {
        BookCollection(*data); // no map button to do it: the collection is booked all the same
    }
    Hide();
}

void UIDailyReward::Show() {
    UIBaseWindow::Show();
    // Before Start() has run the calendar is not filled in yet; Start() then does the first
    // refresh itself. Later openings refresh here, since the day may have moved on.
    if (hasStarted()) RefreshWidgets();
}
