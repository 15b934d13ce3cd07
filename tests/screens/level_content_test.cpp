// Every level scene, as shipped, loads its interface without a complaint and wires the clock, the
// task display and the win window to each other.
#include "screens/level_fixture.h"

#include "abilities/ability_types.h"
#include "city/city_types.h"
#include "enemies/enemy_types.h"
#include "hud/ingame_controller.h"
#include "hud/level_task_text.h"
#include "loot/loot_types.h"
#include "platform/app/engine_setup.h"
#include "platform/scene/scene_file.h"
#include "look/look_types.h"
#include "monster/monster_types.h"
#include "sound/sound_types.h"
#include "support/shipped_levels.h"

namespace {

class LevelContentTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine::RegisterEngineTypes();
        RegisterSoundTypes();
        RegisterMonsterTypes(); // the level scenes hold the monster selector and camera rig
        RegisterLookTypes(); // the monster and camera templates carry the look
        RegisterCityTypes();
        RegisterAbilityTypes(); // the monsters' ability objects
        RegisterEnemyTypes(); // spawn points, and the boss manager of a boss level
        RegisterLootTypes();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
        engine::InstallSceneFileLoader(*world);
    }
};

TEST_F(LevelContentTest, EveryLevelSceneBringsAWiredInterface) {
    const std::vector<std::string> scenes = test_support::ShippedLevelScenes();
    ASSERT_GE(scenes.size(), 15u);
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        engine::LogCapture log;
        world->sceneManager().LoadNow(scene);
        Frame(3);
        for (const engine::LogLine& line : log.lines())
            EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;

        auto* hud = engine::FindObjectOfType<UIIngameController>();
        auto* timer = UITimerController::instance();
        auto* tasks = engine::FindObjectOfType<UILevelTaskText>();
        ASSERT_TRUE(hud && timer && tasks);
        UIIngameEnd* end = hud->uiIngameEnd.get();
        ASSERT_NE(dynamic_cast<UIIngameWin*>(end), nullptr);
        EXPECT_EQ(timer->uiIngameEnd.get(), end);
        EXPECT_EQ(timer->uiLevelTask.get(), tasks);
        EXPECT_FALSE(end->IsActive());
        EXPECT_GE(tasks->counters.size(), 5u);
        EXPECT_TRUE(hud->windowNoVideo && hud->windowInfo && hud->windowCollect && hud->lootboxButton);
        EXPECT_TRUE(hud->uiShop && hud->windowNoCoins && hud->windowNoCoins->windowShop.get() == hud->uiShop.get());
        auto* win = static_cast<UIIngameWin*>(end);
        EXPECT_TRUE(win->x3Button && win->tasksGrid && win->totalText && win->windowRateUS && win->lootboxButton);
        // At least as many task rows as the most tasks a level has, plus the enemies and bonus rows.
        EXPECT_GE(win->tasksGrid->GetComponentsInChildren<UITaskStatWidget>(true).size(), 7u);
        EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    }
}

} // namespace
