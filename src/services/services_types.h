#pragma once
// Registers the advertising and services components (AdManager, ShowADBanner,
// KelmarAnalyticsProvider, Retention) and the services settings record with the type registry,
// and installs the ad manager's links into the game core (hide banner, "ad_engine" label).
void RegisterServicesTypes();
