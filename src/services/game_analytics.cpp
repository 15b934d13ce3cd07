/*
 * Passes each analytics report to every hooked provider, in the order they were hooked. Reports
 * come from direct calls and from the core's report event, which the hub subscribes to when its
 * provider list is first used. All calls go through ForEachProvider, which keeps one provider's
 * failure or removal from disturbing the others.
 */
#include "services/game_analytics.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "core/core_events.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

using ProviderList = std::vector<std::pair<std::string, IGameAnalyticsProvider*>>;

namespace {
// The hub of one world: its providers, and the core's level reports, which it forwards.
struct Hub {
    // The pointers are not owned: a provider has to be unhooked before it is destroyed.
    ProviderList providers;
    engine::Connection coreReports;
};
} // namespace

// The connection test makes the subscription happen once, on first use. Core reports raised before
// that first use are not forwarded.
ProviderList& GameAnalytics::Providers() {
    Hub& hub = engine::CurrentContext<Hub>();
    if (!hub.coreReports.connected()) {
        hub.coreReports = CoreEvents::Current().onReport.Subscribe(
            [](const std::string& evt, const engine::AnalyticsParams& eventData) { OnEvent(evt, eventData); });
    }
    return hub.providers;
}

// A null provider or an id already in use is refused, and the earlier provider stays.
bool GameAnalytics::HookProvider(const std::string& providerId, IGameAnalyticsProvider* provider) {
    if (!provider || IsHooked(providerId)) return false;
    Providers().emplace_back(providerId, provider);
    return true;
}

bool GameAnalytics::UnhookProvider(const std::string& providerId) {
    return std::erase_if(Providers(), [&](const auto& p) { return p.first == providerId; }) > 0;
}

bool GameAnalytics::IsHooked(const std::string& providerId) {
    const ProviderList& providers = Providers();
    return std::any_of(providers.begin(), providers.end(), [&](const auto& p) { return p.first == providerId; });
}

namespace {
// Walks a copy: a provider may unhook itself (or another) while a report is fanned out; one that
// was unhooked meanwhile is not called any more.
template <class F> void ForEachProvider(const ProviderList& live, const char* report, F&& call) {
    const ProviderList snapshot = live;
    for (const auto& entry : snapshot) {
        // Compares id and pointer together, so a provider replaced under the same id during the
        // report is skipped. One hooked during the report is not in the copy and first hears the
        // next one.
        if (std::find(live.begin(), live.end(), entry) == live.end()) continue;
        // Caught per provider, so when the first of three throws, the other two still get the
        // report and the caller sees no exception.
        try {
            call(*entry.second);
        } catch (const std::exception& e) {
            engine::Log::Error(fmt::format("Analytics provider {} failed in {}: {}", entry.first, report, e.what()));
        } catch (...) {
            engine::Log::Error(fmt::format("Analytics provider {} failed in {}", entry.first, report));
        }
    }
}
} // namespace

void GameAnalytics::OnRewardedStart(const std::string& placement) {
    ForEachProvider(Providers(), "OnRewardedStart", [&](IGameAnalyticsProvider& p) { p.OnRewardedStart(placement); });
}
void GameAnalytics::OnRewardedEnd() {
    ForEachProvider(Providers(), "OnRewardedEnd", [](IGameAnalyticsProvider& p) { p.OnRewardedEnd(); });
}
void GameAnalytics::OnInterstitialStart(const std::string& placement) {
    ForEachProvider(Providers(), "OnInterstitialStart", [&](IGameAnalyticsProvider& p) { p.OnInterstitialStart(placement); });
}
void GameAnalytics::OnInterstitialEnd() {
    ForEachProvider(Providers(), "OnInterstitialEnd", [](IGameAnalyticsProvider& p) { p.OnInterstitialEnd(); });
}
// Also the target of the core's report subscription, so core events and direct calls reach
// providers the same way.
void GameAnalytics::OnEvent(const std::string& evt, const engine::AnalyticsParams& eventData) {
    ForEachProvider(Providers(), "OnEvent", [&](IGameAnalyticsProvider& p) { p.OnEvent(evt, eventData); });
}
