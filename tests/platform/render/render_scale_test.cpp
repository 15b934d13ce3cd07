#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/render/render_scale.h"

using namespace engine;

namespace {
// Feeds `seconds` of frames at 60 a second, each taking `ms` at full scale and the pixels' share of
// it below; the scales the governor took, in order (the starting one first).
struct Load {
    double seconds;
    double fullScaleMs;   // the part that scales with the pixels
    double fixedMs = 0.0; // the part that does not
};
std::vector<float> Play(RenderScaleGovernor& governor, const std::vector<Load>& loads) {
    std::vector<float> scales{governor.scale()};
    for (const Load& load : loads)
        for (int frame = 0; frame < static_cast<int>(load.seconds * 60.0); ++frame) {
            const double s = governor.scale();
            if (governor.Frame(load.fixedMs + load.fullScaleMs * s * s)) scales.push_back(governor.scale());
        }
    return scales;
}
} // namespace

// The automatic setting stays at full resolution while frames keep within 16.7 ms, steps down while
// they run over, settles on the largest step that keeps within, and climbs back once the load is gone,
// without swinging between two steps.
TEST(RenderScale, TheAutomaticSettingFollowsTheFrameBudget) {
    struct Case {
        std::string what;
        std::vector<Load> loads;
        std::vector<float> scales;
    };
    const Case cases[] = {
        {"within the budget", {{20, 12.0}}, {1.0f}},
        {"just within", {{20, 16.5}}, {1.0f}},
        {"a little over: one step", {{20, 19.0}}, {1.0f, 0.75f}},
        {"far over: down to the step that fits", {{20, 45.0}}, {1.0f, 0.75f, 0.6f}},
        {"over at the lowest step: stays there", {{20, 200.0}}, {1.0f, 0.75f, 0.6f, 0.5f}},
        {"a load that passes", {{10, 30.0}, {20, 8.0}}, {1.0f, 0.75f, 0.6f, 0.75f, 1.0f}},
        // At 0.75 the frame takes 11.3 ms; full scale would take 20: it stays at 0.75.
        {"no swinging", {{40, 20.0}}, {1.0f, 0.75f}},
        // Time that is not the pixels': the step down is taken back, and tried again ten seconds on.
        {"a load the scale does not ease", {{14, 1.0, 25.0}}, {1.0f, 0.75f, 1.0f, 0.75f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderScaleGovernor governor;
        EXPECT_EQ(Play(governor, c.loads), c.scales);
    }
}

TEST(RenderScale, AFixedSettingNeverMoves) {
    RenderScaleSetting setting;
    ASSERT_TRUE(ParseRenderScale("0.6", setting));
    RenderScaleGovernor governor(setting);
    EXPECT_EQ(Play(governor, {{10, 100.0}, {10, 1.0}}), std::vector<float>{0.6f});
    // A bad frame time (a clock that jumped) is no evidence.
    RenderScaleGovernor automatic;
    for (int i = 0; i < 600; ++i) EXPECT_FALSE(automatic.Frame(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(automatic.scale(), 1.0f);
}
