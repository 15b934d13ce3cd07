#pragma once
// Remote configuration as the game reads it: a few switches and two JSON documents with built-in
// defaults (RemoteSettings, kept per world and readable from anywhere at any time). The run's
// GameServices owns one RemoteConfig and starts its fetch when the saved state asks for it at its
// creation (CoreEvents::onRemoteConfigRequested), with the player's level count, stars and days since
// install.
//
// The values change only when a fetch of this run completes with fresh (remote) values; cached
// and default answers are logged and change nothing. A remote value of the wrong type or out of
// range keeps its default (logged). "sale_data" overwrites the game manager's sale record only
// when every value in the document is valid and it is at most kSaleDataMaxLength characters long;
// keys the record does not know are logged and ignored.
// Main thread only (the service delivers its completion there).
#include <cstddef>
#include <string>

#include "platform/services/remote_config_service.h"

struct SaleData;

class RemoteConfig {
public:
    static constexpr size_t kSaleDataMaxLength = 100000;
    // The range a remote "rate_us_stars" must lie in (stars per rating prompt).
    static constexpr int kRateUsStarsMin = 0;
    static constexpr int kRateUsStarsMax = 1000000;

    // Subscribes ApplyRemoteSettings to the current world's service's completion, then fetches with
    // these attributes. Without a service the defaults stay (logged as the default origin).
    void Init(const engine::RemoteConfigUserAttributes& userAttrs, const engine::RemoteConfigAppAttributes& appAttrs);

    // The service's completion; configResponse is its origin: default 0, cached 1, remote 2. The
    // remote values are read from `source` (none: the defaults are read).
    static void ApplyRemoteSettings(int configResponse, const engine::IRemoteConfigService* source);

    // Overwrites `saleData` from a "sale_data" document; false (and the record untouched) when the
    // document is too long, not valid JSON, not an object, or holds a bad value. Unknown keys (of the
    // record or of a discount entry) are logged and skipped.
    static bool OverwriteSaleData(const std::string& document, SaleData& saleData);

    // The built-in defaults again.
    static void ResetToDefaults();

    bool initialized() const { return m_initialized; }
    const engine::RemoteConfigAppAttributes& appAttributes() const { return m_appAttributes; }

private:
    bool m_initialized = false;
    engine::RemoteConfigUserAttributes m_userAttributes;
    engine::RemoteConfigAppAttributes m_appAttributes;
};
