#pragma once
// The analytics service we ship: every event becomes one JSON line appended to
// "analytics.jsonl" in a folder (the persistent data folder). When the file would pass
// `maxFileBytes` it is renamed to "analytics.1.jsonl" (replacing the previous one) and a new
// file is started. A write failure is logged once, until a later write succeeds again; events
// are then dropped, never thrown.
//
// Lines, keys in this order ("time" is UTC with milliseconds):
//   {"time":"2024-05-01T12:00:00.123Z","kind":"custom","name":"level_start","params":{"mode":"normal",...}}
//   {"time":...,"kind":"ad_start","rewarded":true,"network":"LocalAds","placement":"revive"}
//   {"time":...,"kind":"ad_complete","rewarded":true,"network":"LocalAds","placement":null,"params":{...}}
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/services/analytics_service.h"

namespace engine {

struct LocalAnalyticsSettings {
    std::filesystem::path folder{};
    uintmax_t maxFileBytes = 4 * 1024 * 1024;
};

class LocalAnalytics final : public IAnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kRotatedFileName = "analytics.1.jsonl";

    explicit LocalAnalytics(std::filesystem::path folder);
    explicit LocalAnalytics(LocalAnalyticsSettings settings);

    void SendCustomEvent(std::string_view name, const AnalyticsParams& params = {}) override;
    void SendAdStart(bool rewarded, std::string_view network, std::string_view placement) override;
    void SendAdComplete(bool rewarded, std::string_view network, std::string_view placement,
                        const AnalyticsParams& params = {}) override;

    std::filesystem::path FilePath() const;

private:
    void AppendLine(const std::string& line);

    LocalAnalyticsSettings m_settings;
    std::mutex m_mutex; // the file; events may come from more than one thread
    bool m_failureLogged = false;
};

} // namespace engine
