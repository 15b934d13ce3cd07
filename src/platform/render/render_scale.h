#pragma once
// The window's render scale: the share of the window's width and height the 3D pass draws at. The
// picture is drawn into a smaller target and stretched over the window; the interface is drawn
// after that at the window's own resolution, so it stays sharp. The software renderer pays for
// every pixel, so a smaller picture is what brings a large window within the frame budget.
//
// The setting is a fixed scale, or automatic (the default): full resolution while the frames keep
// within the budget; a step down after a second of frames whose median is over it (taken back, and
// held for ten seconds, when the next second is not faster: the time goes elsewhere than pixels); a
// step up after a few seconds in which the frames at the scale above (their cost taken as the pixels'
// share) would still keep well within it.
#include <string>
#include <vector>

namespace engine {

struct RenderScaleSetting {
    bool automatic = true;
    float scale = 1.0f;   // fixed: the scale; automatic: the scale to start at
};

inline constexpr float kMinRenderScale = 0.5f;
inline constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// "auto" or a number from 0.5 to 1. False (setting untouched) for anything else.
bool ParseRenderScale(const std::string& text, RenderScaleSetting& setting);

class RenderScaleGovernor {
public:
    // The steps an automatic setting moves through, largest first. Large steps: the stretch is a pass
    // over the whole window, which a small step does not pay back on the software renderer.
    static constexpr float kSteps[] = {1.0f, 0.75f, 0.6f, 0.5f};
    static constexpr int kJudgedFrames = 60;   // the frames whose median is judged, once a second
    static constexpr int kRaiseFrames = 180;   // frames at a scale before a step up
    // A step up only when the frames there would take at most this share of the budget.
    static constexpr double kRaiseMargin = 0.75;
    // A step down that leaves the frames above this share of their time before it is taken back.
    static constexpr double kWorthwhileDrop = 0.92;
    static constexpr int kHoldFrames = 600;    // frames a step taken back stays the lowest

    explicit RenderScaleGovernor(RenderScaleSetting setting = {});
    // One frame's time (ms) at the current scale; true when the scale changed for the next frame.
    bool Frame(double frameMs);
    float scale() const { return m_scale; }
    bool automatic() const { return m_setting.automatic; }

private:
    RenderScaleSetting m_setting;
    float m_scale = 1.0f;
    int m_step = 0;
    std::vector<double> m_recent;   // the last frames' times at this scale, at most kJudgedFrames
    int m_sinceChange = 0;          // frames since the scale last changed
    double m_droppedFromMs = 0.0;   // the median that made the last change a step down (0: it was not)
    int m_lowest = 0;               // the lowest step allowed now
    int m_holdFrames = 0;           // frames until every step is allowed again
};

} // namespace engine
