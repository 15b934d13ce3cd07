/*
 * Gives each test its own folder for settings and saved state, points the engine at it, and offers
 * helpers that build the objects a level needs. Level files are written with WriteAsset, and
 * MakeManagers then takes their names; Data and Session work only after that. MakeWinWindow builds
 * a hidden window and hands back the parts tests look at. TearDown restores the shared asset and
 * data paths, which outlive the single test.
 */
#pragma once
// A level in a test: the game-manager object with the level session, saved state, upgrades, adverts
// and analytics (a recording SDK and service), levels written as settings files, and the windows and
// the level clock built in code the way the level interface lays them out.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/level_loader.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "hud/hud_types.h"
#include "hud/level_timer.h"
#include "platform/io/data_folder.h"
#include "platform/scene/scene_manager.h"
#include "platform/time/random.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_types.h"
#include "screens/ingame_end.h"
#include "screens/task_stat_widget.h"
#include "support/seam_fakes.h"
#include "screens/ingame_win.h"
#include "screens/screen_types.h"
#include "services/services_fixture.h"

class LevelFixture : public ServicesFixture {
public:
    // Process id, suite and test name go into the folder name, so test processes running side by
    // side don't share files.
    std::filesystem::path root;

    void SetUp() override {
        ServicesFixture::SetUp();
        engine::RegisterUiTypes();
        RegisterScreenTypes();
        RegisterHudTypes();
        RegisterLevelTimerTypes();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("stomp_level_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // Clears what an earlier run with the same name may have left, so no old saved state is
        // read.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "assets" / "settings");
        std::filesystem::create_directories(root / "data");
        engine::Assets::SetDir((root / "assets").string());
        engine::SetPersistentDataPath((root / "data").string());
        SetAdAppKeyOverride(std::string(48, 'a')); // the settings folder here has no services file
    }
    // The services go down first, while the paths still lead to this test's folder; the folder is
    // deleted last, once nothing points to it.
    void TearDown() override {
        ServicesFixture::TearDown();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
        engine::SetPersistentDataPath("");
        // With an error code, a failed delete is ignored instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The level's boss as the windows ask for it: none, or a body with this much health.
    void SetBoss(std::optional<float> hp, float hpMax = 100.0f) {
        if (!bossManager) {
            engine::GameObject* object = world->CreateGameObject("BossManager");
            bossManager = object->AddComponent<FakeBossManager>();
            bossBody = object->AddComponent<FakeMonsterBody>();
        }
        bossManager->boss = hp ? bossBody : nullptr;
        if (hp) bossBody->status = {*hp, hpMax, 0};
    }
    FakeBossManager* bossManager = nullptr;
    FakeMonsterBody* bossBody = nullptr;

    // A name may contain slashes, as missing folders are created. An existing file is replaced,
    // and the temporary stream closes at the end of its statement, so the file is complete on
    // return.
    void WriteAsset(const std::string& name, const std::string& json) {
        const auto path = root / "assets" / "settings" / (name + ".json");
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << json;
    }

    // The managers as the game-manager template brings them; `levels` are asset names already written.
    engine::GameObject* MakeManagers(const std::vector<std::string>& levels, const std::vector<std::string>& upgrades = {}) {
        // The batch stays open until the function returns, so it covers both adding the components
        // and filling their level and upgrade lists.
        engine::CreationBatch batch(*world);
        engine::GameObject* object = world->CreateGameObject("GameManager");
        object->AddComponent<GameManager>();
        LevelManager* session = object->AddComponent<LevelManager>();
        // The position in this list is the level number that tests put into `currentLevel`.
        for (const auto& l : levels) session->levels.emplace_back(l);
        object->AddComponent<PersistentDataManager>();
        UpgradesManager* ups = object->AddComponent<UpgradesManager>();
        for (const auto& u : upgrades) ups->upgrades.emplace_back(u);
        object->AddComponent<AdManager>();
        object->AddComponent<KelmarAnalyticsProvider>();
        return object;
    }

    // Plain pointers to objects that the world created; `rows` keeps grid order and includes the
    // hidden ones.
    struct WinWindow {
        UIIngameWin* window = nullptr;
        std::vector<UITaskStatWidget*> rows;
        engine::Text* x3Label = nullptr;
        engine::GameObject* rateUs = nullptr;
    };
    // The win window with `rowCount` task rows, hidden as the level starts.
    WinWindow MakeWinWindow(int rowCount) {
        engine::CreationBatch batch(*world);
        WinWindow w;
        engine::GameObject* object = world->CreateGameObject("WinWindow");
        w.window = object->AddComponent<UIIngameWin>();
        engine::GameObject* grid = world->CreateGameObject("TasksGrid");
        grid->transform().SetParent(&object->transform());
        // The window is given only the grid, not the rows, so they have to be its children.
        w.window->tasksGrid = engine::Ref<engine::GameObject>(grid);
        for (int i = 0; i < rowCount; ++i) {
            engine::GameObject* row = world->CreateGameObject("Row" + std::to_string(i));
            row->transform().SetParent(&grid->transform());
            auto* widget = row->AddComponent<UITaskStatWidget>();
            widget->taskText = engine::Ref<engine::Text>(Child(row, "TaskText")->AddComponent<engine::Text>());
            widget->incomeText = engine::Ref<engine::Text>(Child(row, "IncomeText")->AddComponent<engine::Text>());
            widget->doneImage = engine::Ref<engine::GameObject>(Child(row, "Done"));
            widget->starImage = engine::Ref<engine::GameObject>(Child(row, "Star"));
            w.rows.push_back(widget);
        }
        engine::GameObject* x3 = Child(object, "X3Button");
        w.window->x3Button = engine::Ref<engine::Button>(x3->AddComponent<engine::Button>());
        // The window has no field set for this label; it can be reached only as a child of the
        // button.
        w.x3Label = Child(x3, "Label")->AddComponent<engine::Text>();
        w.window->totalText = engine::Ref<engine::Text>(Child(object, "TotalText")->AddComponent<engine::Text>());
        w.rateUs = Child(object, "WindowRateUs");
        w.rateUs->SetActive(false);
        w.window->windowRateUS = engine::Ref<engine::GameObject>(w.rateUs);
        // Hidden last, when all parts are linked.
        object->SetActive(false);
        return w;
    }

    engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
        engine::GameObject* child = world->CreateGameObject(name);
        child->transform().SetParent(&parent->transform());
        return child;
    }

    // Data and Session dereference the instance without a check, so MakeManagers must have run.
    PersistentDataManager& Data() { return *PersistentDataManager::InstanceOrNull(); }
    LevelManager& Session() { return *LevelManager::InstanceOrNull(); }
};
