/*
 * Loads a JSON object into memory and answers typed lookups from it. Fetch tries the document
 * first, then the cache, and falls back to an empty object; it swaps the result into m_values
 * before NotifyFetchCompleted tells the subscribers, directly or through the completion queue. The
 * getters read only m_values, so they touch no file and show the result of the latest Fetch.
 * Before the first Fetch they give their fallbacks.
 */
#include "platform/services/local_remote_config.h"

#include <limits>
#include <system_error>
#include <vector>


#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/io/files.h"
#include "platform/io/json_io.h"
#include "platform/log/log.h"
#include "platform/services/main_thread_queue.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

enum class ReadResult { Ok, Missing, Failed };

// A missing file gives Missing quietly; anything else unusable is logged.
ReadResult LoadObject(const fs::path& path, size_t maxBytes, Json& out) {
    std::string text;
    std::string error;
    // The size limit applies to the read as well as to the parse below, so an oversized file is
    // turned down by its size and not by its content.
    const ReadFileStatus status = ReadWholeFile(path.string(), text, maxBytes, &error);
    ReadResult read = status == ReadFileStatus::Ok        ? ReadResult::Ok
                      : status == ReadFileStatus::Missing ? ReadResult::Missing
                                                          : ReadResult::Failed;
    if (read == ReadResult::Ok) {
        Json parsed;
        if (!ParseJson(text, parsed, &error, maxBytes)) {
            read = ReadResult::Failed;
        } else if (!parsed.is_object()) {
            error = "the document is not a JSON object";
            read = ReadResult::Failed;
        } else {
            // This is the one place that writes to out, after both checks have passed, so a
            // Missing or Failed result leaves the caller's value as it was.
            out = std::move(parsed);
        }
    }
    if (read == ReadResult::Failed)
        Log::Warning(fmt::format("Remote config: cannot use {}: {}", path.string(), error));
    return read;
}

} // namespace

// m_values starts as an empty object, so lookups made before any Fetch find no key instead of
// following a null pointer.
LocalRemoteConfig::LocalRemoteConfig(LocalRemoteConfigSettings settings)
    : m_settings(std::move(settings)), m_values(std::make_unique<Json>(Json::object())) {
    // Without a data folder there is no default document and no cache (never the working folder).
    m_documentPath = !m_settings.documentPath.empty() ? m_settings.documentPath
                     : m_settings.dataFolder.empty()  ? fs::path()
                                                      : m_settings.dataFolder / kDocumentFileName;
}

// Defaulted here and not in the header, because unique_ptr needs the complete JSON type to delete
// it and the header has only its forward declaration.
LocalRemoteConfig::~LocalRemoteConfig() = default;

// With an empty dataFolder this is the bare file name, relative to the working folder, so Fetch
// tests for a data folder before it uses the path.
fs::path LocalRemoteConfig::CachePath() const { return m_settings.dataFolder / kCacheFileName; }

IRemoteConfigService::SubscriptionId LocalRemoteConfig::SubscribeFetchCompleted(FetchCompletedHandler handler) {
    // Ids start at 1, so 0 can mean that nothing was subscribed; passing it to
    // UnsubscribeFetchCompleted erases nothing.
    if (!handler) return 0;
    // Ids grow and the map is sorted by id, so handlers are called in the order they subscribed.
    const SubscriptionId id = m_nextSubscription++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void LocalRemoteConfig::UnsubscribeFetchCompleted(SubscriptionId id) { m_handlers.erase(id); }

void LocalRemoteConfig::Fetch(const RemoteConfigUserAttributes& userAttributes,
                              const RemoteConfigAppAttributes& appAttributes) {
    ++m_fetchCount;
    m_lastUser = userAttributes;
    m_lastApp = appAttributes;

    RemoteConfigOrigin origin = RemoteConfigOrigin::Default;
    // The result is built in a local object, so m_values keeps the earlier values until the
    // outcome is settled.
    Json values = Json::object();
    const ReadResult document = m_documentPath.empty() ? ReadResult::Missing
                                                       : LoadObject(m_documentPath, m_settings.maxDocumentBytes, values);
    // True when there is a data folder to hold a cache, not when a cache file was found.
    const bool cached = !m_settings.dataFolder.empty();
    // A document named on the command line that is not there is a mistake worth a line; the
    // default document's absence is the normal case.
    if (document == ReadResult::Missing && !m_settings.documentPath.empty())
        Log::Warning(fmt::format("Remote config: {} not found; using the cache or the defaults", m_documentPath.string()));
    if (document == ReadResult::Ok) {
        origin = RemoteConfigOrigin::Remote;
        // The error_code overload reports a failure without throwing. The code is not examined:
        // the write that follows decides whether a warning is logged.
        std::error_code ec;
        if (cached) fs::create_directories(m_settings.dataFolder, ec);
        // A failed cache write costs only the warning: the origin stays Remote and the values just
        // read are still used.
        if (cached && !WriteFileAtomic(CachePath().string(), DumpJson(values, 2)))
            Log::Warning("Remote config: cannot store the cache");
    } else {
        values = Json::object();
        if (cached && LoadObject(CachePath(), m_settings.maxDocumentBytes, values) == ReadResult::Ok)
            origin = RemoteConfigOrigin::Cached;
        else
            values = Json::object();
    }
    *m_values = std::move(values);
    m_lastOrigin = origin;

    // The values and m_lastOrigin are already in place here, so a handler that calls a getter sees
    // the new data even when it runs inside Fetch.
    if (!m_settings.completionQueue) {
        NotifyFetchCompleted(origin);
        return;
    }
    // A weak copy lets the queued action detect that the service is gone: destroying the service
    // releases m_alive, lock() then gives null and this is not touched. The test holds because
    // destruction and RunPending share the main thread.
    std::weak_ptr<int> alive = m_alive;
    // The origin is captured by value, so a completion reports the origin of its own Fetch even if
    // another Fetch has since changed m_lastOrigin.
    m_settings.completionQueue->Post([this, alive, origin] {
        if (alive.lock()) NotifyFetchCompleted(origin);
    });
}

void LocalRemoteConfig::NotifyFetchCompleted(RemoteConfigOrigin origin) {
    // A handler may subscribe or unsubscribe others: call those still subscribed, by id.
    std::vector<SubscriptionId> ids;
    // With handlers 1, 2 and 3, if handler 1 unsubscribes 2 and adds 4, the snapshot stays 1, 2,
    // 3: 2 is skipped by the lookup below and 4 is first called at the next completion.
    ids.reserve(m_handlers.size());
    for (const auto& entry : m_handlers) ids.push_back(entry.first);
    for (SubscriptionId id : ids) {
        auto it = m_handlers.find(id);
        if (it == m_handlers.end()) continue;
        FetchCompletedHandler handler = it->second; // survives the handler unsubscribing itself
        handler(origin);
    }
}

// The pointer leads into m_values, so it must not be kept across a Fetch, which replaces the
// content.
const Json* LocalRemoteConfig::Find(std::string_view key) const { return FindMember(*m_values, key); }

RemoteValueKind LocalRemoteConfig::KindOf(std::string_view key) const {
    const Json* value = Find(key);
    if (!value) return RemoteValueKind::Missing;
    switch (value->type()) {
    case Json::value_t::null: return RemoteValueKind::Null;
    case Json::value_t::boolean: return RemoteValueKind::Bool;
    // The parser stores 5 as unsigned and -5 as signed, and both count as Integer; 5.0 is a Float.
    // The size is not checked: 3000000000 is an Integer here although GetInt gives its fallback
    // for it.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return RemoteValueKind::Integer;
    case Json::value_t::number_float: return RemoteValueKind::Float;
    case Json::value_t::string: return RemoteValueKind::String;
    case Json::value_t::object: return RemoteValueKind::Object;
    case Json::value_t::array: return RemoteValueKind::Array;
    default: return RemoteValueKind::Null;
    }
}

bool LocalRemoteConfig::GetBool(std::string_view key, bool fallback) const {
    bool value = fallback;
    // The fallback is named again so that the result does not depend on what a failed read leaves
    // in value.
    return ReadBool(*m_values, key, value) ? value : fallback;
}

int32_t LocalRemoteConfig::GetInt(std::string_view key, int32_t fallback) const {
    int32_t value = fallback;
    return ReadInt32(*m_values, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), value)
               ? value
               : fallback;
}

float LocalRemoteConfig::GetFloat(std::string_view key, float fallback) const {
    float value = fallback;
    return ReadFloat(*m_values, key, value) ? value : fallback;
}

std::string LocalRemoteConfig::GetString(std::string_view key, std::string_view fallback) const {
    std::string value;
    return ReadString(*m_values, key, value) ? value : std::string(fallback);
}

std::string LocalRemoteConfig::GetJson(std::string_view key, std::string_view fallback) const {
    const Json* value = Find(key);
    // A null counts as absent here, although KindOf tells the two apart.
    if (!value || value->is_null()) return std::string(fallback);
    // Returned without quotes or escapes, so a document stored as text can be parsed directly;
    // dumping it would wrap it in a second layer of JSON string.
    if (value->is_string()) return value->get<std::string>();
    return DumpJson(*value);
}

} // namespace engine
