#pragma once
// The whole program in a test, headless, on the shipped assets and a fresh data folder: started at a
// scene, ticked frame by frame and driven through the engine's UI clicks as a player drives it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/game_setup.h"
#include "core/persistent_data_manager.h"
#include "platform/io/data_folder.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_system.h"

// Paths of the map's level cards and of its windows.
inline constexpr const char* kLevels = "MapScreen/SafeArea/LevelScroll/LevelButtons/";
inline constexpr const char* kWindows = "MapScreen/Windows/";

class ProgramFixture : public ::testing::Test {
public: // the helpers are used by tables of cases too
    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "stomp_program_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        world.reset();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
        engine::SetPersistentDataPath("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // `scene` empty: the loading scene, as the game starts; `level` (1 = the first) starts that level
    // the way the map's play window does.
    void Start(const std::string& scene, const std::string& mode = "", int level = 0) {
        engine::LaunchOptions options;
        options.headless = true;
        options.dataDir = dir.string();
        options.scene = scene;
        options.mode = mode;
        options.level = level;
        ConfigureGame(options);
        world = std::make_unique<engine::World>();
        ASSERT_TRUE(StartGame(*world, options));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(1.0 / 60.0);
    }
    bool RunUntilScene(const std::string& name, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && world->activeScene().name() != name; ++i) Frames(1);
        return world->activeScene().name() == name;
    }
    engine::GameObject* Click(const std::string& path) {
        engine::UISystem* ui = world->GetSystem<engine::UISystem>();
        return ui ? ui->ClickPath(path) : nullptr;
    }
    engine::GameObject* Find(const std::string& path) { return engine::FindObjectByPath(*world, path); }
    // On a day's first map visit with the reward ready the calendar opens itself; the player closes it.
    bool CloseDailyOffer() {
        const std::string daily = "MapScreen/Windows/DailyRewardWindow";
        for (int i = 0; i < 60 && !Shown(daily); ++i) Frames(1);
        if (!Shown(daily)) return false;
        return Click(daily + "/Panel/CloseButton") != nullptr && !Shown(daily);
    }
    bool Shown(const std::string& path) {
        engine::GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    PersistentDataManager& Data() { return *PersistentDataManager::InstanceOrNull(); }
    SavedState OnDisk() {
        std::ifstream in(dir / "state.json");
        std::stringstream text;
        text << in.rdbuf();
        SavedState state;
        EXPECT_TRUE(ReadSavedState(text.str(), state)) << text.str().substr(0, 200);
        return state;
    }
};
