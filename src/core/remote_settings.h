#pragma once
// The switches that remote configuration may change, with their built-in defaults, kept per world.
// The game core reads them; the remote configuration (services) writes them when a fetch of this run
// brings fresh values.
#include <string>

#include "platform/scene/world.h"

struct RemoteSettings {
    bool noAds = false;
    bool noTimerOnNormal = true;
    int rateUsStars = 8;
    bool raptorOldFb = false;
    bool onlyRewardedFb = false;
    std::string adSettings = "{}";

    // The current world's values (with no world: the defaults).
    static RemoteSettings& Current() { return engine::CurrentContext<RemoteSettings>(); }
};
