#pragma once
// GameServices: the outside services of this run (ad SDK, analytics, remote configuration, store
// link) as one world system, plus the queue through which their notifications reach the main
// thread. The game's service components find it through the current world:
//
//   World world;
//   world.AddSystem<GameServices>(MakeLocalServices(options));   // before the first scene loads
//
// The system owns the services. Objects are destroyed before systems when a world ends, so a
// component may still talk to a service from its OnDisable / OnDestroy.
//
// Frame: FrameBegin runs every action posted to mainThreadQueue() since the last frame, so a
// notification from a service's own thread is handled at the start of the next frame, before any
// update, and never on the thread that sent it.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/scene/event.h"
#include "platform/scene/world.h"
#include "platform/services/ad_sdk.h"
#include "platform/services/analytics_service.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/remote_config_service.h"
#include "platform/services/url_opener.h"
#include "services/remote_config.h"

namespace engine {
class LocalAdNetwork;
}

struct GameServicesDesc {
    std::unique_ptr<engine::IAdSdk> adSdk;
    std::unique_ptr<engine::IAnalyticsService> analytics;
    std::unique_ptr<engine::IRemoteConfigService> remoteConfig;
    std::unique_ptr<engine::IUrlOpener> urlOpener;
};

class GameServices final : public engine::WorldSystem {
public:
    explicit GameServices(GameServicesDesc desc = {});
    ~GameServices() override;
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // The current world's services, or nullptr (no world, or a world without them).
    static GameServices* Find();

    // Each may be null: that service is not there and its callers fall back.
    engine::IAdSdk* adSdk() const { return m_adSdk.get(); }
    engine::IAnalyticsService* analytics() const { return m_analytics.get(); }
    engine::IRemoteConfigService* remoteConfig() const { return m_remoteConfig.get(); }
    engine::IUrlOpener* urlOpener() const { return m_urlOpener.get(); }

    // Replace a service (before the game's components start using it).
    void SetAdSdk(std::unique_ptr<engine::IAdSdk> sdk) {
        m_adClock = nullptr; // it drove the network being replaced
        m_adSdk = std::move(sdk);
    }
    void SetAnalytics(std::unique_ptr<engine::IAnalyticsService> analytics) { m_analytics = std::move(analytics); }
    void SetRemoteConfig(std::unique_ptr<engine::IRemoteConfigService> config) { m_remoteConfig = std::move(config); }
    void SetUrlOpener(std::unique_ptr<engine::IUrlOpener> opener) { m_urlOpener = std::move(opener); }

    // The game's side of the remote configuration in this run (fetched when the saved state asks).
    RemoteConfig& gameRemoteConfig() { return m_gameRemoteConfig; }

    // Any thread may post; the actions run on the main thread in FrameBegin.
    engine::MainThreadQueue& mainThreadQueue() { return m_queue; }

    // A local ad network on a simulated clock whose time this system moves on with the world's
    // real (unscaled) time at the start of each frame, before the queue runs; nullptr: none.
    void DriveAdClock(engine::LocalAdNetwork* network) { m_adClock = network; }

    void FrameBegin(engine::World& world) override;

private:
    // Declared first: destroyed last, after every service that might post to it.
    engine::MainThreadQueue m_queue;
    std::unique_ptr<engine::IAdSdk> m_adSdk;
    std::unique_ptr<engine::IAnalyticsService> m_analytics;
    std::unique_ptr<engine::IRemoteConfigService> m_remoteConfig;
    std::unique_ptr<engine::IUrlOpener> m_urlOpener;
    RemoteConfig m_gameRemoteConfig;
    engine::Connection m_remoteConfigRequests;
    engine::LocalAdNetwork* m_adClock = nullptr; // owned by m_adSdk
    int64_t m_adClockNanoseconds = 0;            // the world's real time the ad clock was last moved to
};

// What the program knows when it builds the local services.
struct LocalServicesOptions {
    std::filesystem::path dataFolder;       // analytics.jsonl and the remote-config files go here
    std::string ads;                        // "fill|nofill|fail|skip"; empty: the services setting
    std::filesystem::path remoteConfigPath; // empty: "remote_config.json" in the data folder
    bool headless = true;                   // a played advert closes itself (no close button to press)
    // The ad network runs on the world's simulated real time (no thread): runs with the same seed
    // see the same adverts at the same frames.
    bool simulatedAdClock = false;
};

// Adds a GameServices system with the services we ship to `world`: the local ad network, local
// analytics, local remote configuration (answering on the next frame through the main-thread
// queue, as a real service would) and the local URL opener.
GameServices& InstallLocalServices(engine::World& world, const LocalServicesOptions& options);
