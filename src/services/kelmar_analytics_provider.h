#pragma once
// KelmarAnalyticsProvider: the game's analytics provider. It forwards the hub's reports to the
// analytics service of this run (GameServices). It lives on a persistent object; a copy in a later
// scene destroys its own object.
//
// The two end-of-advert reports may come from any thread, so they are queued (ExecuteOnMainThread)
// and sent by MainThreadExecutor, a timed sequence that empties the queue once a second of real
// time. The queue is emptied under its lock and the actions run after the lock is released: an
// action that queues another cannot deadlock, and a posting thread never waits on game code.
#include <functional>
#include <string>

#include "core/class_instance.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/services/main_thread_queue.h"
#include "platform/time/sequence.h"
#include "services/game_analytics.h"

namespace engine {
class IAnalyticsService;
}

class KelmarAnalyticsProvider final : public engine::Behaviour,
                                      public IGameAnalyticsProvider,
                                      public ClassInstance<KelmarAnalyticsProvider> {
public:
    static constexpr const char* kInstanceName = "KelmarAnalyticsProvider";
    static constexpr const char* providerId = "KelmarAnalytics";

    // Process-wide on purpose: other threads post here and cannot know which world is current. Only
    // the live instance's executor (main thread) empties it.
    static inline engine::MainThreadQueue mainThreadActions;

    const engine::WaitSecondsRealtime executorDelay{1.0f};

    void OnRewardedStart(const std::string& placement) override;
    void OnRewardedEnd() override;
    void OnInterstitialStart(const std::string& placement) override;
    void OnInterstitialEnd() override;
    void OnEvent(const std::string& evt, const engine::AnalyticsParams& eventData) override;

    // Any thread.
    static void ExecuteOnMainThread(std::function<void()> action);

    static void SendAdComplete(bool isRewarded);
    static void OnInterstitialEndInternal();
    static void OnRewardedEndInternal();

protected:
    // Creation: duplicate check, then the instance hooks itself into the hub.
    void Awake() override;
    // Enabled: the executor runs (a timed sequence stops when its component is disabled).
    void OnEnable() override;
    // Removal of the instance: unhooks and sends what is still queued.
    void OnDestroy() override;

private:
    engine::Sequence MainThreadExecutor();
    // The service of this run and the name it knows the ad SDK by; nullptr when there is none.
    static engine::IAnalyticsService* Service();
    static std::string AdNetwork();

    bool m_hooked = false;
};
