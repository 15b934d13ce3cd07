#pragma once
// Records the custom events sent through the current world's analytics hub while it lives (Hook()
// again after a new world is made).
#include <string>
#include <vector>

#include "services/game_analytics.h"

class AnalyticsRecorder final : public IGameAnalyticsProvider {
public:
    struct Event {
        std::string name;
        engine::AnalyticsParams params;
    };
    AnalyticsRecorder() { Hook(); }
    void Hook() { GameAnalytics::HookProvider("TestRecorder", this); }
    ~AnalyticsRecorder() override { GameAnalytics::UnhookProvider("TestRecorder"); }
    void OnRewardedStart(const std::string&) override {}
    void OnRewardedEnd() override {}
    void OnInterstitialStart(const std::string&) override {}
    void OnInterstitialEnd() override {}
    void OnEvent(const std::string& evt, const engine::AnalyticsParams& eventData) override {
        events.push_back({evt, eventData});
    }
    std::vector<Event> events;
};
