#pragma once
// A small world for the services tests: a recording ad SDK and analytics service behind
// GameServices, the class-wide values of the services reset, and helpers to build the
// game-manager object with its AdManager and to run frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "core/remote_settings.h"
#include "core/core_types.h"
#include "core/game_manager.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/world.h"
#include "services/ad_manager.h"
#include "services/game_services.h"
#include "services/kelmar_analytics_provider.h"
#include "services/remote_config.h"
#include "services/services_settings.h"
#include "services/services_types.h"
#include "services/show_ad_banner.h"

// Records every call the game makes; adverts are "loaded" as the test says.
class FakeAdSdk final : public engine::IAdSdk {
public:
    std::vector<std::string> calls; // configuration and initialisation, in order
    std::string appKey;             // the key Initialize got (tests only)
    int adTypes = -1;               // -1: never initialised
    bool interstitialLoaded = true;
    bool rewardedLoaded = true;
    int rewardedLoadedAnswers = -1; // "loaded" this many more times, then not; -1: rewardedLoaded alone decides
    bool showSucceeds = true;
    std::vector<int> shows;         // ad types asked to show
    std::vector<std::string> bannerViews;
    int bannerHides = 0;
    engine::IBannerAdListener* bannerListener = nullptr;
    engine::IInterstitialAdListener* interstitialListener = nullptr;
    engine::IRewardedVideoAdListener* rewardedListener = nullptr;

    void SetLogLevel(engine::AdLogLevel level) override { calls.push_back(fmt::format("logLevel {}", static_cast<int>(level))); }
    void SetTesting(bool on) override { calls.push_back(fmt::format("testing {}", on)); }
    void SetBannerListener(engine::IBannerAdListener* l) override { bannerListener = l; calls.push_back("bannerListener"); }
    void SetInterstitialListener(engine::IInterstitialAdListener* l) override {
        interstitialListener = l;
        calls.push_back("interstitialListener");
    }
    void SetRewardedVideoListener(engine::IRewardedVideoAdListener* l) override {
        rewardedListener = l;
        calls.push_back("rewardedListener");
    }
    void SetLocationPermissionCheck(bool on) override { calls.push_back(fmt::format("locationCheck {}", on)); }
    void SetExternalStoragePermissionCheck(bool on) override { calls.push_back(fmt::format("storageCheck {}", on)); }
    void MuteVideosIfCallsMuted(bool on) override { calls.push_back(fmt::format("muteVideos {}", on)); }
    void SetSmartBanners(bool on) override { calls.push_back(fmt::format("smartBanners {}", on)); }
    void SetBannerAnimation(bool on) override { calls.push_back(fmt::format("bannerAnimation {}", on)); }
    void SetTabletBanners(bool on) override { calls.push_back(fmt::format("tabletBanners {}", on)); }
    void SetBannerBackground(bool on) override { calls.push_back(fmt::format("bannerBackground {}", on)); }
    void SetChildDirectedTreatment(bool on) override { calls.push_back(fmt::format("childDirected {}", on)); }
    void Initialize(std::string_view key, int types, bool consent) override {
        appKey = std::string(key);
        adTypes = types;
        calls.push_back(fmt::format("initialize {} {}", types, consent));
    }
    bool IsLoaded(int type) override {
        if (adTypes < 0 || !engine::AdTypesContain(adTypes, type)) return false;
        if (type == engine::AdType::Interstitial) return interstitialLoaded;
        if (rewardedLoadedAnswers == 0) return false;
        if (rewardedLoadedAnswers > 0) --rewardedLoadedAnswers;
        return rewardedLoaded;
    }
    bool Show(int type) override {
        shows.push_back(type);
        return showSucceeds;
    }
    bool Show(int type, std::string_view) override { return Show(type); }
    bool ShowBannerView(int y, int x, std::string_view placement) override {
        bannerViews.push_back(fmt::format("{} {} {}", y, x, placement));
        return true;
    }
    void HideBannerView() override { ++bannerHides; }
    std::string SdkName() const override { return "FakeAds"; }
    std::string SdkVersion() const override { return "2.12.0-Beta"; }
};

// Records every report as one line of text; can be told to fail.
class FakeAnalytics final : public engine::IAnalyticsService {
public:
    std::vector<std::string> events;
    bool failing = false;

    static std::string Params(const engine::AnalyticsParams& params) {
        std::string out;
        for (const auto& p : params) {
            out += out.empty() ? "" : ",";
            out += p.name + "=" + std::visit([](const auto& v) { return fmt::format("{}", v); }, p.value);
        }
        return out;
    }
    void SendCustomEvent(std::string_view name, const engine::AnalyticsParams& params) override {
        if (failing) throw std::runtime_error("analytics down");
        events.push_back(fmt::format("custom {} {{{}}}", name, Params(params)));
    }
    void SendAdStart(bool rewarded, std::string_view network, std::string_view placement) override {
        events.push_back(fmt::format("ad_start {} {} {}", rewarded, network, placement));
    }
    void SendAdComplete(bool rewarded, std::string_view network, std::string_view placement,
                        const engine::AnalyticsParams& params) override {
        events.push_back(fmt::format("ad_complete {} {} [{}] {{{}}}", rewarded, network, placement, Params(params)));
    }
};

// What outlives a world: the configured app key and the cross-thread queue of the analytics provider.
inline void ResetServicesProcessState() {
    SetAdAppKeyOverride("");
    KelmarAnalyticsProvider::mainThreadActions.Clear();
}

class ServicesFixture : public ::testing::Test {
public:
    std::unique_ptr<engine::World> world;
    GameServices* services = nullptr;
    FakeAdSdk* sdk = nullptr;
    FakeAnalytics* analytics = nullptr;

    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        ResetServicesProcessState();
        RegisterCoreTypes();
        RegisterServicesTypes();
        world = std::make_unique<engine::World>();
        AdManager::osDescriptionSource() = [] { return std::string("Android OS 9 / API-28 (PKQ1)"); };
        GameServicesDesc desc;
        desc.adSdk = std::make_unique<FakeAdSdk>();
        desc.analytics = std::make_unique<FakeAnalytics>();
        sdk = static_cast<FakeAdSdk*>(desc.adSdk.get());
        analytics = static_cast<FakeAnalytics*>(desc.analytics.get());
        services = &world->AddSystem<GameServices>(std::move(desc));
    }
    void TearDown() override {
        world.reset();
        ResetServicesProcessState();
    }

    // The game-manager object as a scene load brings it: GameManager, AdManager and the provider.
    engine::GameObject* MakeGameManager(bool withProvider = true) {
        engine::CreationBatch batch(*world);
        engine::GameObject* object = world->CreateGameObject("GameManager");
        object->AddComponent<GameManager>();
        object->AddComponent<AdManager>();
        if (withProvider) object->AddComponent<KelmarAnalyticsProvider>();
        return object;
    }
    AdManager& Ads() { return *AdManager::InstanceOrNull(); }
    bool VideoInProgress() { return GameManager::Instance()->adVideoInProgress; }

    void Frame(int count = 1, double seconds = 0.02) {
        for (int i = 0; i < count; ++i) world->Tick(seconds);
    }
    // Runs frames of 0.02 s until `seconds` of game time have passed.
    void RunFor(double seconds) { Frame(static_cast<int>(seconds / 0.02 + 0.5)); }
    // Start-up: the ad SDK is set up one second after the manager is created.
    void StartAds() {
        MakeGameManager();
        RunFor(1.1);
    }
};
