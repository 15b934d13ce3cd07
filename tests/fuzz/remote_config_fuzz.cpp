// The remote configuration document and its "sale_data": a document that is not used changes no
// setting; one that is used gives the same settings when applied again. A refused "sale_data"
// leaves the sale record as it was; an accepted one writes back and reads back the same.
#include <cstdint>
#include <fstream>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/game_setup.h"
#include "core/settings_records.h"
#include "fuzz_support.h"
#include "platform/io/json_io.h"
#include "platform/scene/type_registry.h"
#include "platform/services/local_remote_config.h"
#include "core/remote_settings.h"
#include "platform/scene/world.h"
#include "services/remote_config.h"

namespace {

auto Settings() {
    const RemoteSettings& s = RemoteSettings::Current();
    return std::make_tuple(s.noAds, s.noTimerOnNormal, s.rateUsStars, s.raptorOldFb, s.onlyRewardedFb, s.adSettings);
}

std::string SaleText(const SaleData& sale) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find(std::type_index(typeid(SaleData)));
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    engine::WriteContext context;
    engine::TypeRegistry::WriteFields(*type, &sale, out, context, /*includeDefaults=*/true);
    return engine::DumpJson(out);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::LaunchOptions options;
    options.dataDir = fuzz::ScratchFolder().string();
    ConfigureGame(options);
    // The remote switches live in a world: one for the whole run of the target.
    static engine::World world;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);

    // The text as "sale_data".
    SaleData sale;
    sale.monsterDiscounts.push_back({MonsterId::Kong, 33});
    const std::string before = SaleText(sale);
    if (!RemoteConfig::OverwriteSaleData(std::string(text), sale)) {
        fuzz::Check(SaleText(sale) == before, "a refused sale_data changed the sale record", text);
    } else {
        const std::string written = SaleText(sale);
        SaleData again;
        fuzz::Check(RemoteConfig::OverwriteSaleData(written, again), "a written sale record is refused", written);
        fuzz::Check(SaleText(again) == written, "a sale record does not read back the same", written);
    }

    // The text as the whole document.
    const std::filesystem::path folder = fuzz::ScratchFolder();
    {
        std::ofstream file(folder / engine::LocalRemoteConfig::kDocumentFileName, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::filesystem::remove(folder / engine::LocalRemoteConfig::kCacheFileName);
    engine::LocalRemoteConfig config({.dataFolder = folder});
    config.Fetch({}, {});
    RemoteConfig::ResetToDefaults();
    const auto defaults = Settings();
    RemoteConfig::ApplyRemoteSettings(static_cast<int>(config.LastOrigin().value_or(engine::RemoteConfigOrigin::Default)),
                                      &config);
    const auto applied = Settings();
    if (config.LastOrigin() != engine::RemoteConfigOrigin::Remote)
        fuzz::Check(applied == defaults, "a document that was not used changed a setting", text);
    RemoteConfig::ApplyRemoteSettings(static_cast<int>(engine::RemoteConfigOrigin::Remote), &config);
    fuzz::Check(Settings() == applied, "applying the same document twice gives different settings", text);
    // The cache written from it gives the same settings on the next run.
    if (config.LastOrigin() == engine::RemoteConfigOrigin::Remote) {
        std::filesystem::remove(folder / engine::LocalRemoteConfig::kDocumentFileName);
        engine::LocalRemoteConfig next({.dataFolder = folder});
        next.Fetch({}, {});
        fuzz::Check(next.LastOrigin() == engine::RemoteConfigOrigin::Cached, "the cache of a used document is unusable", text);
        RemoteConfig::ResetToDefaults();
        RemoteConfig::ApplyRemoteSettings(static_cast<int>(engine::RemoteConfigOrigin::Remote), &next);
        fuzz::Check(Settings() == applied, "the cached document gives different settings", text);
    }
    RemoteConfig::ResetToDefaults();
    return 0;
}
