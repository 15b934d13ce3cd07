/*
 * Records analytics events as JSON, one object per line, in a file in the data folder. Each public
 * call builds its event from a shared header, turns it into text and hands it to AppendLine, the
 * one place that touches the file. AppendLine works under m_mutex, moves a full file aside before
 * writing, and reports trouble to the log, not to the caller.
 */
#include "platform/services/local_analytics.h"

#include <chrono>
#include <ctime>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/io/files.h"
#include "platform/io/json_io.h"
#include "platform/log/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string UtcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto sinceEpoch = duration_cast<milliseconds>(now.time_since_epoch());
    // Rounds down, not towards zero, so the milliseconds stay between 0 and 999 even before 1970.
    // 1500 ms after the epoch gives second 1 and 500 ms, written as 1970-01-01T00:00:01.500Z.
    const std::time_t seconds = static_cast<std::time_t>(floor<std::chrono::seconds>(sinceEpoch).count());
    const auto millis = (sinceEpoch - floor<std::chrono::seconds>(sinceEpoch)).count();
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

// Values keep their JSON type. A repeated name keeps its first position but takes the last value:
// a=1, b=2, a=3 becomes {"a":3,"b":2}.
Json ParamsToJson(const AnalyticsParams& params) {
    Json object = Json::object();
    for (const AnalyticsParam& param : params)
        std::visit([&](const auto& value) { object[param.name] = value; }, param.value);
    return object;
}

// Json keeps insertion order, so lines start with the time and the kind.
Json EventHeader(std::string_view kind) {
    Json event = Json::object();
    event["time"] = UtcTimestamp();
    event["kind"] = kind;
    return event;
}

Json PlacementOrNull(std::string_view placement) {
    return placement.empty() ? Json(nullptr) : Json(placement);
}

} // namespace

LocalAnalytics::LocalAnalytics(fs::path folder) : LocalAnalytics(LocalAnalyticsSettings{.folder = std::move(folder)}) {}

LocalAnalytics::LocalAnalytics(LocalAnalyticsSettings settings) : m_settings(std::move(settings)) {
    if (m_settings.folder.empty()) return;
    std::error_code ec;
    fs::create_directories(m_settings.folder, ec); // a failure shows at the first write
}

fs::path LocalAnalytics::FilePath() const { return m_settings.folder / kFileName; }

void LocalAnalytics::SendCustomEvent(std::string_view name, const AnalyticsParams& params) {
    Json event = EventHeader("custom");
    event["name"] = name;
    event["params"] = ParamsToJson(params);
    AppendLine(DumpJson(event));
}

void LocalAnalytics::SendAdStart(bool rewarded, std::string_view network, std::string_view placement) {
    Json event = EventHeader("ad_start");
    event["rewarded"] = rewarded;
    event["network"] = network;
    event["placement"] = PlacementOrNull(placement);
    AppendLine(DumpJson(event));
}

void LocalAnalytics::SendAdComplete(bool rewarded, std::string_view network, std::string_view placement,
                                    const AnalyticsParams& params) {
    Json event = EventHeader("ad_complete");
    event["rewarded"] = rewarded;
    event["network"] = network;
    event["placement"] = PlacementOrNull(placement);
    event["params"] = ParamsToJson(params);
    AppendLine(DumpJson(event));
}

void LocalAnalytics::AppendLine(const std::string& line) {
    if (line.empty()) return; // DumpJson has logged why
    // Held over the size check, the rename and the write, so that two threads cannot both rotate
    // the file or mix their lines.
    std::lock_guard lock(m_mutex);
    const fs::path path = FilePath();
    std::string failure;
    // No data folder: the events are dropped, never written into the working folder.
    if (m_settings.folder.empty()) {
        if (!m_failureLogged) Log::Error("Analytics: no data folder; events are not recorded");
        m_failureLogged = true;
        return;
    }

    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    // The extra 1 is the newline. With a limit of 100 and 90 bytes on file, a 9-byte line still
    // fits and a 10-byte line rotates. An empty file is not rotated, so a line longer than the
    // limit is still written.
    if (!ec && size > 0 && size + line.size() + 1 > m_settings.maxFileBytes) {
        // Replaces the previously rotated file, so one older file is kept at most.
        fs::rename(path, m_settings.folder / kRotatedFileName, ec);
        // Appending to the full file is better than losing the event.
        if (ec) failure = fmt::format("could not rotate {}: {}", path.string(), ec.message());
    }

    // Never through a link planted at the file's name, never into a FIFO.
    std::string reason;
    if (!AppendToFile(path.string(), line + '\n', &reason))
        failure = fmt::format("could not write {}: {}", path.string(), reason);

    if (failure.empty()) {
        // A repeated failure is logged once; a fully successful append re-arms the message.
        m_failureLogged = false;
    } else if (!m_failureLogged) {
        m_failureLogged = true;
        Log::Error(fmt::format("Analytics: {}", failure));
    }
}

} // namespace engine
