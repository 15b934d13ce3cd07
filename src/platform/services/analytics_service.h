#pragma once
// The analytics service as the game sees it: custom events with named parameters, and the
// standard advert-start and advert-complete events. Implementations are called on the main
// thread. Ours never throw; a provider on the game side still guards its calls, since a
// service behind this interface may.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// Enumerators are passed by the caller as their names (a string).
using AnalyticsValue = std::variant<int64_t, double, std::string, bool>;

struct AnalyticsParam {
    std::string name;
    AnalyticsValue value;
};

// Kept in the order the caller gives; a name given twice keeps its last value.
using AnalyticsParams = std::vector<AnalyticsParam>;

class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;

    virtual void SendCustomEvent(std::string_view name, const AnalyticsParams& params = {}) = 0;
    // `network` is the service's name for the ad SDK in use.
    virtual void SendAdStart(bool rewarded, std::string_view network, std::string_view placement) = 0;
    // An empty `placement` means none.
    virtual void SendAdComplete(bool rewarded, std::string_view network, std::string_view placement,
                                const AnalyticsParams& params = {}) = 0;
};

} // namespace engine
