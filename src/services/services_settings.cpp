/*
 * Decides which ad application key and which local ad mode this run uses. Both resolvers try their
 * sources in order of precedence, the command line before the settings asset, and the key also
 * looks at the environment in between. A malformed value is logged and the next source gets its
 * turn, so a typo never blocks a good value further down.
 */
#include "services/services_settings.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/scene/reflect.h"

namespace {
std::mutex g_overrideMutex;
std::optional<std::string> g_appKeyOverride;
} // namespace

const ServicesSettings* LoadServicesSettings() {
    const engine::Asset<ServicesSettings> asset(kServicesSettingsAsset);
    return asset.get();
}

bool IsValidAdAppKey(std::string_view key) {
    // Uppercase digits are refused as well, so a key must already be in lowercase form.
    if (key.size() != 48) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void SetAdAppKeyOverride(std::string key) {
    // The lock lets the override be set on one thread while another resolves the key. An empty key
    // removes the override, so the later sources count again.
    std::lock_guard lock(g_overrideMutex);
    if (key.empty())
        g_appKeyOverride.reset();
    else
        g_appKeyOverride = std::move(key);
}

std::string ResolveAdAppKey() {
    // Only the source is named in these lines, never the key.
    std::optional<std::string> fromCommandLine;
    {
        // Copied under the lock, so checking and logging run after it is released.
        std::lock_guard lock(g_overrideMutex);
        fromCommandLine = g_appKeyOverride;
    }
    if (fromCommandLine) {
        if (IsValidAdAppKey(*fromCommandLine)) return *fromCommandLine;
        engine::Log::Warning("Ad application key from the command line is not 48 lowercase hexadecimal characters; ignored");
    }
    // A variable that is set but empty counts as not set and gives no warning.
    if (const char* env = std::getenv(kAdAppKeyEnvironmentVariable); env && *env) {
        if (IsValidAdAppKey(env)) return env;
        engine::Log::Warning(fmt::format(
            "Ad application key in {} is not 48 lowercase hexadecimal characters; ignored", kAdAppKeyEnvironmentVariable));
    }
    if (const ServicesSettings* settings = LoadServicesSettings()) {
        if (IsValidAdAppKey(settings->appKey)) return settings->appKey;
        if (!settings->appKey.empty())
            engine::Log::Warning("Ad application key in the services settings is not 48 lowercase hexadecimal characters; ignored");
    }
    engine::Log::Error("No ad application key is set; adverts stay off in this run");
    // Callers can tell the missing key by the empty string, which no valid key can equal.
    return {};
}

engine::LocalAdMode ResolveLocalAdMode(std::string_view commandLine) {
    engine::LocalAdMode mode = engine::LocalAdMode::Fill;
    if (!commandLine.empty()) {
        if (engine::ParseLocalAdMode(commandLine, mode)) return mode;
        // At most 40 characters of the unknown text reach the log. With "xyz" here and "nofill" in
        // the settings, this warning is logged and the run then uses "nofill".
        engine::Log::Warning(fmt::format("Unknown ad mode \"{}\" (fill, nofill, fail or skip)", commandLine.substr(0, 40)));
    }
    if (const ServicesSettings* settings = LoadServicesSettings(); settings && !settings->ads.empty()) {
        if (engine::ParseLocalAdMode(settings->ads, mode)) return mode;
        engine::Log::Warning(fmt::format("Unknown ad mode \"{}\" in the services settings", settings->ads.substr(0, 40)));
    }
    // Reached when no source named a known mode; a missing settings asset ends here without a
    // warning.
    return engine::LocalAdMode::Fill;
}

void RegisterServicesSettingsTypes() {
    engine::RegisterRecord<ServicesSettings>("ServicesSettings")
        .Field("appKey", &ServicesSettings::appKey)
        .Field("ads", &ServicesSettings::ads);
}
