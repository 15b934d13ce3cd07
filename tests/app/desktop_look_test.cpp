// Every shipped level (the game manager's level list) in its window shows the player's monster, the
// city's buildings and the HUD, and the map shows its screen. The last frame of one small run is drawn
// twice: once whole, then again with the monster's model, the largest building in view and the HUD
// hidden. Where each of them stands on screen (projected through the game camera) the two pictures
// must differ: the thing was drawn there, not behind something else or off screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "app/desktop_run.h"
#include "support/shipped_levels.h"
#include "city/destructibles.h"
#include "hud/ingame_controller.h"
#include "monster/camera_controller.h"
#include "monster/monster_selector.h"
#include "screens/map_screen.h"
#include "screens/menu_widgets.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_render_backend.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "support/shot_pixels.h"

namespace {
namespace fs = std::filesystem;
constexpr int kFrames = 60;
// A boss level opens on the camera's swing to the boss: its picture is taken once the camera is back.
int FramesFor(int level) {
    const std::vector<test_support::ShippedLevel> levels = test_support::ShippedLevels();
    const bool boss = level >= 1 && static_cast<size_t>(level) <= levels.size() && levels[static_cast<size_t>(level - 1)].bossMode;
    return boss ? kFrames + static_cast<int>(CameraController::kBossIntroSeconds * 60.0f) : kFrames;
}
constexpr int kWidth = 480, kHeight = 270; // small and quick; the layout scales with the window

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// The levels the game ships, in map order: the record names of the game manager template's level list.
std::vector<std::string> ShippedLevelRecords() {
    const nlohmann::json doc = ReadJson(std::string(STOMP_ASSETS_DIR) + "/templates/GameManager.json");
    std::vector<std::string> names;
    std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& node) {
        if (!names.empty()) return;
        if (node.is_object()) {
            if (auto it = node.find("levels"); it != node.end() && it->is_array())
                for (const auto& name : *it)
                    if (name.is_string()) names.push_back(name.get<std::string>());
            for (const auto& item : node.items()) find(item.value());
        } else if (node.is_array()) {
            for (const auto& item : node) find(item);
        }
    };
    if (!doc.is_discarded()) find(doc);
    return names;
}

// Levels as --level takes them (1-based); level 1 alone when the list cannot be read, so the test
// fails on it rather than passing with nothing to check.
std::vector<int> ShippedLevels() {
    const size_t count = std::max<size_t>(ShippedLevelRecords().size(), 1);
    std::vector<int> levels;
    for (size_t i = 0; i < count; ++i) levels.push_back(static_cast<int>(i) + 1);
    return levels;
}

bool BossLevel(int level) {
    const std::vector<std::string> names = ShippedLevelRecords();
    if (level < 1 || level > static_cast<int>(names.size())) return false;
    const nlohmann::json record = ReadJson(std::string(STOMP_ASSETS_DIR) + "/settings/" + names[static_cast<size_t>(level - 1)] + ".json");
    return !record.is_discarded() && record.value("bossMode", false);
}

using test_support::Box;
using test_support::ChangedShare;
using test_support::DistinctColours;
using test_support::Shot;

// The last frame as drawn (the whole picture), then drawn again after `hide` (the run's screenshot).
void DrawTwice(engine::World& world, const fs::path& whole, const std::function<void()>& hide) {
    if (!engine::WriteFramebufferPng(whole.string(), kWidth, kHeight)) _exit(9);
    hide();
    engine::RenderSystem* render = world.GetSystem<engine::RenderSystem>();
    if (!render) _exit(9);
    render->Render(world);
}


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

// The building whose box is largest among those whose middle is on screen and away from the monster.
engine::GameObject* BuildingInView(engine::World& world, const engine::Camera& camera, const Box& monster, Box& out) {
    engine::GameObject* best = nullptr;
    for (BuildingController* b : world.FindObjectsOfType<BuildingController>()) {
        const Box box = ScreenBox(camera, *b->gameObject(), kWidth, kHeight);
        const int cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
        const bool nearMonster = cx > monster.x0 && cx < monster.x1 && cy > monster.y0 && cy < monster.y1;
        if (box.area() < kWidth * kHeight / 460 || box.area() > kWidth * kHeight / 3 || nearMonster) continue;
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

    // One run in a child: writes the boxes, whole.png and hidden.png (see DrawTwice).
    int Run() {
        const int frames = FramesFor(GetParam());
        const pid_t pid = fork();
        if (pid == 0) {
            engine::LaunchOptions options;
            options.level = GetParam();
            options.windowWidth = kWidth;
            options.windowHeight = kHeight;
            options.mode = "hard1";
            options.frames = frames;
            options.dataDir = (dir / "data").string();
            options.screenshot = (dir / "hidden.png").string();
            DesktopRunHooks hooks;
            engine::GameObject* look = nullptr;
            engine::GameObject* house = nullptr;
            hooks.afterFrame = [&](engine::World& world, int64_t frame) {
                if (frame == frames - 1) {
                    engine::Camera* camera = engine::Camera::main();
                    engine::GameObject* player = MonsterSelector::Player();
                    engine::Transform* model = player ? player->transform().Find("Look") : nullptr;
                    if (!camera || !model) return;
                    look = model->gameObject();
                    const Box monster = ScreenBox(*camera, *look, kWidth, kHeight);
                    Box building;
                    house = BuildingInView(world, *camera, monster, building);
                    std::ofstream(dir / "boxes.txt") << monster.x0 << ' ' << monster.y0 << ' ' << monster.x1 << ' ' << monster.y1 << ' '
                                                     << building.x0 << ' ' << building.y0 << ' ' << building.x1 << ' ' << building.y1;
                }
                if (frame != frames || !look) return;
                DrawTwice(world, dir / "whole.png", [&] {
                    look->SetActive(false);
                    if (house) house->SetActive(false);
                    if (auto* hud = world.FindObjectOfType<UIIngameController>()) hud->gameObject()->SetActive(false);
                });
            };
            const DesktopRunSummary s = RunDesktop(options, hooks);
            const bool inLevel = s.scene.rfind("Level", 0) == 0;
            _exit(s.windowOpened && s.screenshotWritten ? (inLevel ? s.exitCode : 8) : 7);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    }
    fs::path dir;
};

TEST_P(DesktopLookTest, TheMonsterABuildingAndTheHudAreDrawn) {
    ASSERT_EQ(Run(), 0);
    Box monster, building;
    std::ifstream in(dir / "boxes.txt");
    ASSERT_TRUE(in >> monster.x0 >> monster.y0 >> monster.x1 >> monster.y1 >> building.x0 >> building.y0 >> building.x1 >> building.y1)
        << "no camera or no monster model in the level";
    const Shot whole = test_support::LoadShot(dir / "whole.png"), hidden = test_support::LoadShot(dir / "hidden.png");
    ASSERT_EQ(whole.width, kWidth);
    // The monster stands in the middle of the view, large enough to read; its box is loose (the tail,
    // the arms), and a tree of a park may stand in front of it, so a twentieth of the box is enough.
    // On the boss level the camera zooms out to keep both monsters in view.
    EXPECT_GT(monster.area(), kWidth * kHeight / (BossLevel(GetParam()) ? 80 : 40)) << "the monster is too small on screen";
    EXPECT_LT(monster.x0, kWidth / 2);
    EXPECT_GT(monster.x1, kWidth / 2);
    // A green monster on a park lawn at night changes the fewest pixels (level 14: 8 %).
    EXPECT_GT(ChangedShare(whole, hidden, monster), 0.05) << "the monster's model is not what is drawn there";
    ASSERT_GT(building.area(), 0) << "no building in view";
    // The box is loose too, and at night the buildings behind it are dark like it: an eighth is enough.
    EXPECT_GT(ChangedShare(whole, hidden, building), 0.12) << "the building is not what is drawn there";
    // The HUD: the timer and task panel along the top.
    EXPECT_GT(ChangedShare(whole, hidden, Box{0, 0, kWidth, kHeight * 230 / 720}), 0.01) << "no HUD drawn along the top";
}

// The map: the first level button's preview picture and the selected monster's picture are drawn
// where their rectangles are (the last frame whole against it drawn again with the two hidden).
TEST(DesktopMapLookTest, TheLevelPreviewAndTheMonsterPictureAreDrawn) {
    const fs::path dir = fs::temp_directory_path() / ("stompville_look_map_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const pid_t pid = fork();
    if (pid == 0) {
        engine::LaunchOptions options;
        options.scene = "MenuMap";
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        options.frames = 30;
        options.dataDir = (dir / "data").string();
        options.screenshot = (dir / "hidden.png").string();
        DesktopRunHooks hooks;
        hooks.afterFrame = [&](engine::World& world, int64_t frame) {
            if (frame != options.frames) return;
            std::vector<engine::GameObject*> shown;
            std::ofstream boxes(dir / "boxes.txt");
            auto write = [&](engine::GameObject* object) {
                auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
                const engine::Rect r = rect ? rect->screenRect() : engine::Rect{};
                boxes << static_cast<int>(r.xMin()) << ' ' << kHeight - static_cast<int>(r.yMax()) << ' '
                      << static_cast<int>(r.xMax()) << ' ' << kHeight - static_cast<int>(r.yMin()) << ' ';
                if (object) shown.push_back(object);
            };
            UILevelButtonWidget* button = world.FindObjectOfType<UILevelButtonWidget>();
            engine::Image* preview = button ? button->levelImage.get() : nullptr;
            write(preview ? preview->gameObject() : nullptr);
            UIMapScreen* map = world.FindObjectOfType<UIMapScreen>();
            UIImageChanger* monster = map ? map->currentMonsterPreview.get() : nullptr;
            write(monster ? monster->gameObject() : nullptr);
            boxes.close();
            DrawTwice(world, dir / "whole.png", [&] {
                for (engine::GameObject* object : shown) object->SetActive(false);
            });
        };
        const DesktopRunSummary s = RunDesktop(options, hooks);
        _exit(s.windowOpened && s.screenshotWritten ? (s.scene == "MenuMap" ? s.exitCode : 8) : 7);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    Box preview, monster;
    std::ifstream in(dir / "boxes.txt");
    ASSERT_TRUE(in >> preview.x0 >> preview.y0 >> preview.x1 >> preview.y1 >> monster.x0 >> monster.y0 >> monster.x1 >> monster.y1);
    const Shot whole = test_support::LoadShot(dir / "whole.png"), hidden = test_support::LoadShot(dir / "hidden.png");
    ASSERT_GT(preview.area(), 0) << "no level button with a picture on the map";
    ASSERT_GT(monster.area(), 0) << "no monster picture on the map";
    EXPECT_GT(ChangedShare(whole, hidden, preview), 0.3) << "the level's preview picture is not drawn";
    EXPECT_GT(ChangedShare(whole, hidden, monster), 0.3) << "the monster's picture is not drawn";
    EXPECT_GT(DistinctColours(whole, preview), 12u) << "the level's preview is a plain panel, not a picture";
    EXPECT_GT(DistinctColours(whole, monster), 12u) << "the monster's picture is a plain panel";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, DesktopLookTest, ::testing::ValuesIn(ShippedLevels()));

} // namespace
