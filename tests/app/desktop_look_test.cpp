// Every shipped level in its window shows the player's monster, the city's buildings and the HUD.
// Each level is drawn twice from the same seed and frame time: once whole, once with the monster's
// model, the building nearest the middle of the view and the HUD hidden just before the last
// frame. Where each of them stands on screen (projected through the game camera) the two pictures
// must differ: the thing was drawn there, not behind something else or off screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/desktop_run.h"
#include "city/destructibles.h"
#include "hud/ingame_controller.h"
#include "monster/monster_selector.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace {
namespace fs = std::filesystem;
constexpr int kFrames = 90;

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // pixels, top-left origin, x1/y1 exclusive
    int area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

// The screen box of every renderer below `object` (empty when nothing is in front of the camera).
Box ScreenBox(const engine::Camera& camera, engine::GameObject& object, int width, int height) {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    const float sx = static_cast<float>(width) / static_cast<float>(std::max(camera.pixelWidth(), 1));
    const float sy = static_cast<float>(height) / static_cast<float>(std::max(camera.pixelHeight(), 1));
    for (engine::Renderer* r : object.GetComponentsInChildren<engine::Renderer>()) {
        const engine::Bounds b = r->bounds();
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 p = b.center + b.extents * glm::vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const glm::vec3 s = camera.WorldToScreenPoint(p);
            if (s.z <= 0.0f) continue;
            x0 = std::min(x0, s.x * sx);
            x1 = std::max(x1, s.x * sx);
            y0 = std::min(y0, static_cast<float>(height) - s.y * sy);
            y1 = std::max(y1, static_cast<float>(height) - s.y * sy);
        }
    }
    if (x1 < x0) return {};
    auto clampTo = [](float v, int hi) { return std::clamp(static_cast<int>(v), 0, hi); };
    return {clampTo(x0, width), clampTo(y0, height), clampTo(x1 + 1.0f, width), clampTo(y1 + 1.0f, height)};
}

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Shot Load(const fs::path& path) {
    Shot s;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &s.width, &s.height, &channels, 3);
    if (!data) return s;
    s.rgb.assign(data, data + static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 3);
    stbi_image_free(data);
    return s;
}

// Share of the box's pixels that changed clearly between the two pictures.
double ChangedShare(const Shot& a, const Shot& b, const Box& box) {
    if (box.area() == 0 || a.width != b.width || a.height != b.height) return 0.0;
    int changed = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3;
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a.rgb[i + c] - b.rgb[i + c]));
            changed += d > 24 ? 1 : 0;
        }
    return static_cast<double>(changed) / box.area();
}

// The building whose box is largest among those whose middle is on screen and away from the monster.
engine::GameObject* BuildingInView(engine::World& world, const engine::Camera& camera, const Box& monster, Box& out) {
    engine::GameObject* best = nullptr;
    for (BuildingController* b : world.FindObjectsOfType<BuildingController>()) {
        const Box box = ScreenBox(camera, *b->gameObject(), 1280, 720);
        const int cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
        const bool nearMonster = cx > monster.x0 && cx < monster.x1 && cy > monster.y0 && cy < monster.y1;
        if (box.area() < 2000 || box.area() > 1280 * 720 / 3 || nearMonster) continue;
        if (!best || box.area() > out.area()) {
            best = b->gameObject();
            out = box;
        }
    }
    return best;
}

class DesktopLookTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stompville_look_" + std::to_string(getpid()) + "_" + std::to_string(GetParam()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One run in a child; `hide` hides the three things before the last frame. Writes the boxes.
    int Run(const std::string& shot, bool hide) {
        const pid_t pid = fork();
        if (pid == 0) {
            engine::LaunchOptions options;
            options.level = GetParam();
            options.mode = "hard1";
            options.frames = kFrames;
            options.dataDir = (dir / (shot + "_data")).string();
            options.screenshot = (dir / (shot + ".png")).string();
            DesktopRunHooks hooks;
            hooks.afterFrame = [this, hide](engine::World& world, int64_t frame) {
                if (frame != kFrames - 1) return;
                engine::Camera* camera = engine::Camera::main();
                engine::GameObject* player = MonsterSelector::Player();
                engine::Transform* look = player ? player->transform().Find("Look") : nullptr;
                if (!camera || !look) return;
                const Box monster = ScreenBox(*camera, *look->gameObject(), 1280, 720);
                Box building;
                engine::GameObject* house = BuildingInView(world, *camera, monster, building);
                std::ofstream(dir / "boxes.txt") << monster.x0 << ' ' << monster.y0 << ' ' << monster.x1 << ' ' << monster.y1 << ' '
                                                 << building.x0 << ' ' << building.y0 << ' ' << building.x1 << ' ' << building.y1;
                if (!hide) return;
                look->gameObject()->SetActive(false);
                if (house) house->SetActive(false);
                if (auto* hud = world.FindObjectOfType<UIIngameController>()) hud->gameObject()->SetActive(false);
            };
            const DesktopRunSummary s = RunDesktop(options, hooks);
            _exit(s.windowOpened && s.screenshotWritten ? s.exitCode : 7);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    }
    fs::path dir;
};

TEST_P(DesktopLookTest, TheMonsterABuildingAndTheHudAreDrawn) {
    ASSERT_EQ(Run("whole", false), 0);
    ASSERT_EQ(Run("hidden", true), 0);
    Box monster, building;
    std::ifstream in(dir / "boxes.txt");
    ASSERT_TRUE(in >> monster.x0 >> monster.y0 >> monster.x1 >> monster.y1 >> building.x0 >> building.y0 >> building.x1 >> building.y1)
        << "no camera or no monster model in the level";
    const Shot whole = Load(dir / "whole.png"), hidden = Load(dir / "hidden.png");
    ASSERT_EQ(whole.width, 1280);
    // The monster stands in the middle of the view, large enough to read; its box is loose (the tail,
    // the arms), and a tree of a park may stand in front of it, so a tenth of the box is enough.
    // On the boss level the camera zooms out to keep both monsters in view.
    const int bossLevel = 5;
    EXPECT_GT(monster.area(), 1280 * 720 / (GetParam() == bossLevel ? 80 : 40)) << "the monster is too small on screen";
    EXPECT_LT(monster.x0, 640);
    EXPECT_GT(monster.x1, 640);
    EXPECT_GT(ChangedShare(whole, hidden, monster), 0.1) << "the monster's model is not what is drawn there";
    ASSERT_GT(building.area(), 0) << "no building in view";
    EXPECT_GT(ChangedShare(whole, hidden, building), 0.2) << "the building is not what is drawn there";
    // The HUD: the timer and task panel along the top.
    EXPECT_GT(ChangedShare(whole, hidden, Box{0, 0, 1280, 230}), 0.01) << "no HUD drawn along the top";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, DesktopLookTest, ::testing::Values(1, 2, 3, 4, 5));

} // namespace
