#pragma once
// Remote configuration as the game reads it: a few switches with built-in defaults, readable from
// anywhere at any time. One instance is made by the saved state, which starts the fetch once per run
// with the player's level count, stars and days since install.
#include <string>

#include "platform/services/remote_config_service.h"

class RemoteConfig {
public:
    static inline bool noAds = false;
    static inline bool noTimerOnNormal = true;
    static inline int rateUsStars = 8;
    static inline bool raptorOldFb = false;
    static inline bool onlyRewardedFb = false;
    static inline std::string adSettings = "{}";

    // The service fetched from; installed by the program at start-up. None: the defaults stay.
    static inline engine::IRemoteConfigService* service = nullptr;

    // Asks the service for the configuration with these attributes.
    void Init(const engine::RemoteConfigUserAttributes& userAttrs, const engine::RemoteConfigAppAttributes& appAttrs);

    bool initialized() const { return m_initialized; }
    const engine::RemoteConfigAppAttributes& appAttributes() const { return m_appAttributes; }

private:
    bool m_initialized = false;
    engine::RemoteConfigUserAttributes m_userAttributes;
    engine::RemoteConfigAppAttributes m_appAttributes;
};
