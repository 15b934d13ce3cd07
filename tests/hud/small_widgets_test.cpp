/*
 * Exercises small HUD widgets one at a time, then saves a whole HUD and loads it back beside the
 * original. A test adds its widget to the fixture's world, wires the child texts and images by
 * hand, calls the widget and reads back its active flag, texts, sprites or log lines. Some calls
 * go through the type registry by method name, so a binding that is not registered fails here as
 * well. The shared game data, such as coins, monsters and upgrade levels, is set directly before
 * the call that reads it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "hud_fixture.h"
#include "screens/task_stat_widget.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/type_registry.h"
#include "platform/time/time.h"

using engine::LogCapture;

struct SmallWidgetsTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        MakeLevels({"[]"});
    }
};

TEST_F(SmallWidgetsTest, InfoLabelLogsShowsAndHides) {
    auto* label = Add<UIInfoLabel>("Info", nullptr);
    label->infoText = Add<engine::Text>("InfoText", label->gameObject());
    // Hidden first, so that the active flag read later can only have been set by ShowInfo.
    label->gameObject()->SetActive(false);
    LogCapture cap;
    label->ShowInfo("Not enough rads");
    EXPECT_TRUE(cap.Contains("Not enough rads"));
    EXPECT_EQ(label->infoText->text, "Not enough rads");
    EXPECT_TRUE(label->gameObject()->activeSelf());
    engine::TypeRegistry::Invoke(*label, "Hide", {});
    EXPECT_FALSE(label->gameObject()->activeSelf());
}

TEST_F(SmallWidgetsTest, NewMonsterMessageSaysWhetherTheMonsterIsOwned) {
    auto* message = Add<UIMessage>("Message", nullptr);
    message->text = Add<engine::Text>("Text", message->gameObject());
    message->image = Add<engine::Image>("Image", message->gameObject());
    engine::GameObject* monsterScreen = world->CreateGameObject("MonsterScreen");
    monsterScreen->SetActive(false);
    message->GUIMonsterScreen = monsterScreen;
    message->gameObject()->SetActive(false);

    // The order matters: the pass for a monster not owned comes last, and its text is the one that
    // must survive the failed call at the end.
    for (bool bought : {true, false}) {
        Data().persistentMonsterData[0].bought = bought;
        message->ShowMessage(0);
        EXPECT_EQ(message->text->text, bought ? "NEW MONSTER UNLOCKED!" : "NEW MONSTER AVAILABLE!");
        EXPECT_EQ(message->image->sprite, "select0");
        EXPECT_TRUE(message->gameObject()->activeSelf());
    }
    message->ShowNewMonster();
    EXPECT_FALSE(message->gameObject()->activeSelf());
    EXPECT_TRUE(monsterScreen->activeSelf());

    LogCapture cap;
    // The loop left "select0" here; a different value makes a write by the failing call visible.
    // Index 7 must only log, leaving picture and text as they were.
    message->image->sprite = "kept";
    message->ShowMessage(7);
    EXPECT_TRUE(cap.Contains("No monster 7 for the new-monster message"));
    EXPECT_EQ(message->image->sprite, "kept");
    EXPECT_EQ(message->text->text, "NEW MONSTER AVAILABLE!");
}

TEST_F(SmallWidgetsTest, ExclamationShowsExactlyWhileAnUpgradeIsAffordable) {
    // The first level costs 100 and the second 200, so 99 coins buy nothing while exactly 100 are
    // enough.
    WriteAsset("U", R"({"type": "MonsterSpeed", "masterUpgrade": true, "values": [0, 1, 2], "prices": [100, 200]})");
    UpgradesManager::Instance()->upgrades.emplace_back("U");
    auto* mark = Add<UIExclamationWidget>("Exclamation", nullptr);
    Data().coinCount = 99;
    Frame();
    EXPECT_FALSE(mark->gameObject()->activeSelf());
    Data().coinCount = 100;
    mark->Refresh();
    EXPECT_TRUE(mark->gameObject()->activeSelf());
    // The coins still cover the first price, so the mark can only go out because no level is left
    // to buy.
    Data().gorlaxStats.speedLevel = 2; // every level bought
    mark->Refresh();
    EXPECT_FALSE(mark->gameObject()->activeSelf());
}

TEST_F(SmallWidgetsTest, PauseWindowStopsAndResumesGameTimeThroughItsBindings) {
    auto* pause = Add<UIIngamePause>("Pause", nullptr);
    pause->gameObject()->SetActive(false);
    engine::TypeRegistry::Invoke(*pause, "Show", {});
    EXPECT_TRUE(pause->IsActive());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    engine::TypeRegistry::Invoke(*pause, "Hide", {});
    EXPECT_FALSE(pause->IsActive());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(SmallWidgetsTest, HudSavesAndLoadsBackUnchanged) {
    BuildHud(2);
    auto* row = Add<UITaskStatWidget>("Row", scene.hud->gameObject());
    row->taskText = Add<engine::Text>("RowText", row->gameObject());
    row->starImage = world->CreateGameObject("RowStar", row->gameObject());
    scene.slots[1]->decorations.emplace_back(world->CreateGameObject("Frame", scene.slots[1]->gameObject()));
    auto* message = Add<UIMessage>("Message", scene.hud->gameObject());
    message->monsterIcon = UIPlace::IcoMonsterPreview;
    Add<UIExclamationWidget>("Exclamation", scene.hud->gameObject());
    Add<UIIngamePause>("Pause", scene.hud->gameObject());
    Frame();

    const std::string first = engine::SaveObjectsText({scene.hud->gameObject()});
    const auto doc = nlohmann::ordered_json::parse(first);
    // The capture spans the load only; whatever is logged while the copy is built counts as a
    // failure.
    LogCapture cap;
    ASSERT_TRUE(engine::BuildFromDocument(*world, doc, "hud copy", nullptr));
    for (const auto& line : cap.lines()) ADD_FAILURE() << line.text;
    std::vector<UIIngameController*> huds = engine::FindObjectsOfType<UIIngameController>(true);
    ASSERT_EQ(huds.size(), 2u);
    // The search may return the two HUDs in either order, so the copy is the one that is not the
    // original.
    UIIngameController* copy = huds[0] == scene.hud ? huds[1] : huds[0];
    EXPECT_EQ(engine::SaveObjectsText({copy->gameObject()}), first);
    EXPECT_NE(copy->windowInfo.get(), scene.hud->windowInfo.get()); // references point into the copy
    EXPECT_EQ(copy->windowInfo->gameObject()->transform().parent(), &copy->gameObject()->transform());
}
