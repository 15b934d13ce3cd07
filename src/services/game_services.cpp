/*
 * Ties the run's outside services to one world system and brings their notifications onto the main
 * thread. InstallLocalServices builds the local services and hands them to the GameServices it
 * adds. From then on FrameBegin moves the simulated ad clock, if there is one, and drains the
 * queue; the destructor takes the services down before it clears that queue.
 */
#include "services/game_services.h"

#include "core/core_events.h"
#include "platform/scene/world.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/local_analytics.h"
#include "platform/services/local_remote_config.h"
#include "services/services_settings.h"

GameServices::GameServices(GameServicesDesc desc)
    : m_adSdk(std::move(desc.adSdk)),
      m_analytics(std::move(desc.analytics)),
      m_remoteConfig(std::move(desc.remoteConfig)),
      m_urlOpener(std::move(desc.urlOpener)) {
    m_remoteConfigRequests = CoreEvents::Current().onRemoteConfigRequested.Subscribe(
        [this](const engine::RemoteConfigUserAttributes& user, const engine::RemoteConfigAppAttributes& app) {
            m_gameRemoteConfig.Init(user, app);
        });
}

GameServices::~GameServices() {
    // The ad network joins its thread here; nothing it still wanted to post is run afterwards.
    m_urlOpener.reset();
    m_remoteConfig.reset();
    m_analytics.reset();
    m_adSdk.reset();
    m_queue.Clear();
}

void GameServices::FrameBegin(engine::World& world) {
    if (m_adClock) {
        // Ticks (1/705,600,000 s) to nanoseconds: 10^9 / 705,600,000 = 625 / 441. From the running
        // total, so the rounding never adds up.
        const int64_t now = world.time().realTicks * 625 / 441;
        // Two frames of 11,760,000 ticks give totals of 16,666,666 and 33,333,333 ns, so the steps
        // are 16,666,666 and 16,666,667: what one division cuts off comes back in a later step.
        m_adClock->AdvanceClock(std::chrono::nanoseconds(now - m_adClockNanoseconds));
        m_adClockNanoseconds = now;
    }
    m_queue.RunPending();
}

GameServices* GameServices::Find() {
    engine::World* world = engine::World::Current();
    return world ? world->GetSystem<GameServices>() : nullptr;
}

GameServices& InstallLocalServices(engine::World& world, const LocalServicesOptions& options) {
    GameServices& services = world.AddSystem<GameServices>();

    engine::LocalAdNetworkSettings ads;
    ads.mode = ResolveLocalAdMode(options.ads);
    ads.closeWhenPlayed = options.headless;
    ads.simulatedClock = options.simulatedAdClock;
    auto network = std::make_unique<engine::LocalAdNetwork>(ads);
    engine::LocalAdNetwork* driven = options.simulatedAdClock ? network.get() : nullptr;
    services.SetAdSdk(std::move(network));
    // Must follow SetAdSdk, which clears the driven clock. The raw pointer was taken before the
    // move emptied `network`.
    services.DriveAdClock(driven);

    services.SetAnalytics(std::make_unique<engine::LocalAnalytics>(options.dataFolder));

    engine::LocalRemoteConfigSettings config;
    config.dataFolder = options.dataFolder;
    config.documentPath = options.remoteConfigPath;
    // The queue is a member of the system that will own this service, so the pointer stays good
    // for the service's whole life.
    config.completionQueue = &services.mainThreadQueue();
    services.SetRemoteConfig(std::make_unique<engine::LocalRemoteConfig>(config));

    services.SetUrlOpener(std::make_unique<engine::LocalUrlOpener>(engine::LocalUrlOpenerSettings{
        .launchSystemOpener = !options.headless}));
    return services;
}
