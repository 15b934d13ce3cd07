/*
 * Gives a test its own temporary folder tree and engine world, plus helpers that write settings
 * files there and build the manager components from them. The usual order is SimpleContent, which
 * writes the level and monster JSON and returns their names, then MakeManagers, which turns the
 * names into references, then Frame to advance the world. Data, Session and Game look the managers
 * up again on every call, so they keep working after a test replaces the world. SetUp and TearDown
 * change process-wide settings (asset folder, data path, clock), so a derived fixture that
 * overrides either must call the base version too.
 */
#pragma once
// A small world for game-core tests: fresh data folder and assets folder, a fresh world (which holds
// every class-wide value of a run), and a game-manager object built in code from settings files the
// test writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/core_types.h"
#include "core/game_manager.h"
#include "core/level_loader.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "platform/io/clock.h"
#include "platform/io/data_folder.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_types.h"
#include "core/level_controller.h"
#include "core/remote_settings.h"
#include "support/seam_fakes.h"

// Input for MakeManagers. The names must match files written with WriteAsset, without folder or
// extension; the three counts are copied into the LevelManager.
struct ManagerSetup {
    std::vector<std::string> levels;   // asset names
    std::vector<std::string> monsters; // asset names
    std::vector<std::string> upgrades; // asset names
    int initialRageCount = 1;
    int initialFirebreathCount = 3;
    int initialCoinCount = 0;
};

class CoreFixture : public ::testing::Test {
protected:
    std::filesystem::path root;
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        RegisterCoreTypes();
        engine::RegisterUiTypes();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id, suite name and test name keep tests that run in parallel processes out
        // of each other's folders.
        root = std::filesystem::temp_directory_path() /
               ("stomp_core_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // A run that crashed skips TearDown and process ids get reused, so leftovers are cleared
        // before the folders are made.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "assets" / "settings");
        std::filesystem::create_directories(root / "data");
        engine::Assets::SetDir((root / "assets").string());
        engine::SetPersistentDataPath((root / "data").string());
        world = std::make_unique<engine::World>();
    }
    void TearDown() override {
        // The world goes first, while the paths still point at the test's folders, so components
        // are torn down against those and not the real assets.
        world.reset();
        engine::Clock::UseRealTime();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
        engine::SetPersistentDataPath("");
        std::error_code ec;
        // With an error code this overload reports failure without throwing, so a failed cleanup
        // does not fail the test.
        std::filesystem::remove_all(root, ec);
    }

    void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void WriteAsset(const std::string& name, const std::string& json) {
        WriteFile(root / "assets" / "settings" / (name + ".json"), json);
    }
    std::filesystem::path StatePath() const { return root / "data" / "state.json"; }
    void WriteState(const std::string& text) { WriteFile(StatePath(), text); }
    // A missing file gives an empty string, so a search for text in it simply finds nothing.
    std::string ReadState() const {
        std::ifstream in(StatePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The game-manager object: GameManager, LevelManager, PersistentDataManager, UpgradesManager,
    // created in one batch like a scene load (the saved state loads at creation).
    engine::GameObject* MakeManagers(const ManagerSetup& setup) {
        // The batch stays open until the function returns, so the lists and counts below are
        // filled in before it closes.
        engine::CreationBatch batch(*world);
        engine::GameObject* object = world->CreateGameObject("GameManager");
        GameManager* game = object->AddComponent<GameManager>();
        for (const auto& m : setup.monsters) game->monsterData.emplace_back(m);
        LevelManager* session = object->AddComponent<LevelManager>();
        for (const auto& l : setup.levels) session->levels.emplace_back(l);
        session->initialRageCount = setup.initialRageCount;
        session->initialFirebreathCount = setup.initialFirebreathCount;
        session->initialCoinCount = setup.initialCoinCount;
        object->AddComponent<PersistentDataManager>();
        UpgradesManager* upgrades = object->AddComponent<UpgradesManager>();
        for (const auto& u : setup.upgrades) upgrades->upgrades.emplace_back(u);
        return object;
    }

    // Levels L0..L(n-1): the first unlocked; monsters M0..M(n-1) with the given stars and prices.
    ManagerSetup SimpleContent(int levelCount, std::vector<std::pair<int, int>> monsterStarsAndRads) {
        ManagerSetup setup;
        for (int i = 0; i < levelCount; ++i) {
            // With levelCount 2 this writes L0.json as {"scene": "Scene0", "unlocked": true} and
            // L1.json with "Scene1" and false.
            WriteAsset("L" + std::to_string(i), std::string(R"({"scene": "Scene)") + std::to_string(i) +
                                                    R"(", "unlocked": )" + (i == 0 ? "true" : "false") + "}");
            setup.levels.push_back("L" + std::to_string(i));
        }
        for (size_t i = 0; i < monsterStarsAndRads.size(); ++i) {
            WriteAsset("M" + std::to_string(i), R"({"starsToUnlock": )" + std::to_string(monsterStarsAndRads[i].first) +
                                                    R"(, "radsToUnlock": )" +
                                                    std::to_string(monsterStarsAndRads[i].second) + "}");
            setup.monsters.push_back("M" + std::to_string(i));
        }
        return setup;
    }

    // Data and Session dereference the instance unchecked, so MakeManagers or a scene load must
    // come first.
    PersistentDataManager& Data() { return *PersistentDataManager::InstanceOrNull(); }
    LevelManager& Session() { return *LevelManager::InstanceOrNull(); }
    GameManager& Game() { return *GameManager::Instance(); }
    void Frame(int count = 1) {
        // A tick is 0.02 seconds of game time: 50 frames make one second, and 51 go just past it.
        for (int i = 0; i < count; ++i) world->Tick(0.02);
    }
};
