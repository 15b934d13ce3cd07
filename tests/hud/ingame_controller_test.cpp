/*
 * Checks what the level HUD controller draws and where it sends button presses. Each test starts
 * on a normal level with one building task; Start then stores the control scheme, installs the
 * monster folder, builds the HUD and runs its first frame. From there a test changes the fixture's
 * bodies or the saved data, calls an update method or lets frames pass, and reads the widgets.
 * Tests that build the HUD more than once destroy the old one and run a frame in between.
 */
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "core/upgrades.h"
#include "platform/app/build_info.h"
#include "platform/render/color.h"
#include "platform/scene/type_registry.h"
#include "platform/time/time.h"

using engine::LogCapture;

struct IngameControllerTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        MakeLevels({R"([{"type": "Buildings", "count": 5}])"});
        PlayLevel(0, LevelModeEnum::normal);
    }
    void Start(Controls scheme = Controls::Both) {
        // The scheme is stored before the HUD is built because the controller acts on it at its
        // start, as the swipe test shows.
        Data().controls = static_cast<int>(scheme);
        InstallMonsterHooks();
        BuildHud();
        Frame();
    }
};

TEST_F(IngameControllerTest, HealthBarTextAndColourFollowTheBody) {
    struct Case {
        float hp, max;
        const char* text;
        float fill;
        engine::Color color;
    };
    // Current health is rounded up, so 0.4 of 10 reads 1/10 and a living monster never shows 0;
    // the maximum is printed as it is. The bar holds the unrounded share, 7.2 / 12.5 = 0.576, and
    // green and blue take the same value, running from red when empty to white when full.
    const Case cases[] = {
        {0.4f, 10, "1/10", 0.04f, {1, 0.04f, 0.04f, 1}},
        {10, 10, "10/10", 1.0f, engine::Colors::white},
        {0, 10, "0/10", 0.0f, engine::Colors::red},
        {5, 10, "5/10", 0.5f, {1, 0.5f, 0.5f, 1}},
        {-0.5f, 10, "0/10", 0.0f, engine::Colors::red}, // an overkill hit shows 0, not -0
        {7.2f, 12.5f, "8/12.5", 0.576f, {1, 0.576f, 0.576f, 1}},
        {3, 0, "3/0", 0.0f, engine::Colors::red},          // no maximum: empty bar, no division by zero
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        playerBody = MonsterBodyStatus{c.hp, c.max, 0};
        scene.hud->UpdateHP();
        EXPECT_EQ(scene.hud->hpText->text, c.text);
        EXPECT_NEAR(scene.hud->hpBar->fillAmount(), c.fill, 1e-5f);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(scene.hud->hpBar->color[k], c.color[k], 1e-5f);
    }
}

TEST_F(IngameControllerTest, HealthInTheUpgradesPercentUnitReadsAsTheShopShowsIt) {
    // A MonsterHP upgrade in percent switches the text to hundredths: 0.6 of 1.2 reads 60/120.
    // Rounding up comes after the scaling, so 0.004 becomes 0.4 and reads 1.
    WriteAsset("Hp", R"({"type": "MonsterHP", "unit": "Percent", "masterUpgrade": true, "values": [1.0, 1.2], "prices": [500]})");
    UpgradesManager::Instance()->upgrades.emplace_back("Hp");
    Start();
    const std::pair<MonsterBodyStatus, const char*> cases[] = {
        {{1.0f, 1.0f, 0}, "100/100"}, {{0.6f, 1.2f, 0}, "60/120"}, {{0.004f, 1.0f, 0}, "1/100"}, {{0.0f, 1.2f, 0}, "0/120"}};
    for (const auto& [body, text] : cases) {
        playerBody = body;
        scene.hud->UpdateHP();
        EXPECT_EQ(scene.hud->hpText->text, text);
    }
}

TEST_F(IngameControllerTest, MissingHealthWidgetsAreLoggedAndSkipped) {
    Start();
    scene.hud->hpText.reset();
    LogCapture cap;
    // The mark of 0.7 differs from the 1/4 = 0.25 that the boss below would give, so a bar still
    // at 0.7 proves that it was not drawn.
    scene.hud->bossHpBar->SetFillAmount(0.7f);
    boss = MonsterBodyStatus{1, 4, 0};
    scene.hud->UpdateHP();
    EXPECT_TRUE(cap.Contains("No HP bar"));
    EXPECT_FLOAT_EQ(scene.hud->bossHpBar->fillAmount(), 0.7f); // the whole health display is skipped
}

TEST_F(IngameControllerTest, CountsShowTheSavedChargesOrAPlus) {
    struct Case {
        int rage, meteor;
        const char* rageText;
        const char* specialText;
    };
    // Zero and negative counts both read as a plus; the -2 row keeps a minus sign from ever being
    // shown.
    const Case cases[] = {{0, 0, "+", "+"}, {3, 0, "3", "+"}, {0, 7, "+", "7"}, {-2, 1, "+", "1"}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rage) + "/" + std::to_string(c.meteor));
        Data().rageCount = c.rage;
        Data().meteorCount = c.meteor; // the monster's special ability is the meteor shower
        scene.hud->RefreshUI();
        EXPECT_EQ(scene.rageCount->text, c.rageText);
        EXPECT_EQ(scene.specialCount->text, c.specialText);
    }
}

TEST_F(IngameControllerTest, RefreshDrawsRadsAndScoreAndSkipsMissingTexts) {
    Start();
    Data().coinCount = 1234;
    // The third value is the score, which reaches the HUD through the same body status as the
    // health.
    playerBody = MonsterBodyStatus{4, 8, 560};
    scene.hud->RefreshUI();
    EXPECT_EQ(scene.hud->coinsText->text, "1234");
    EXPECT_EQ(scene.hud->scoreText->text, "Score: 560");
    EXPECT_EQ(scene.hud->hpText->text, "4/8");

    scene.hud->coinsText.reset();
    scene.hud->scoreText.reset();
    scene.hud->rageButton.reset();
    LogCapture cap;
    scene.hud->RefreshUI();
    // Unlike a missing health text, missing coin and score texts or a missing rage button are
    // passed over without a log line.
    EXPECT_TRUE(cap.lines().empty());

    // Without a monster body the numbers stay as they were.
    playerBody.reset();
    scene.hud->RefreshUI();
    EXPECT_EQ(scene.hud->hpText->text, "4/8");
}

TEST_F(IngameControllerTest, SwipeSchemeHidesTheTurnButtonsFromTheStart) {
    for (Controls scheme : {Controls::Both, Controls::Swipe, Controls::ScreenButtons}) {
        SCOPED_TRACE(engine::EnumToString(scheme));
        Start(scheme);
        const bool shown = scheme != Controls::Swipe;
        // The holder is what gets hidden, so the check goes to the button's parent.
        EXPECT_EQ(Parent(scene.hud->leftButton.get())->activeSelf(), shown);
        EXPECT_EQ(Parent(scene.hud->rightButton.get())->activeSelf(), shown);
        engine::Destroy(scene.hud->gameObject());
        Frame();
    }
}

TEST_F(IngameControllerTest, TurnButtonsSetTheInputFlagsAndTheFirstPressFadesBothOnce) {
    Start();
    auto* left = scene.hud->leftButton->GetComponent<engine::Animator>();
    auto* right = scene.hud->rightButton->GetComponent<engine::Animator>();
    Frame();
    // Asserted because the later checks mean something only if the fade starts from the shown
    // state.
    ASSERT_TRUE(Playing(left, "ControlButton_Shown"));

    scene.hud->OnRightButtonDown();
    EXPECT_TRUE(control->rightButtonPressed);
    EXPECT_TRUE(scene.hud->buttonsFaded());
    Frame();
    // Only the right button was pressed, yet the left one fades too.
    EXPECT_TRUE(Playing(left, "ControlButton_Hide"));
    EXPECT_TRUE(Playing(right, "ControlButton_Hide"));
    scene.hud->OnRightButtonUp();
    EXPECT_FALSE(control->rightButtonPressed);

    // Later presses only steer: the buttons are not faded again.
    left->Play("ControlButton_Shown");
    // Both animators are put back to the shown state by hand; otherwise a second fade would look
    // the same as the first one.
    right->Play("ControlButton_Shown");
    Frame();
    scene.hud->OnLeftButtonDown();
    EXPECT_TRUE(control->leftButtonPressed);
    Frame();
    EXPECT_TRUE(Playing(left, "ControlButton_Shown"));
    EXPECT_TRUE(Playing(right, "ControlButton_Shown"));
    scene.hud->OnLeftButtonUp();
    EXPECT_FALSE(control->leftButtonPressed);
}

TEST_F(IngameControllerTest, AbilityButtonsForwardToTheInputThroughBindings) {
    Start();
    // Calls the handlers by name through the type registry, so their registration is tested as
    // well. One click against two shows that the names are not mixed up.
    engine::TypeRegistry::Invoke(*scene.hud, "OnRageButtonClick", {});
    engine::TypeRegistry::Invoke(*scene.hud, "OnFireBreathButtonClick", {});
    engine::TypeRegistry::Invoke(*scene.hud, "OnFireBreathButtonClick", {});
    EXPECT_EQ(control->rageClicks, 1);
    EXPECT_EQ(control->fireBreathClicks, 2);

    // No input component (or no input subsystem): the clicks do nothing.
    monsters->SetEnabled(false);
    scene.hud->UpdateUserControl();
    scene.hud->OnRageButtonClick();
    scene.hud->OnLeftButtonDown();
    EXPECT_EQ(control->rageClicks, 1);
    EXPECT_FALSE(control->leftButtonPressed);
}

TEST_F(IngameControllerTest, BossBarShowsAfterATenthOfASecondExactlyWhenABossExists) {
    for (bool withBoss : {false, true}) {
        SCOPED_TRACE(withBoss ? "boss" : "no boss");
        // Set before Start, so the boss is already there when the controller first looks.
        boss = withBoss ? std::optional<MonsterBodyStatus>(MonsterBodyStatus{30, 40, 0}) : std::nullopt;
        Start();
        Frame(3); // 0.06 s of game time after the start
        EXPECT_TRUE(scene.bossBarParent->activeSelf());
        // A frame is 0.02 s, so these three bring the time from 0.06 to 0.12 s, past the tenth of
        // a second after which the bar is decided.
        Frame(3);
        EXPECT_EQ(scene.bossBarParent->activeSelf(), withBoss);
        if (withBoss) {
            // The fill is the boss's share of its health, 30 / 40.
            EXPECT_FLOAT_EQ(scene.hud->bossHpBar->fillAmount(), 0.75f);
        }
        engine::Destroy(scene.hud->gameObject());
        Frame();
    }
}

TEST_F(IngameControllerTest, StartReleasesAClockLeftStoppedByTheLastScene) {
    // Two windows of the last scene left open: the count stands at 2 and the clock is stopped.
    for (const char* name : {"Stale1", "Stale2"}) Add<UIBaseWindow>(name, nullptr)->Show();
    // Makes sure the stale state is really there; without it the zero after Start would prove
    // nothing.
    ASSERT_EQ(UIBaseWindow::TimeStoppedCount(), 2);
    Start();
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(IngameControllerTest, FrameCounterShowsInCheatModeOrADevelopmentBuild) {
    Game().cheatMode = false;
    Start();
    // With cheat mode off, the build alone decides, so the expected value follows the build the
    // test runs in.
    EXPECT_EQ(scene.hud->fpsCounter->activeSelf(), engine::kDevelopmentBuild);
    engine::Destroy(scene.hud->gameObject());
    Frame();
    Game().cheatMode = true;
    Start();
    EXPECT_TRUE(scene.hud->fpsCounter->activeSelf());
}

TEST_F(IngameControllerTest, MonsterChangeRebindsWhileEnabled) {
    std::vector<std::string> pictured;
    InstallMonsterHooks();
    // The frame is held back here, unlike in Start, so that the picture switchers below are in
    // place before the controller first asks for pictures.
    BuildHud();
    for (engine::Button* button : {scene.hud->rageButton.get(), scene.hud->fireBreathButton.get()})
        button->gameObject()->AddComponent<FakePictureSwitcher>()->onShow = [&pictured, name = button->gameObject()->name()] {
            pictured.push_back(name);
        };
    Frame();
    EXPECT_EQ(pictured, (std::vector<std::string>{"RageButton", "FireBreathButton"}));
    EXPECT_EQ(scene.hud->playerControl(), control);

    FakeUserControl* other = Add<FakeUserControl>("OtherSelector", nullptr);
    monsters->controls = other;
    Data().meteorCount = 9;
    // The checks follow with no frame between, so the controller must rebind, refresh the counts
    // and show the pictures while the event is being raised.
    GameManager::onMonsterChanged().Raise();
    EXPECT_EQ(scene.hud->playerControl(), other);
    EXPECT_EQ(scene.specialCount->text, "9");
    // Two pictures from the start and two from the change.
    EXPECT_EQ(pictured.size(), 4u);

    // A disabled controller must no longer react, so the count stays at 4 after the second event.
    scene.hud->SetEnabled(false);
    GameManager::onMonsterChanged().Raise();
    EXPECT_EQ(pictured.size(), 4u);
}

TEST_F(IngameControllerTest, GameManagerFindsTheLevelsController) {
    LogCapture cap;
    // Before any HUD exists the lookup gives null and logs it, instead of failing.
    EXPECT_EQ(Game().IngameUI(), nullptr);
    EXPECT_TRUE(cap.Contains("Bad ingame UI"));
    Start();
    EXPECT_EQ(Game().IngameUI(), scene.hud);
}

TEST_F(IngameControllerTest, ResetTakesTheWidgetsByTheirNames) {
    Start();
    // BuildHud leaves the counter hidden; it is made active before Reset looks for the widgets by
    // name.
    scene.hud->fpsCounter->SetActive(true);
    // This controller starts with no widgets assigned, so whatever it holds after Reset came from
    // the search.
    auto* fresh = Add<UIIngameController>("Fresh", nullptr);
    fresh->Reset();
    EXPECT_EQ(fresh->rageButton.get(), scene.hud->rageButton.get());
    EXPECT_EQ(fresh->coinsText.get(), scene.hud->coinsText.get());
    EXPECT_EQ(fresh->scoreText.get(), scene.hud->scoreText.get());
    EXPECT_EQ(fresh->fpsCounter.get(), scene.hud->fpsCounter.get());
}
