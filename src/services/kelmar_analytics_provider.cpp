/*
 * Passes the hub's reports on to the analytics service of the current world, looked up anew for
 * each report. Starts and custom events go out at once on the calling thread; ends are posted to a
 * static queue that the live instance's sequence drains. Only the object that claimed the instance
 * hooks, drains and unhooks, so a duplicate leaves the shared state alone.
 */
#include "services/kelmar_analytics_provider.h"

#include <exception>

#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "services/game_services.h"
#include "core/remote_settings.h"

engine::IAnalyticsService* KelmarAnalyticsProvider::Service() {
    GameServices* services = GameServices::Find();
    engine::IAnalyticsService* service = services ? services->analytics() : nullptr;
    struct MissingLogged {
        bool logged = false;
    };
    // Each report comes through here, so the flag keeps a run without analytics from logging the
    // same warning every time.
    bool& missingLogged = engine::CurrentContext<MissingLogged>().logged;
    if (!service && !missingLogged) {
        missingLogged = true;
        engine::Log::Warning("No analytics service in this run; analytics reports are dropped");
    }
    return service;
}

std::string KelmarAnalyticsProvider::AdNetwork() {
    GameServices* services = GameServices::Find();
    engine::IAdSdk* sdk = services ? services->adSdk() : nullptr;
    // Without an ad SDK the name is empty and the advert report is still sent.
    return sdk ? sdk->SdkName() : std::string();
}

void KelmarAnalyticsProvider::Awake() {
    if (!ClaimInstance()) return;
    engine::DontDestroyOnLoad(gameObject());
    m_hooked = GameAnalytics::HookProvider(providerId, this);
    // A refused hook leaves m_hooked false but the instance stays alive: its executor still drains
    // the queue, and OnDestroy will not unhook the id that someone else registered.
    if (!m_hooked) {
        engine::Log::Warning(fmt::format("{} provider already hooked, shouldn't have happended!", providerId));
        if (engine::IAnalyticsService* service = Service()) {
            // This call does not pass through the hub, which would catch a provider's exception,
            // so it is caught here to keep Awake from throwing.
            try {
                service->SendCustomEvent("x_bug_kelmar_analytics_already_hooked");
            } catch (const std::exception& e) {
                engine::Log::Error(fmt::format("Analytics service failed: {}", e.what()));
            } catch (...) {
                engine::Log::Error("Analytics service failed");
            }
        }
    }
}

void KelmarAnalyticsProvider::OnEnable() {
    if (IsInstance()) StartSequence(MainThreadExecutor());
}

void KelmarAnalyticsProvider::OnDestroy() {
    // A duplicate stops here; otherwise its removal would unhook the live instance, which uses the
    // same providerId.
    if (!IsInstance()) return;
    if (m_hooked) GameAnalytics::UnhookProvider(providerId);
    // The services outlive the objects of their world: what is queued still goes out.
    mainThreadActions.RunPending();
}

engine::Sequence KelmarAnalyticsProvider::MainThreadExecutor() {
    while (true) {
        // Drains before it waits, so actions queued while no executor was running go out as soon
        // as the sequence runs again.
        mainThreadActions.RunPending();
        co_await executorDelay;
    }
}

void KelmarAnalyticsProvider::ExecuteOnMainThread(std::function<void()> action) {
    mainThreadActions.Post(std::move(action));
}

void KelmarAnalyticsProvider::OnEvent(const std::string& evt, const engine::AnalyticsParams& eventData) {
    if (engine::IAnalyticsService* service = Service()) service->SendCustomEvent(evt, eventData);
}

void KelmarAnalyticsProvider::OnInterstitialStart(const std::string& placement) {
    if (engine::IAnalyticsService* service = Service()) service->SendAdStart(false, AdNetwork(), placement);
}

void KelmarAnalyticsProvider::OnRewardedStart(const std::string& placement) {
    if (engine::IAnalyticsService* service = Service()) service->SendAdStart(true, AdNetwork(), placement);
}

// The posted function is static and captures no object, so the action stays valid even if this
// component is gone when it runs.
void KelmarAnalyticsProvider::OnInterstitialEnd() { ExecuteOnMainThread(&KelmarAnalyticsProvider::OnInterstitialEndInternal); }

void KelmarAnalyticsProvider::OnRewardedEnd() { ExecuteOnMainThread(&KelmarAnalyticsProvider::OnRewardedEndInternal); }

void KelmarAnalyticsProvider::OnInterstitialEndInternal() { SendAdComplete(false); }

void KelmarAnalyticsProvider::OnRewardedEndInternal() { SendAdComplete(true); }

void KelmarAnalyticsProvider::SendAdComplete(bool isRewarded) {
    engine::IAnalyticsService* service = Service();
    if (!service) return;
    // Service, network name and these switches are read when the queue runs, not when the advert
    // ended, so a remote configuration applied in between shows up in the report.
    const engine::AnalyticsParams params{
        {"raptor_old_fb", RemoteSettings::Current().raptorOldFb},
        {"only_rewarded_fb", RemoteSettings::Current().onlyRewardedFb},
        {"no_ads", RemoteSettings::Current().noAds},
    };
    service->SendAdComplete(isRewarded, AdNetwork(), {}, params);
}
