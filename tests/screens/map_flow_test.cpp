// The whole program on the shipped map, driven through the engine's UI clicks: map -> play window ->
// level -> back to the map with the new stars; an upgrade, a monster and the daily reward bought and
// collected on the map, all of it reaching state.json.
#include <gtest/gtest.h>

#include "screens/program_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/game_setup.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "support/shipped_levels.h"
#include "platform/io/data_folder.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_file.h"
#include <nlohmann/json.hpp>
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "screens/ingame_end.h"
#include "screens/map_screen.h"
#include "screens/monster_screens.h"

namespace {
class MapFlowTest : public ProgramFixture {};

} // namespace

TEST_F(MapFlowTest, PlayALevelFromTheMapAndComeBackToTheNextLevelOpen) {
    Start("MenuMap");
    Frames(30);
    ASSERT_TRUE(CloseDailyOffer());
    UIMapScreen* map = engine::FindObjectOfType<UIMapScreen>();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->buttons().size(), test_support::ShippedLevels().size());
    // The coming-soon button follows the last level.
    engine::GameObject* row = Find(std::string(kLevels).substr(0, std::string(kLevels).size() - 1));
    ASSERT_NE(row, nullptr);
    ASSERT_GT(row->transform().childCount(), 0);
    EXPECT_EQ(row->transform().GetChild(row->transform().childCount() - 1)->gameObject()->name(), "ComingSoonButton");
    EXPECT_TRUE(Find(std::string(kLevels) + "Level2/Lock")->activeSelf());
    EXPECT_EQ(Click(std::string(kLevels) + "Level2"), Find(std::string(kLevels) + "Level2/Lock")); // the lock takes it
    EXPECT_TRUE(Find(std::string(kWindows) + "LockedWindow")->activeSelf());
    ASSERT_NE(Click(std::string(kWindows) + "LockedWindow/Panel/CloseButton"), nullptr);

    ASSERT_NE(Click(std::string(kLevels) + "Level1"), nullptr);
    ASSERT_TRUE(Find(std::string(kWindows) + "PlayWindow")->activeSelf());
    ASSERT_NE(Click(std::string(kWindows) + "PlayWindow/Panel/Modes/NormalButton"), nullptr);
    EXPECT_EQ(LevelDataClass::levelMode(), LevelModeEnum::normal);
    ASSERT_TRUE(RunUntilScene("LoadingScene", 5));
    ASSERT_TRUE(RunUntilScene("Level01"));

    // Play it out: every task's count reported the way destruction reports it.
    bool ended = false;
    const engine::Connection shown = UIIngameEnd::onShown().Subscribe([&](const UIIngameEnd&) { ended = true; });
    Frames(10);
    LevelManager* session = LevelManager::Instance();
    ASSERT_NE(session, nullptr);
    for (const LevelTask& task : session->GetCurrentLevel()->tasks)
        for (int i = 0; i < task.count; ++i) session->OnCrashed(task.type);
    // Then the assault: each counted enemy reported destroyed, as the enemies report it.
    for (int i = 0; i < 60 * 20 && !ended; ++i) {
        if (LevelDataClass::enemiesDestroyed() < LevelDataClass::enemiesCount()) session->OnCrashed(LevelTaskType::Enemies);
        Frames(1);
    }
    ASSERT_TRUE(ended);
    ASSERT_NE(Click("IngameUI/WinWindow/MapButton"), nullptr); // the first press skips the window's show
    ASSERT_NE(Click("IngameUI/WinWindow/MapButton"), nullptr);
    ASSERT_TRUE(RunUntilScene("MenuMap"));
    Frames(30);

    map = engine::FindObjectOfType<UIMapScreen>();
    ASSERT_NE(map, nullptr);
    const int stars = static_cast<int>(test_support::ShippedLevels().at(0).taskCount) + 1; // every task and the enemy star
    EXPECT_EQ(map->totalStars, stars);
    EXPECT_EQ(map->starsText->text, std::to_string(stars));
    EXPECT_FALSE(Find(std::string(kLevels) + "Level2/Lock")->activeSelf());
    EXPECT_TRUE(Find(std::string(kLevels) + "Level2")->GetComponent<engine::Button>()->interactable);
    EXPECT_TRUE(Find(std::string(kLevels) + "Level3/Lock")->activeSelf());
    EXPECT_TRUE(OnDisk().levelData.at(0).starsEarned[0]);
    ASSERT_NE(Click(std::string(kLevels) + "Level2"), nullptr);
    EXPECT_TRUE(Find(std::string(kWindows) + "PlayWindow")->activeSelf());
}

TEST_F(MapFlowTest, BuyAnUpgradeAndAMonsterAndCollectTheDailyReward) {
    Start("MenuMap");
    Frames(30);
    ASSERT_TRUE(CloseDailyOffer());
    // Rads and the second monster's stars, as earlier levels would have left them.
    Data().coinCount = 20000;
    Data().persistentMonsterData.at(1).unlocked = true;

    ASSERT_NE(Click("MapScreen/SafeArea/BottomBar/Entries/UpgradesButton"), nullptr);
    const std::string upgrades = std::string(kWindows) + "MonstrumWindow/Panel/UpgradesPanel/Scroll/UpgradeRow/";
    Frames(2);
    ASSERT_TRUE(Find(std::string(kWindows) + "MonstrumWindow/Panel/UpgradesPanel")->activeInHierarchy());
    engine::GameObject* row = Find(upgrades.substr(0, upgrades.size() - 1));
    ASSERT_NE(row, nullptr);
    engine::GameObject* first = nullptr;
    for (engine::GameObject* child : row->transform().children())
        if (child->activeSelf() && child->name() != "End") {
            first = child;
            break;
        }
    ASSERT_NE(first, nullptr);
    const int before = Data().coinCount;
    ASSERT_NE(engine::UISystem::Find()->Click(first->transform().Find("Buy")->gameObject()), nullptr);
    EXPECT_LT(Data().coinCount, before);
    const SavedState afterUpgrade = OnDisk();
    EXPECT_EQ(afterUpgrade.coinCount, Data().coinCount);
    EXPECT_FALSE(afterUpgrade.gorlaxStats == PersistentGorlaxStats{});

    ASSERT_NE(Click(std::string(kWindows) + "MonstrumWindow/Panel/Tabs/TabMonsters"), nullptr);
    Frames(2); // the monster list makes its buttons when it first starts
    const std::string gorlax = std::string(kWindows) + "MonstrumWindow/Panel/MonstersPanel/Scroll/MonsterRow/Gorlax";
    ASSERT_NE(Find(gorlax), nullptr);
    const int price = Find(gorlax)->GetComponent<UIMonsterButtonWidget>()->GetMonsterPrice();
    const int radsBefore = Data().coinCount;
    ASSERT_NE(Click(gorlax), nullptr);
    EXPECT_EQ(Data().coinCount, radsBefore - price);
    EXPECT_TRUE(Find(std::string(kWindows) + "MonstrumWindow")->activeSelf()); // a purchase keeps the list open
    const SavedState afterMonster = OnDisk();
    EXPECT_TRUE(afterMonster.persistentMonsterData.at(1).bought);
    EXPECT_EQ(afterMonster.selectedMonster, 1);
    EXPECT_EQ(afterMonster.coinCount, radsBefore - price);
    ASSERT_NE(Click(gorlax), nullptr); // owned: selecting it again closes the window
    EXPECT_FALSE(Find(std::string(kWindows) + "MonstrumWindow")->activeSelf());

    ASSERT_NE(Click("MapScreen/SafeArea/BottomBar/Entries/DailyButton"), nullptr);
    ASSERT_TRUE(Find(std::string(kWindows) + "DailyRewardWindow")->activeSelf());
    Frames(2);
    const int radsBeforeDaily = Data().coinCount;
    ASSERT_NE(Click(std::string(kWindows) + "DailyRewardWindow/Panel/CollectButton"), nullptr);
    EXPECT_EQ(Data().coinCount, radsBeforeDaily + 100);
    EXPECT_EQ(OnDisk().dailyReward.daysRewarded, 1);
    EXPECT_EQ(engine::FindObjectOfType<UIMapScreen>()->gameCashText->text, std::to_string(Data().coinCount));
}

// The shipped map file loads without a complaint and writes back to what it loads.
TEST_F(MapFlowTest, ShippedMapLoadsCleanlyAndRoundTrips) {
    // The capture has to exist before Start, or the messages logged while the scene loads would be
    // missed.
    engine::LogCapture log;
    Start("MenuMap");
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    // Leaving out the first letter makes the search match both "Unknown" and "unknown".
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("nknown"), std::string::npos) << line.text;
    const std::vector<engine::GameObject*> roots = world->activeScene().rootObjects();
    const std::string text = engine::SaveObjectsText(roots);
    // A second world keeps the rebuilt objects apart from the loaded ones, which stay alive in the
    // first.
    engine::World other;
    std::vector<engine::GameObject*> rebuilt;
    ASSERT_TRUE(engine::BuildFromDocument(other, nlohmann::ordered_json::parse(text), "round trip", nullptr, &rebuilt));
    // Two saves are compared as text, so the order of objects and keys counts too; ordered_json
    // keeps the keys in the order they were written.
    EXPECT_EQ(engine::SaveObjectsText(rebuilt), text);
}
