#pragma once
// The game's settings for its outside services, from the settings asset "services"
// (assets/settings/services.json), which ships the game's ad network application key.
//
// The application key is an account secret: it is read from the first of these that holds a
// valid key, and it is never written to the log, not even when it is refused.
//   1. the command line (the program's --ad-app-key, through SetAdAppKeyOverride);
//   2. the environment variable STOMPVILLE_AD_APP_KEY;
//   3. the settings asset's "appKey".
// A valid key is 48 lowercase hexadecimal characters.
#include <string>
#include <string_view>

#include "platform/services/local_ad_network.h"

struct ServicesSettings {
    std::string appKey;       // the ad network's application key for this game
    std::string ads = "fill"; // how the local ad network answers: fill, nofill, fail or skip
};

inline constexpr const char* kServicesSettingsAsset = "services";
inline constexpr const char* kAdAppKeyEnvironmentVariable = "STOMPVILLE_AD_APP_KEY";

// The settings asset, or nullptr when it is missing or broken (logged by the asset loader).
const ServicesSettings* LoadServicesSettings();

bool IsValidAdAppKey(std::string_view key);

// The command-line key; an empty text removes the override.
void SetAdAppKeyOverride(std::string key);

// The key of this run (see the file comment); "" when no source holds a valid one (logged).
std::string ResolveAdAppKey();

// The local ad network's behaviour: `commandLine` when it names a mode, else the setting's, else
// fill. A text that names no mode is logged and skipped.
engine::LocalAdMode ResolveLocalAdMode(std::string_view commandLine);

void RegisterServicesSettingsTypes();
