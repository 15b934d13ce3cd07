/*
 * A repeating sequence compares the days since installation with a small table and reports a match
 * through GameAnalytics, with flags in the persistent data stopping repeats.
 */
#include "services/retention.h"

#include <fmt/format.h>

#include "core/persistent_data_manager.h"
#include "services/game_analytics.h"

namespace {
struct RetentionDay {
    int days;
    int rflagOffset;
};
// The offsets index the saved rflag, so renumbering them would make old flags guard other days.
constexpr RetentionDay kRetentionDays[] = {{1, 0}, {7, 1}, {14, 2}, {30, 3}};
} // namespace

void Retention::Start() { StartSequence(CheckDays()); }

engine::Sequence Retention::CheckDays() {
    while (true) {
        if (const PersistentDataManager* data = PersistentDataManager::InstanceOrNull()) {
            const int days = data->DaysSinceInstall();
            // Only an exact match counts: a player away on day 7 who returns on day 8 never sends
            // R7.
            for (const RetentionDay& day : kRetentionDays)
                if (day.days == days) SendRetentionEvent(day.rflagOffset, day.days);
        }
        co_await timerDelay;
    }
}

void Retention::SendRetentionEvent(int rflagOffset, int days) {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || rflagOffset < 0 || rflagOffset >= static_cast<int>(data->rflag.size())) return;
    if (data->rflag[static_cast<size_t>(rflagOffset)]) return;
    data->rflag[static_cast<size_t>(rflagOffset)] = true;
    GameAnalytics::OnEvent(fmt::format("R{}", days));
}
