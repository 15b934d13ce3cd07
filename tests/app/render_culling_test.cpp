// The window's camera pass culls through a grid of the renderers' boxes. On the heaviest shipped level,
// autoplayed with the pass on (the water mirror's camera drawing too), every view must get exactly
// the renderers a test of every renderer against that view finds, while the grid tests far fewer boxes
// than there are renderers.
#include <gtest/gtest.h>

#include "support/autoplay_options.h"
#include "support/child_process.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/autoplay_run.h"
#include "platform/render/camera.h"
#include "platform/render/cull_grid.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace {

// Draws nothing; checks each view against a test of every enabled renderer of the world.
class EveryRendererCheck : public engine::NullRenderBackend {
public:
    int views = 0, mirrorViews = 0, mismatchedViews = 0;
    size_t boxesTested = 0, renderers = 0, drawnTotal = 0;
    std::string firstMismatch;

    void DrawCamera(const engine::CameraView& view) override {
        NullRenderBackend::DrawCamera(view);
        ++views;
        if (view.target) ++mirrorViews;
        const engine::FrustumPlanes frustum(view.projection * view.view);
        const auto mask = static_cast<uint32_t>(view.camera ? view.camera->cullingMask : -1);
        std::vector<const engine::Renderer*> expected, drawn;
        for (engine::GameObject* o : engine::World::Current()->allObjects())
            for (const auto& c : o->components()) {
                if (!c->isRenderer() || !c->isActiveAndEnabled()) continue;
                const auto* r = static_cast<const engine::Renderer*>(c.get());
                if (!r->drawnMesh()) continue;
                ++renderers;
                const int layer = o->layer();
                if (layer >= 0 && layer < 32 && (mask & (1u << layer)) && frustum.Intersects(r->bounds())) expected.push_back(r);
            }
        for (const engine::DrawItem& item : view.items) drawn.push_back(item.renderer);
        boxesTested += view.boxesTested;
        drawnTotal += drawn.size();
        std::sort(expected.begin(), expected.end());
        std::sort(drawn.begin(), drawn.end());
        if (expected == drawn) return;
        if (++mismatchedViews == 1)
            firstMismatch = fmt::format("view {} ({}): {} drawn, {} in view", views, view.target ? "mirror" : "screen", drawn.size(), expected.size());
    }
};
} // namespace

TEST(RenderCulling, TheGridFindsWhatATestOfEveryRendererFindsOnTheHeaviestLevel) {
    const std::filesystem::path dir = test_support::FreshFolder("stomp_render_culling");
    const std::string out = test_support::RunInChild([&] {
        engine::LaunchOptions options = test_support::AutoplayOptions(14, "normal", 3, dir.string());
        options.frames = test_support::kSanitized ? 1500 : 6000;   // the camera looks at the water and the pieces fly
        AutoplaySession session(options);
        engine::RenderSystem* render = session.world().GetSystem<engine::RenderSystem>();
        if (!render) return std::string("{}");
        render->SetCameraPass(engine::CameraPass::Full);
        render->SetBackend(std::make_unique<EveryRendererCheck>());
        while (session.Frame()) {
        }
        const auto* check = render->backendAs<EveryRendererCheck>();
        return nlohmann::json{{"views", check->views},
                    {"mirrorViews", check->mirrorViews},
                    {"mismatchedViews", check->mismatchedViews},
                    {"firstMismatch", check->firstMismatch},
                    {"boxesTested", check->boxesTested},
                    {"renderers", check->renderers},
                    {"drawn", check->drawnTotal}}
            .dump();
    });
    std::filesystem::remove_all(dir);
    const nlohmann::json line = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(line.contains("views")) << out;
    EXPECT_GT(line["views"].get<int>(), 1000);
    EXPECT_GT(line["mirrorViews"].get<int>(), 0);
    EXPECT_EQ(line["mismatchedViews"], 0) << line["firstMismatch"];
    // A scan would test every renderer in every view. A third of them are in view on average, all
    // of which are tested unless their whole cell is; the grid tests about half as many boxes.
    EXPECT_LT(line["boxesTested"].get<double>(), 0.6 * line["renderers"].get<double>()) << line;
}
