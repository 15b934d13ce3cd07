#include "services/remote_config.h"

#include <memory>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/remote_settings.h"
#include "core/settings_records.h"
#include "platform/io/json_io.h"
#include "platform/log/log.h"
#include "platform/scene/type_registry.h"
#include "services/game_services.h"

namespace {

using engine::RemoteValueKind;

void WrongType(std::string_view key, std::string_view expected) {
    engine::Log::Warning(fmt::format("RemoteConfig: \"{}\" is not {}; using the default", key, expected));
}

bool ReadBoolSetting(const engine::IRemoteConfigService& source, std::string_view key, bool fallback) {
    const RemoteValueKind kind = source.KindOf(key);
    if (kind == RemoteValueKind::Missing || kind == RemoteValueKind::Null) return fallback;
    if (kind != RemoteValueKind::Bool) {
        WrongType(key, "a bool");
        return fallback;
    }
    return source.GetBool(key, fallback);
}

int ReadIntSetting(const engine::IRemoteConfigService& source, std::string_view key, int fallback, int minValue,
                   int maxValue) {
    const RemoteValueKind kind = source.KindOf(key);
    if (kind == RemoteValueKind::Missing || kind == RemoteValueKind::Null) return fallback;
    if (kind != RemoteValueKind::Integer && kind != RemoteValueKind::Float) {
        WrongType(key, "a number");
        return fallback;
    }
    // Read from the JSON text so that a value the service would silently replace is seen and logged.
    nlohmann::ordered_json value;
    int32_t number = 0;
    if (!engine::ParseJson(source.GetJson(key, ""), value) || !engine::AsInt32(value, minValue, maxValue, number)) {
        engine::Log::Warning(fmt::format("RemoteConfig: \"{}\" is not a whole number from {} to {}; using the default",
                                         key, minValue, maxValue));
        return fallback;
    }
    return number;
}

// Characters as the text holds them (UTF-8 sequences count once).
size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

bool HasField(const engine::TypeInfo& type, const std::string& key) {
    bool found = false;
    type.ForEachField([&](const engine::FieldInfo& field) { found = found || field.name() == key; });
    return found;
}

// Removes the keys of `object` that `type` has no field for, each logged: a newer server may send
// more than this build knows, and that must not throw away the fields it does know.
void DropUnknownKeys(const engine::TypeInfo& type, nlohmann::ordered_json& object, std::string_view where) {
    for (auto it = object.begin(); it != object.end();) {
        if (HasField(type, it.key())) {
            ++it;
            continue;
        }
        engine::Log::Warning(fmt::format("RemoteConfig: unknown key \"{}\" in {} ignored", it.key(), where));
        it = object.erase(it);
    }
}

void ApplySaleData(const std::string& document) {
    GameManager* gameManager = GameManager::Instance();
    SaleData* record = gameManager ? gameManager->saleData.get() : nullptr;
    if (!record) {
        engine::Log::Warning("RemoteConfig: no sale data record to update");
        return;
    }
    if (!RemoteConfig::OverwriteSaleData(document, *record)) engine::Log::Warning("Bad sale data");
}

} // namespace

void RemoteConfig::Init(const engine::RemoteConfigUserAttributes& userAttrs,
                        const engine::RemoteConfigAppAttributes& appAttrs) {
    m_userAttributes = userAttrs;
    m_appAttributes = appAttrs;
    m_initialized = true;
    GameServices* services = GameServices::Find();
    engine::IRemoteConfigService* source = services ? services->remoteConfig() : nullptr;
    if (!source) {
        ApplyRemoteSettings(static_cast<int>(engine::RemoteConfigOrigin::Default), nullptr);
        return;
    }
    // One completion per fetch: the handler unsubscribes itself, so a second Init does not apply
    // every later answer twice. The service owns the handler, so it is alive whenever it runs.
    auto subscription = std::make_shared<engine::IRemoteConfigService::SubscriptionId>(0);
    *subscription = source->SubscribeFetchCompleted([source, subscription](engine::RemoteConfigOrigin origin) {
        engine::IRemoteConfigService* answered = source; // the captures may go with the unsubscribe
        answered->UnsubscribeFetchCompleted(*subscription);
        ApplyRemoteSettings(static_cast<int>(origin), answered);
    });
    source->Fetch(m_userAttributes, m_appAttributes);
}

void RemoteConfig::ApplyRemoteSettings(int configResponse, const engine::IRemoteConfigService* source) {
    switch (configResponse) {
    case static_cast<int>(engine::RemoteConfigOrigin::Remote): {
        engine::Log::Info("RemoteConfig: New settings loaded this session; update values accordingly.");
        if (!source) return;
        RemoteSettings& settings = RemoteSettings::Current();
        settings.noAds = ReadBoolSetting(*source, "no_ads", false);
        settings.noTimerOnNormal = ReadBoolSetting(*source, "no_timer_on_normal", true);
        settings.rateUsStars = ReadIntSetting(*source, "rate_us_stars", 8, kRateUsStarsMin, kRateUsStarsMax);
        settings.raptorOldFb = ReadBoolSetting(*source, "raptor_old_fb", false);
        settings.onlyRewardedFb = ReadBoolSetting(*source, "only_rewarded_fb", false);
        settings.adSettings = source->GetJson("ad_settings", "{}");
        ApplySaleData(source->GetJson("sale_data", "{}"));
        return;
    }
    case static_cast<int>(engine::RemoteConfigOrigin::Cached):
        engine::Log::Info("RemoteConfig: No settings loaded this session; using cached values from a previous session.");
        return;
    case static_cast<int>(engine::RemoteConfigOrigin::Default):
        engine::Log::Info("RemoteConfig: No settings loaded this session; using default values.");
        return;
    default:
        return;
    }
}

bool RemoteConfig::OverwriteSaleData(const std::string& document, SaleData& saleData) {
    if (CharacterCount(document) > kSaleDataMaxLength) return false;
    nlohmann::ordered_json parsed;
    // Four bytes per character at most; the character count above is the limit that binds.
    if (!engine::ParseJson(document, parsed, nullptr, 4 * kSaleDataMaxLength) || !parsed.is_object()) return false;
    const engine::TypeInfo* type = engine::TypeRegistry::Find(std::type_index(typeid(SaleData)));
    if (!type) {
        engine::Log::Error("RemoteConfig: the sale data record type is not registered");
        return false;
    }
    DropUnknownKeys(*type, parsed, "sale_data");
    if (auto discounts = parsed.find("monsterDiscounts"); discounts != parsed.end() && discounts->is_array()) {
        if (const engine::TypeInfo* entry = engine::TypeRegistry::Find(std::type_index(typeid(MonsterSaleDataEntity))))
            for (nlohmann::ordered_json& item : *discounts)
                if (item.is_object()) DropUnknownKeys(*entry, item, "sale_data monsterDiscounts");
    }
    // Parsed into a copy: a document with one bad value leaves the whole record as it was.
    SaleData copy = saleData;
    engine::ReadContext context;
    context.file = "remote sale_data";
    engine::TypeRegistry::ReadFields(*type, &copy, parsed, context);
    if (context.errors > 0) return false;
    saleData = std::move(copy);
    return true;
}

void RemoteConfig::ResetToDefaults() { RemoteSettings::Current() = RemoteSettings{}; }
