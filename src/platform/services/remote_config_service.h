#pragma once
// The remote-configuration service as the game sees it: subscribe to "fetch completed", fetch
// with the attributes the game sends, then read typed values by key with a fallback.
// Called on the main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Where the values of the last fetch came from; the numbers are the service's own.
enum class RemoteConfigOrigin : int { Default = 0, Cached = 1, Remote = 2 };

struct RemoteConfigUserAttributes {}; // the game sends no user attributes

struct RemoteConfigAppAttributes {
    int32_t level = 0;
    int32_t stars = 0;
    int32_t daysSinceInstall = 0;
};

// What a key holds, so a caller can tell a wrong type from a missing key before it falls back.
enum class RemoteValueKind { Missing, Null, Bool, Integer, Float, String, Object, Array };

class IRemoteConfigService {
public:
    using FetchCompletedHandler = std::function<void(RemoteConfigOrigin)>;
    using SubscriptionId = uint64_t; // never 0

    virtual ~IRemoteConfigService() = default;

    virtual SubscriptionId SubscribeFetchCompleted(FetchCompletedHandler handler) = 0;
    virtual void UnsubscribeFetchCompleted(SubscriptionId id) = 0;
    virtual void Fetch(const RemoteConfigUserAttributes& userAttributes,
                       const RemoteConfigAppAttributes& appAttributes) = 0;

    // Values of the last completed fetch. Each getter gives `fallback` when the key is missing
    // or holds another type; GetInt also when the number is not a whole number in int32 range,
    // GetFloat when it is not finite in float range.
    virtual RemoteValueKind KindOf(std::string_view key) const = 0;
    virtual bool GetBool(std::string_view key, bool fallback) const = 0;
    virtual int32_t GetInt(std::string_view key, int32_t fallback) const = 0;
    virtual float GetFloat(std::string_view key, float fallback) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback) const = 0;
    // JSON text: a string value as it is (documents are often stored as text), any other
    // value serialised. Missing or null: `fallback`.
    virtual std::string GetJson(std::string_view key, std::string_view fallback) const = 0;
};

} // namespace engine
