#pragma once
// Daily rewards on the map: one reward a day from a seven-day calendar. DailyRewardController keeps
// the daily button locked with a countdown while the last collection is less than a day old;
// UIDailyReward is the calendar window that books the day's reward.
#include <array>
#include <cstdint>
#include <string>

#include "platform/render/color.h"
#include "platform/ui/graphic.h"
#include "platform/io/clock.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/game_object.h"
#include "core/base_window.h"
#include "core/saved_state.h"
#include "platform/scene/handle.h"
#include "platform/time/sequence.h"

enum class DailyRewardType { none = 0, rad = 1 };
STOMP_ENUM_NAMES(DailyRewardType, "none", "rad");

class DailyRewardController : public engine::Behaviour {
public:
    static constexpr const char* FMT = "O"; // the round-trip form of the saved time

    engine::Ref<engine::Component> _uiMapScreen; // the map screen (its IMapScreen refreshes)
    engine::Ref<engine::GameObject> lockImage;
    engine::Ref<engine::Text> cooldownText; // the countdown on the lock

    // The map's controller, or nullptr off the map.
    static DailyRewardController* Instance();

    void CheckRewards();
    // One countdown step. Reads the saved time again first when it changed since the last read (a
    // collection, a progress reset). A clock found behind the last collection by less than a day
    // counts that collection as made now (kept in the saved text, saved with the next save), so the
    // wait shown is never more than 24 hours.
    void UpdateTime();
    void DailyRewardConfirmed();
    void DailyRewardCollect();
    static std::string SecondsToTimeFormat(float seconds);

    // Seconds until the next reward for a collection at `claimed`, seen at `now`: 0 once the two are
    // at least 24 hours apart in either direction, at most 86400 (a clock behind the collection waits
    // one full day, never more).
    static int64_t SecondsLeftAt(engine::DateTime claimed, engine::DateTime now);
    // Whether the saved progress lets today's reward be collected at local time `now`: nothing (or no
    // readable date) collected yet, or the last collection at least 24 hours away.
    static bool IsRewardAvailable(const ::DailyRewardStruct& saved, engine::DateTime now);

    int64_t secondsLeft() const { return m_secondsLeft; }
    const std::string& cooldown() const { return m_cooldown; } // what the countdown shows

protected:
    void Start() override;

private:
    engine::Sequence Countdown();
    void SetDailyExclamation(bool shown);

    engine::DateTime lastRewardClaimedTime;
    bool m_hasClaim = false;   // lastRewardClaimedTime holds a collection
    std::string m_claimText;   // the saved text lastRewardClaimedTime was read from
    int64_t m_secondsLeft = 0;
    std::string m_cooldown;
};

// One calendar day's widget: data only.
class UIDailyRewardWidget : public engine::Behaviour {
public:
    int day = 0; // 0-based
    engine::Ref<engine::GameObject> frame_ac; // today's frame
    engine::Ref<engine::GameObject> frame_in; // the other days' frame
    engine::Color colorTaken{0.6f, 0.6f, 0.6f, 1.0f};
    engine::Color colorCurrent{1.0f, 0.85f, 0.1f, 1.0f};
    engine::Color colorNext{1.0f};
    engine::Ref<engine::Text> dayText;
    engine::Ref<engine::Text> valueText;
    engine::Ref<engine::GameObject> checkMark;
};

class UIDailyReward : public UIBaseWindow {
public:
    struct DailyRewardStruct {
        DailyRewardType rewardType = DailyRewardType::none;
        int rewardValue = 0; // rads
    };
    static constexpr int kDays = 7;
    static constexpr int kFirstDayRads = 100;

    engine::Ref<engine::Component> _uiMapScreen;
    engine::Ref<engine::GameObject> rewardsContainer; // holds the seven day widgets

    void RefreshWidgets();
    // Books today's reward; does nothing (logged) while it is not available, whatever opened the window.
    void OnCollectPressed();
    using UIBaseWindow::Show;
    void Show() override;

    const DailyRewardStruct& currentReward() const { return m_currentReward; }
    static std::array<DailyRewardStruct, kDays> Calendar();

protected:
    void Start() override;

private:
    std::array<DailyRewardStruct, kDays> dailyRewards{};
    DailyRewardStruct m_currentReward;
};
