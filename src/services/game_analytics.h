#pragma once
// The analytics hub: every report of the game goes through GameAnalytics, which fans it out to the
// registered providers in the order they were hooked. Main thread only.
//
// A provider that fails (throws) is logged and skipped for that report; the other providers
// still get it and the caller goes on, as game code never throws.
#include <string>
#include <utility>
#include <vector>

#include "platform/services/analytics_service.h"

class IGameAnalyticsProvider {
public:
    virtual ~IGameAnalyticsProvider() = default;
    virtual void OnRewardedStart(const std::string& placement) = 0;
    virtual void OnRewardedEnd() = 0;
    virtual void OnInterstitialStart(const std::string& placement) = 0;
    virtual void OnInterstitialEnd() = 0;
    // Parameters in the caller's order (enumerators as their names); empty when the event has none.
    virtual void OnEvent(const std::string& evt, const engine::AnalyticsParams& eventData) = 0;
};

class GameAnalytics {
public:
    // False when the id is already hooked (or the provider is null). A provider unhooks itself
    // before it is destroyed.
    static bool HookProvider(const std::string& providerId, IGameAnalyticsProvider* provider);
    static bool UnhookProvider(const std::string& providerId);
    static bool IsHooked(const std::string& providerId);

    static void OnRewardedStart(const std::string& placement);
    static void OnRewardedEnd();
    static void OnInterstitialStart(const std::string& placement);
    static void OnInterstitialEnd();
    static void OnEvent(const std::string& evt, const engine::AnalyticsParams& eventData = {});

private:
    static std::vector<std::pair<std::string, IGameAnalyticsProvider*>>& Providers();
};
