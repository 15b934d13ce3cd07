/*
 * Makes the advertising and services types known to the engine's type registry, in one call that
 * registers the settings record first and the components after it.
 */
#include "services/services_types.h"

#include "platform/scene/reflect.h"
#include "services/ad_manager.h"
#include "services/kelmar_analytics_provider.h"
#include "services/retention.h"
#include "services/show_ad_banner.h"
#include "services/services_settings.h"

void RegisterServicesTypes() {
    RegisterServicesSettingsTypes();
    // Both banner operations and the listed fields are reached by these strings, so renaming a
    // string breaks whatever refers to it.
    engine::RegisterComponent<AdManager>("AdManager")
        .Field("is_ads", &AdManager::is_ads)
        .Field("interstitialOnLevelLost", &AdManager::interstitialOnLevelLost)
        .Field("interstitialOnLevelWon", &AdManager::interstitialOnLevelWon)
        .Field("rewardedVideoTimeout", &AdManager::rewardedVideoTimeout)
        .Operation("ShowBanner", &AdManager::ShowBanner)
        .Operation("HideBanner", &AdManager::HideBanner);
    engine::RegisterComponent<ShowADBanner>("ShowADBanner");
    engine::RegisterComponent<KelmarAnalyticsProvider>("KelmarAnalyticsProvider");
    engine::RegisterComponent<Retention>("Retention");
}
