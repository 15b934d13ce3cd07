#pragma once
// The remote configuration we ship: values come from a JSON document (one object, key to
// value), by default "remote_config.json" in the data folder.
//   - The document is readable and valid: origin Remote, and its values are kept as the cache
//     ("remote_config_cache.json" in the data folder, replaced atomically).
//   - Otherwise, a valid cache exists: origin Cached, with the cached values.
//   - Otherwise: origin Default, no values (every getter gives its fallback).
// Documents larger than `maxDocumentBytes` or nested deeper than 64 levels are rejected.
//
// Completion: with no `completionQueue` the subscribers are called inside Fetch, before it
// returns, on the caller's thread. With a queue they are called from the queue's RunPending
// (the next frame), as a real service would answer later; a completion still queued when the
// service is destroyed is dropped. Main thread only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "platform/services/remote_config_service.h"

namespace engine {

class MainThreadQueue;

struct LocalRemoteConfigSettings {
    std::filesystem::path dataFolder{};
    std::filesystem::path documentPath{}; // empty: dataFolder / "remote_config.json"
    size_t maxDocumentBytes = 1024 * 1024;
    MainThreadQueue* completionQueue = nullptr; // must outlive the service when set
};

class LocalRemoteConfig final : public IRemoteConfigService {
public:
    static constexpr const char* kDocumentFileName = "remote_config.json";
    static constexpr const char* kCacheFileName = "remote_config_cache.json";

    explicit LocalRemoteConfig(LocalRemoteConfigSettings settings);
    ~LocalRemoteConfig() override;
    LocalRemoteConfig(const LocalRemoteConfig&) = delete;
    LocalRemoteConfig& operator=(const LocalRemoteConfig&) = delete;

    SubscriptionId SubscribeFetchCompleted(FetchCompletedHandler handler) override;
    void UnsubscribeFetchCompleted(SubscriptionId id) override;
    void Fetch(const RemoteConfigUserAttributes& userAttributes,
               const RemoteConfigAppAttributes& appAttributes) override;

    RemoteValueKind KindOf(std::string_view key) const override;
    bool GetBool(std::string_view key, bool fallback) const override;
    int32_t GetInt(std::string_view key, int32_t fallback) const override;
    float GetFloat(std::string_view key, float fallback) const override;
    std::string GetString(std::string_view key, std::string_view fallback) const override;
    std::string GetJson(std::string_view key, std::string_view fallback) const override;

    // What the game sent and what it got, for tests and diagnostics.
    int FetchCount() const { return m_fetchCount; }
    const std::optional<RemoteConfigUserAttributes>& LastUserAttributes() const { return m_lastUser; }
    const std::optional<RemoteConfigAppAttributes>& LastAppAttributes() const { return m_lastApp; }
    std::optional<RemoteConfigOrigin> LastOrigin() const { return m_lastOrigin; }
    const std::filesystem::path& DocumentPath() const { return m_documentPath; }
    std::filesystem::path CachePath() const;

private:
    void NotifyFetchCompleted(RemoteConfigOrigin origin);
    const nlohmann::ordered_json* Find(std::string_view key) const;

    LocalRemoteConfigSettings m_settings;
    std::filesystem::path m_documentPath;
    std::unique_ptr<nlohmann::ordered_json> m_values; // always an object
    std::map<SubscriptionId, FetchCompletedHandler> m_handlers;
    SubscriptionId m_nextSubscription = 1;
    int m_fetchCount = 0;
    std::optional<RemoteConfigUserAttributes> m_lastUser;
    std::optional<RemoteConfigAppAttributes> m_lastApp;
    std::optional<RemoteConfigOrigin> m_lastOrigin;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // queued completions check it
};

} // namespace engine
