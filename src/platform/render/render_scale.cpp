#include "platform/render/render_scale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/io/parse_number.h"

namespace engine {
namespace {
double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
} // namespace

bool ParseRenderScale(const std::string& text, RenderScaleSetting& setting) {
    if (text == "auto") {
        setting = {};
        return true;
    }
    float value = 0.0f;
    if (!ParseNumber(text, value) || !std::isfinite(value) || value < kMinRenderScale || value > 1.0f) return false;
    setting = {.automatic = false, .scale = value};
    return true;
}

RenderScaleGovernor::RenderScaleGovernor(RenderScaleSetting setting) : m_setting(setting) {
    m_scale = std::clamp(setting.scale, kMinRenderScale, 1.0f);
    m_lowest = static_cast<int>(std::size(kSteps)) - 1;
    if (!setting.automatic) return;
    // An automatic setting starts on the largest step at or below the given scale.
    while (m_step + 1 < static_cast<int>(std::size(kSteps)) && kSteps[m_step] > m_scale + 1e-4f) ++m_step;
    m_scale = kSteps[m_step];
}

bool RenderScaleGovernor::Frame(double frameMs) {
    if (!m_setting.automatic || !std::isfinite(frameMs)) return false;
    // The last second of frames at this scale, judged once a second.
    if (m_recent.size() == static_cast<size_t>(kJudgedFrames)) m_recent.erase(m_recent.begin());
    m_recent.push_back(frameMs);
    ++m_sinceChange;
    if (m_holdFrames > 0 && --m_holdFrames == 0) m_lowest = static_cast<int>(std::size(kSteps)) - 1;
    if (m_recent.size() < static_cast<size_t>(kJudgedFrames) || m_sinceChange % kJudgedFrames != 0) return false;
    const double median = Median(m_recent);
    const double droppedFrom = m_droppedFromMs;
    m_droppedFromMs = 0.0;
    if (droppedFrom > 0.0 && median > droppedFrom * kWorthwhileDrop && m_step > 0) {
        // The smaller picture did not make the frames faster (the time goes elsewhere): back up, and
        // no lower than that for a while.
        --m_step;
        m_lowest = m_step;
        m_holdFrames = kHoldFrames;
    } else if (median > kFrameBudgetMs && m_step < m_lowest) {
        ++m_step;
        m_droppedFromMs = median;
    } else if (m_step > 0 && m_sinceChange >= kRaiseFrames) {
        // The frame's cost taken as its pixels' share.
        const double pixels = static_cast<double>(kSteps[m_step - 1]) / kSteps[m_step];
        if (median * pixels * pixels > kFrameBudgetMs * kRaiseMargin) return false;
        --m_step;
    } else {
        return false;
    }
    m_scale = kSteps[m_step];
    m_recent.clear();
    m_sinceChange = 0;
    return true;
}

} // namespace engine
