/*
 * Checks upgrade levels, the values and texts derived from them, and the widgets that sell them.
 * Levels live in the saved state, while assets hold the values and prices; several upgrade types
 * can read one saved level, but one of them at most may write it. The fixture writes five small
 * assets and builds the managers from them. Tests then set a saved level, ask the manager or press
 * a button, and compare the coins, levels, texts and log lines that result.
 */
#include <gtest/gtest.h>

#include "core/upgrade_screen.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "core_fixture.h"

using engine::LogCapture;

struct UpgradesTest : CoreFixture {
    void SetUp() override {
        CoreFixture::SetUp();
        // The assets are written before MakeManagers is given their names. Each master lists one
        // more value than prices: six values and five prices give levels 0 to 5, with price i
        // leading from level i to i + 1.
        WriteAsset("up/HP", R"({"type": "MonsterHP", "unit": "Percent", "title": "Health", "masterUpgrade": true,
                                "values": [1, 1.25, 1.5, 1.75, 2, 2.5], "prices": [100, 200, 300, 400, 500]})");
        WriteAsset("up/HPStart", R"({"type": "MonsterHPStart", "values": [10, 20, 30, 40, 50, 60]})");
        WriteAsset("up/Rage", R"({"type": "AbilityRageTime", "unit": "Second", "title": "Rage", "masterUpgrade": true,
                                  "values": [8, 9, 10], "prices": [50, 60]})");
        // This and the laser upgrade have no prices and follow the rage level, as HPStart follows
        // that of HP.
        WriteAsset("up/Strong", R"({"type": "MonsterStrongDamage", "values": [1, 2, 3]})");
        WriteAsset("up/Laser", R"({"type": "AbilityLaserBotTime", "values": [5, 6, 7]})");
        ManagerSetup setup = SimpleContent(1, {{0, 0}});
        setup.upgrades = {"up/HP", "up/HPStart", "up/Rage", "up/Strong", "up/Laser"};
        MakeManagers(setup);
    }
    UpgradesManager& Upgrades() { return *UpgradesManager::InstanceOrNull(); }

    // A buy button with every part it draws.
    UIBuyUpgradeWidget* MakeButton(const std::string& upgrade, engine::GameObject* parent = nullptr) {
        engine::GameObject* object = world->CreateGameObject("Button", parent);
        object->AddComponent<engine::Button>();
        UIBuyUpgradeWidget* button = object->AddComponent<UIBuyUpgradeWidget>();
        auto text = [&](const char* name) {
            return engine::Ref<engine::Text>(world->CreateGameObject(name, object)->AddComponent<engine::Text>());
        };
        button->priceText = text("Price");
        button->levelText = text("Level");
        button->title = text("Title");
        button->progressImage = engine::Ref<engine::Image>(world->CreateGameObject("Bar", object)->AddComponent<engine::Image>());
        button->icon = engine::Ref<engine::Image>(world->CreateGameObject("Icon", object)->AddComponent<engine::Image>());
        button->buyButton = engine::Ref<engine::Button>(world->CreateGameObject("Buy", object)->AddComponent<engine::Button>());
        if (!upgrade.empty()) button->upgrade = engine::Asset<Upgrade>(upgrade);
        return button;
    }
};

TEST_F(UpgradesTest, FollowersReadTheirMastersLevel) {
    Data().coinCount = 10000;
    Upgrades().SetUpgradeLevel(UpgradeType::MonsterHP, 2);
    Upgrades().SetUpgradeLevel(UpgradeType::AbilityRageTime, 1);
    // Level 2 picks the third value of both health upgrades, 1.5 and 30. Rage level 1 picks the
    // second value of its two followers here, 2 and 6.
    EXPECT_EQ(Upgrades().GetUpgradeValue(UpgradeType::MonsterHP), 1.5f);
    EXPECT_EQ(Upgrades().GetUpgradeValue(UpgradeType::MonsterHPStart), 30.0f);
    EXPECT_EQ(Upgrades().GetUpgradeValue(UpgradeType::MonsterStrongDamage), 2.0f);
    EXPECT_EQ(Upgrades().GetUpgradeValue(UpgradeType::AbilityLaserBotTime), 6.0f);
    EXPECT_NE(ReadState().find(R"("rageLevel":1,"hpLevel":2)"), std::string::npos);

    LogCapture cap;
    Upgrades().SetUpgradeLevel(UpgradeType::MonsterHPStart, 4); // not writable
    EXPECT_TRUE(cap.Contains("Bad upgrade MonsterHPStart"));
    EXPECT_EQ(Data().gorlaxStats.hpLevel, 2);
    Upgrades().SetUpgradeLevel(UpgradeType::MonsterHP, 9); // out of the values: logged, still written
    EXPECT_TRUE(cap.Contains("Bad upgrade level 9"));
    EXPECT_EQ(Data().gorlaxStats.hpLevel, 9);
    // The stored 9 is past the last index, 5, so reading falls back to the last value, 2.5.
    EXPECT_EQ(Upgrades().GetUpgradeValue(UpgradeType::MonsterHP), 2.5f);
    EXPECT_TRUE(cap.Contains("No corresponding value set for up/HP, level 9. Using max value."));
}

TEST_F(UpgradesTest, EveryTypeReadsItsSavedLevelAndOnlyMastersWriteIt) {
    // magnet, speed, firebreath, rage, hp, timer, hpRefill, meteorShower, damage, turnSpeed
    const PersistentGorlaxStats saved{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case { UpgradeType type; int level; bool writable; };
    // The six types that read 4 share the rage level, and AbilityRageTime alone among them may
    // write it. No row expects 3 or 8: the saved firebreath and meteor shower levels are read by
    // none of these types.
    const Case cases[] = {
        {UpgradeType::MagnetRadius, 1, true},           {UpgradeType::MagnetAcceleration, 1, false},
        {UpgradeType::AbilityFirebreathAngle, 4, false}, {UpgradeType::AbilityRageTime, 4, true},
        {UpgradeType::MonsterSpeed, 2, true},           {UpgradeType::LevelTimer, 6, true},
        {UpgradeType::MonsterHP, 5, true},              {UpgradeType::MonsterHPStart, 5, false},
        {UpgradeType::MonsterHpRefill, 7, true},        {UpgradeType::AbilityMeteorShowerCount, 4, false},
        {UpgradeType::AbilityLaserBotTime, 4, false},   {UpgradeType::AbilityMeteorMaxRadius, 4, false},
        {UpgradeType::MonsterDamage, 9, true},          {UpgradeType::MonsterTurnSpeed, 10, true},
        {UpgradeType::MonsterStrongDamage, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UpgradeTypeText(c.type));
        Data().gorlaxStats = saved;
        EXPECT_EQ(Upgrades().GetUpgradeLevel(c.type), c.level);
        EXPECT_EQ(UpgradesManager::IsWritable(c.type), c.writable);
        LogCapture cap;
        Upgrades().SetUpgradeLevel(c.type, 0);
        EXPECT_EQ(cap.Contains("Bad upgrade " + UpgradeTypeText(c.type)), !c.writable);
        EXPECT_EQ(Upgrades().GetUpgradeLevel(c.type), c.writable ? 0 : c.level);
        // Exactly the one saved level moved, and only for a writable type.
        const PersistentGorlaxStats& now = Data().gorlaxStats;
        const int before[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        const int after[] = {now.magnetLevel, now.speedLevel, now.firebreathLevel, now.rageLevel, now.hpLevel,
                             now.timerLevel, now.hpRefillLevel, now.meteorShowerLevel, now.damageLevel,
                             now.turnSpeedLevel};
        int moved = 0;
        for (int i = 0; i < 10; ++i) moved += before[i] != after[i] ? 1 : 0;
        EXPECT_EQ(moved, c.writable ? 1 : 0);
    }
}

TEST_F(UpgradesTest, MissingRecordsAndBadLevelsGiveLoggedNeutralValues) {
    LogCapture cap;
    // The fixture has no asset for MonsterSpeed, so its value is 0, although its saved level can
    // be read, as the table test shows.
    EXPECT_EQ(Upgrades().GetUpgradeValue(UpgradeType::MonsterSpeed), 0.0f);
    EXPECT_TRUE(cap.Contains("No upgrade data for MonsterSpeed"));
    EXPECT_EQ(Upgrades().GetUpgradeLevel(UpgradeType::None), -1);
    // 16 has no name to print, so the log falls back to the number itself.
    EXPECT_EQ(Upgrades().GetUpgradeLevel(static_cast<UpgradeType>(16)), -1);
    EXPECT_TRUE(cap.Contains("No level value for None"));
    EXPECT_TRUE(cap.Contains("No level value for 16"));
    Data().gorlaxStats.hpLevel = -3; // a bad saved level
    // A level below the range gives 0, unlike one above it, which takes the last value.
    EXPECT_EQ(Upgrades().GetUpgradeValue(UpgradeType::MonsterHP), 0.0f);
    EXPECT_TRUE(cap.Contains("Bad level"));
    Upgrade empty;
    empty.assetName = "Empty";
    EXPECT_EQ(empty.GetValue(2), 0.0f);
    EXPECT_TRUE(cap.Contains("No value set for Empty, level 2"));
}

TEST_F(UpgradesTest, ValueStringsAndDescriptions) {
    Upgrade u;
    // 12.5 gives 13sec, so this half goes up and not to the even 12, while 0.25 drops to 0sec.
    // Without a unit the decimals stay, but a whole 10 gets no trailing point.
    const std::tuple<Upgrade::Unit, float, const char*> values[] = {
        {Upgrade::Unit::Percent, 0.25f, "25%"}, {Upgrade::Unit::Second, 0.25f, "0sec"},
        {Upgrade::Unit::Second, 12.5f, "13sec"}, {Upgrade::Unit::Multiplier, 2.0f, "2x"},
        {Upgrade::Unit::None, 1.5f, "1.5"},      {Upgrade::Unit::None, 10.0f, "10"},
    };
    for (auto [unit, value, text] : values) {
        u.unit = unit;
        EXPECT_EQ(u.ValueString(value), text);
    }
    u.unit = Upgrade::Unit::Multiplier;
    u.values = {1, 2, 4};
    u.description = "Now {CURRENT}, +{STEP} to {NEXT} of {TOTAL}";
    u.descriptionMax = "Max {CURRENT} ({STEP}) {NEXT}/{TOTAL}";
    const std::string g = "<color=green>";
    const std::string e = "</color>";
    // At level 0 the current value is 1 and the next 2, so the step is 1; the total is the last
    // value, 4.
    EXPECT_EQ(u.GetDescription(0), "Now " + g + "1x" + e + ", +" + g + "1x" + e + " to " + g + "2x" + e + " of " + g + "4x" + e);
    EXPECT_EQ(u.GetDescription(-5), u.GetDescription(0));
    // At the last level there is no next value: next repeats the current 4, the step is 0 and
    // descriptionMax is used. Levels outside the range, -5 and 7, are clamped to 0 and 2.
    EXPECT_EQ(u.GetDescription(2), "Max " + g + "4x" + e + " (" + g + "0x" + e + ") " + g + "4x" + e + "/" + g + "4x" + e);
    EXPECT_EQ(u.GetDescription(7), u.GetDescription(2));
}

TEST_F(UpgradesTest, BuyButtonShowsProgressAndBuys) {
    UIBuyUpgradeWidget* button = MakeButton("up/HP");
    Data().coinCount = 250;

    button->UpdateUI();
    EXPECT_EQ(button->levelText->text, "Level: 0/5");
    EXPECT_EQ(button->priceText->text, "100");
    EXPECT_EQ(button->title->text, "HEALTH");
    EXPECT_TRUE(button->buyButton->gameObject()->activeSelf());
    EXPECT_TRUE(UpgradesManager::InstanceOrNull()->IsUpgradePossible());

    // Pays 100 of the 250 and raises level 0 to 1. The press refreshes the texts itself, with no
    // UpdateUI call between, and one level of five fills 1/5 of the bar.
    button->OnBuyPressed();
    EXPECT_EQ(Data().coinCount, 150);
    EXPECT_EQ(Data().gorlaxStats.hpLevel, 1);
    EXPECT_EQ(button->levelText->text, "Level: 1/5");
    EXPECT_NEAR(button->progressImage->fillAmount(), 0.2f, 1e-6);
    EXPECT_EQ(button->progressImage->color, engine::Colors::white);

    engine::GameObject* map = world->CreateGameObject("Map");
    FakeMapScreen* mapScreen = map->AddComponent<FakeMapScreen>();
    button->uiMapScreen = engine::Ref<engine::Component>(mapScreen);
    button->OnBuyPressed(); // 150 < 200
    EXPECT_EQ(mapScreen->notEnoughRads, 1);
    EXPECT_EQ(Data().coinCount, 150);
    Data().coinCount = 100; // the rage upgrade costs 60, health 200: nothing affordable beyond that check
    Data().gorlaxStats.rageLevel = 2;
    EXPECT_FALSE(UpgradesManager::InstanceOrNull()->IsUpgradePossible());

    // Complete (and past the prices, as an old save may hold): full yellow bar, no buy button, price 0.
    for (int saved : {5, 8}) {
        SCOPED_TRACE(saved);
        Data().gorlaxStats.hpLevel = saved;
        // Cleared so that UpdateUI has to work out completion from the saved level and not from
        // the previous round.
        button->upgradeComplete = false;
        button->UpdateUI();
        EXPECT_EQ(button->levelText->text, "Level: 5/5");
        EXPECT_EQ(button->priceText->text, "0");
        EXPECT_FALSE(button->buyButton->gameObject()->activeSelf());
        EXPECT_EQ(button->progressImage->fillAmount(), 1.0f);
        EXPECT_EQ(button->progressImage->color, engine::Colors::yellow);
        const int radsRefreshed = mapScreen->radsUpdates;
        button->OnBuyPressed();
        // A press on a complete upgrade refreshes the map screen's rads once, but spends nothing
        // and leaves a saved 8 as it is, not lowered to 5.
        EXPECT_EQ(mapScreen->radsUpdates, radsRefreshed + 1);
        EXPECT_EQ(Data().coinCount, 100);
        EXPECT_EQ(Data().gorlaxStats.hpLevel, saved);
    }
}

// The price is enough: health's first level (100 rads) is bought with exactly 100, and is neither
// offered nor bought with one rad less. The rage upgrade is complete, so health alone is in question.
TEST_F(UpgradesTest, AnUpgradeIsBoughtWithExactlyItsPrice) {
    UIBuyUpgradeWidget* button = MakeButton("up/HP");
    struct Case {
        int rads;
        bool bought;
    };
    for (const Case c : {Case{99, false}, Case{100, true}, Case{101, true}}) {
        SCOPED_TRACE(c.rads);
        Data().gorlaxStats.hpLevel = 0;
        Data().gorlaxStats.rageLevel = 2;
        Data().coinCount = c.rads;
        EXPECT_EQ(UpgradesManager::InstanceOrNull()->IsUpgradePossible(), c.bought);
        button->OnBuyPressed();
        EXPECT_EQ(Data().gorlaxStats.hpLevel, c.bought ? 1 : 0);
        EXPECT_EQ(Data().coinCount, c.bought ? c.rads - 100 : c.rads);
    }
}

TEST_F(UpgradesTest, AMasterThatBuyingCannotRaiseCostsNothing) {
    WriteAsset("up/Odd", R"({"type": "MonsterHPStart", "masterUpgrade": true, "values": [1, 2], "prices": [10]})");
    UIBuyUpgradeWidget* button = MakeButton("up/Odd");
    // The list is replaced so that this odd master is the sole candidate. Its price of 10 is
    // within the 50 coins, so the refusal comes from the type, which SetUpgradeLevel does not
    // write.
    Upgrades().upgrades = {engine::Asset<Upgrade>("up/Odd")};
    Data().coinCount = 50;
    EXPECT_FALSE(Upgrades().IsUpgradePossible());
    LogCapture cap;
    button->OnBuyPressed();
    EXPECT_TRUE(cap.Contains("Bad upgrade MonsterHPStart"));
    EXPECT_EQ(Data().coinCount, 50);
}

TEST_F(UpgradesTest, ScreenListsTheMasterUpgrades) {
    engine::GameObject* window = world->CreateGameObject("UpgradeWindow");
    UIUpgradeScreen* screen = window->AddComponent<UIUpgradeScreen>();
    engine::GameObject* container = world->CreateGameObject("Upgrades", window);
    screen->upgradeContainer = engine::Ref<engine::GameObject>(container);
    // The template has to stand in the container before Frame, during which the screen fills its
    // list with copies of it.
    engine::GameObject* templateButton = MakeButton("", container)->gameObject();
    Frame();
    // Five upgrades are configured, but the three followers are not for sale. The assert guards
    // the indexing below.
    ASSERT_EQ(screen->buttons().size(), 2u);
    EXPECT_FALSE(templateButton->activeSelf());
    EXPECT_EQ(screen->buttons()[0]->upgrade.name(), "up/HP");
    EXPECT_EQ(screen->buttons()[1]->upgrade.name(), "up/Rage");
    EXPECT_EQ(screen->buttons()[1]->levelText->text, "Level: 0/2");
    EXPECT_NE(screen->buttons()[1]->levelText.get(), screen->buttons()[0]->levelText.get()); // each copy has its own
    Data().gorlaxStats.rageLevel = 1;
    // One call on the screen refreshes its buttons, so they need not be updated one by one.
    screen->UpdateUI();
    EXPECT_EQ(screen->buttons()[1]->levelText->text, "Level: 1/2");
    EXPECT_EQ(screen->buttons()[0]->title->text, "HEALTH");
}
