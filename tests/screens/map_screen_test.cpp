// The map: level buttons and their locks, the play window's modes and hard-mode locks, the locked-level
// and no-rads windows, the new-monster message and the progress reset.
#include "screens/level_fixture.h"

#include <functional>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "platform/log/log.h"
#include "screens/map_screen.h"
#include "screens/map_windows.h"
#include "screens/screen_seams.h"
#include "screens/shop_screen.h"

namespace {
// Checks what the map screen and its play, locked-level and no-rads windows show, charge and save.
// A test writes level assets and managers with WriteLevels, builds the scene with MakeMap, and
// then lets a frame or some time pass so that the map creates its level buttons. After that it
// edits the saved state through Data(), calls the windows' handlers directly and compares the
// widgets with the saved state. The stars and rads in Data() are the state shared by the map and
// its windows, so a change made there shows on the map only after a refresh.
struct FakeMessage : engine::Behaviour, INewMonsterMessage {
    // Keeps one entry per call, so a test can check how often the message came as well as which
    // monster it named.
    std::vector<int> shown;
    void ShowMessage(int monsterOffset) override { shown.push_back(monsterOffset); }
};
} // namespace

// The raw pointers refer to the objects of the latest MakeMap call. A second call in the same test
// points them at the new scene, while Data() carries over.
class MapScreenTest : public LevelFixture {
protected:
    UIMapScreen* map = nullptr;
    UIWindowPlay* play = nullptr;
    UIWindowLocked* locked = nullptr;
    UIWindowNoCoins* noCoins = nullptr;
    engine::GameObject* row = nullptr;

    // Levels with these star costs (the last one a boss level when `boss`), scenes S0, S1...
    void WriteLevels(const std::vector<int>& starCosts, bool boss = false) {
        // The names collected here go to MakeManagers in cost order, so the index in starCosts is
        // also the index in Data().levelData and in the scene name: cost 1 belongs to asset L1 and
        // scene S1.
        std::vector<std::string> names;
        for (size_t i = 0; i < starCosts.size(); ++i) {
            const bool isBoss = boss && i + 1 == starCosts.size();
            // The doubled braces are fmt's escape for the literal braces of the JSON. Only level 0
            // starts unlocked; the others have to be opened by stars or by the price of 800.
            WriteAsset("L" + std::to_string(i),
                       fmt::format(R"({{"scene": "S{}", "unlocked": {}, "unlockStarsCost": {}, "unlockCost": 800,
                                       "freeplayCost": 300, "bossMode": {}}})",
                                   i, i == 0 ? "true" : "false", starCosts[i], isBoss ? "true" : "false"));
            names.push_back("L" + std::to_string(i));
        }
        MakeManagers(names);
    }
    engine::GameObject* Shown(engine::GameObject* parent, const std::string& name, bool active = true) {
        engine::GameObject* o = Child(parent, name);
        o->SetActive(active);
        return o;
    }
    // Each ref points at the inner Star and not at the slot around it, so activeSelf on an entry
    // tells whether that star is lit.
    template <size_t N> void Slots(engine::GameObject* parent, std::array<engine::Ref<engine::GameObject>, N>& slots) {
        for (size_t i = 0; i < N; ++i)
            slots[i] = engine::Ref<engine::GameObject>(Child(Child(parent, "Slot" + std::to_string(i)), "Star"));
    }
    // The map with a row holding one template button and the coming-soon button, and its windows.
    void MakeMap() {
        // The batch lives until the function returns, so every object is created and every ref is
        // set within its scope.
        engine::CreationBatch batch(*world);
        engine::GameObject* root = world->CreateGameObject("Map");
        map = root->AddComponent<UIMapScreen>();
        map->starsText = engine::Ref<engine::Text>(Child(root, "Stars")->AddComponent<engine::Text>());
        map->gameCashText = engine::Ref<engine::Text>(Child(root, "Cash")->AddComponent<engine::Text>());
        row = Child(root, "Row");
        map->levelButtonsRoot = engine::Ref<engine::GameObject>(row);
        // The button that the level buttons are modelled on. It has to carry every ref the map
        // fills in, and once the buttons exist it is hidden and not counted among them.
        engine::GameObject* button = Child(row, "Template");
        button->AddComponent<engine::Button>();
        auto* widget = button->AddComponent<UILevelButtonWidget>();
        widget->textId = engine::Ref<engine::Text>(Child(button, "Text")->AddComponent<engine::Text>());
        widget->imgLock = engine::Ref<engine::GameObject>(Child(button, "Lock"));
        widget->starsNormal = engine::Ref<engine::GameObject>(Child(button, "StarsNormal"));
        widget->starsHM1 = engine::Ref<engine::GameObject>(Child(button, "HM1"));
        widget->starsHM2 = engine::Ref<engine::GameObject>(Child(button, "HM2"));
        widget->exclamationIcon = engine::Ref<engine::GameObject>(Child(button, "Exclamation"));
        Slots(button, widget->starsTier1);
        Slots(button, widget->starsTier2);
        Slots(button, widget->starsTier3);
        // Has no level behind it; the first test checks that it stays the last child of the row
        // once the level buttons are in.
        Child(row, "ComingSoon");

        engine::GameObject* playObject = Child(root, "Play");
        play = playObject->AddComponent<UIWindowPlay>();
        play->mapscreen = engine::Ref<UIMapScreen>(map);
        play->hardmode1Locker = engine::Ref<engine::GameObject>(Child(playObject, "Lock1"));
        play->hardmode2Locker = engine::Ref<engine::GameObject>(Child(playObject, "Lock2"));
        play->hardmode1Text = engine::Ref<engine::GameObject>(Child(playObject, "Text1"));
        play->hardmode2Text = engine::Ref<engine::GameObject>(Child(playObject, "Text2"));
        play->starsHM1 = engine::Ref<engine::GameObject>(Child(playObject, "HM1"));
        play->starsHM2 = engine::Ref<engine::GameObject>(Child(playObject, "HM2"));
        Slots(playObject, play->starsTier1);
        Slots(playObject, play->starsTier2);
        Slots(playObject, play->starsTier3);
        map->windowPlay = engine::Ref<UIWindowPlay>(play);

        // One no-rads window is shared by the map, the play window and the locked window, so
        // noCoins->IsActive() answers for a refused purchase from either of the two windows that
        // sell.
        engine::GameObject* noCoinsObject = Child(root, "NoCoins");
        noCoins = noCoinsObject->AddComponent<UIWindowNoCoins>();
        map->windowNoCoins = engine::Ref<UIWindowNoCoins>(noCoins);
        play->windowNoCoins = engine::Ref<UIWindowNoCoins>(noCoins);

        engine::GameObject* lockedObject = Child(root, "Locked");
        locked = lockedObject->AddComponent<UIWindowLocked>();
        locked->mapscreen = engine::Ref<UIMapScreen>(map);
        locked->windowNoCoins = engine::Ref<UIWindowNoCoins>(noCoins);
        locked->unlockText = engine::Ref<engine::Text>(Child(lockedObject, "UnlockText")->AddComponent<engine::Text>());
        locked->levelUnlockButtonText = engine::Ref<engine::Text>(Child(lockedObject, "Price")->AddComponent<engine::Text>());
        map->windowLocked = engine::Ref<UIWindowLocked>(locked);
    }
    // Takes the zero-based level index, so Button(1) is the one labelled "Level 2". Because of
    // at(), a call before the map has built its buttons throws instead of reading past the end.
    UILevelButtonWidget* Button(int i) { return map->buttons().at(static_cast<size_t>(i)).get(); }
    bool LockShown(int i) { return Button(i)->imgLock->activeSelf(); }
    // Earns the first `tasks` task stars of a mode and, with `enemy`, its enemy star.
    static void Earn(std::array<bool, 5>& stars, bool& enemyStar, int tasks, bool enemy) {
        // Only sets stars and never clears earlier ones, whereas the enemy star is overwritten
        // with the argument. tasks must not exceed 5, the size of the array.
        for (int i = 0; i < tasks; ++i) stars[static_cast<size_t>(i)] = true;
        enemyStar = enemy;
    }
};

TEST_F(MapScreenTest, LevelButtonsOpenExactlyWhenTheStarTotalReachesTheirCost) {
    // With 3 stars earned below, the costs 3 and 4 lie on either side of the limit: level 1 just
    // opens and level 2 is one star short.
    WriteLevels({0, 3, 4});
    MakeMap();
    // Set before the first frame, so the map already counts these stars when it first draws its
    // buttons.
    Earn(Data().levelData[0].starsEarned, Data().levelData[0].enemyStarEarned, 2, true); // 3 stars
    Frame();
    ASSERT_EQ(map->buttons().size(), 3u);
    EXPECT_EQ(map->starsText->text, "3");
    EXPECT_FALSE(row->transform().Find("Template")->gameObject()->activeSelf());
    EXPECT_EQ(row->transform().children().back()->name(), "ComingSoon"); // stays after the buttons
    EXPECT_EQ(Button(1)->textId->text, "Level 2");
    EXPECT_FALSE(LockShown(0));
    EXPECT_FALSE(LockShown(1)); // 3 stars reach a cost of 3
    EXPECT_TRUE(LockShown(2));
    EXPECT_FALSE(Button(2)->gameObject()->GetComponent<engine::Button>()->interactable);
    // The refresh does more than draw: it also writes the opened level into the saved state.
    EXPECT_TRUE(Data().levelData[1].unlocked);
    EXPECT_FALSE(Data().levelData[2].unlocked);
    EXPECT_TRUE(Button(1)->exclamationIcon->activeSelf()); // open, not played
    EXPECT_FALSE(Button(0)->exclamationIcon->activeSelf());
    // Task star i shows in slot 3 - i, slot 0 the enemy star.
    EXPECT_TRUE(Button(0)->starsTier1[3]->activeSelf());
    // Two tasks were earned: task 0 lights slot 3 and task 1 lights slot 2, while task 2 would be
    // slot 1 and stays dark.
    EXPECT_TRUE(Button(0)->starsTier1[2]->activeSelf());
    EXPECT_FALSE(Button(0)->starsTier1[1]->activeSelf());
    EXPECT_TRUE(Button(0)->starsTier1[0]->activeSelf());

    // A click on an open level opens the play window; on a locked one it does nothing.
    Button(2)->OnClick();
    EXPECT_FALSE(play->IsActive());
    Button(1)->OnClick();
    EXPECT_TRUE(play->IsActive());
    EXPECT_EQ(play->levelId(), 1);
}

TEST_F(MapScreenTest, HardModesOpenWithEveryStarOfTheModeBelowAndTheMapsProgress) {
    struct Case {
        const char* name;
        std::vector<int> costs;
        int normalTasks;
        bool enemy;
        int extraStars; // stars on another level
        bool boss;
        bool hard1Open;
    };
    // Hard 1 needs the mode below completed and a star total that reaches the third level's cost.
    // In the first two cases the total is 3 + 1 + 1 = 5, which meets a cost of 5 but not one of 6.
    // In the third the total of 2 + 1 + 3 = 6 is well over the cost of 2, so only the missing
    // normal star keeps the mode shut.
    const Case cases[] = {
        {"all normal stars, total reaches the third level", {0, 1, 5, 40}, 3, true, 1, false, true},
        {"all normal stars, total short of the third level", {0, 1, 6, 40}, 3, true, 1, false, false},
        {"one normal star missing", {0, 1, 2, 40}, 2, true, 3, false, false},
        {"boss level: one star is enough", {0, 1, 1, 40}, 1, false, 0, true, true},
        {"a list of two levels: the rule is skipped", {0, 1}, 3, true, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each pass first ends that state and starts
        // a new one; the last SetUp is matched by the framework's own TearDown. Without this,
        // stars and the level to load would leak from one case into the next.
        TearDown();
        SetUp();
        WriteLevels(c.costs);
        MakeMap();
        PersistentLevelData& level = Data().levelData[0];
        Earn(level.starsEarned, level.enemyStarEarned, c.normalTasks, c.enemy);
        // Hard 2 stars of another level raise the total without completing any mode of level 0,
        // which keeps the two conditions apart.
        for (int i = 0; i < c.extraStars; ++i) Data().levelData[1].starsEarnedHM2[static_cast<size_t>(i)] = true;
        // Has to exist before the frame and Init, since the message about the skipped rule is
        // logged while they run.
        engine::LogCapture log;
        Frame();
        // The boss flag reaches the window only through this argument, as the level assets are
        // written without it. That is why the map button is not compared in the boss case further
        // down.
        play->Init(0, c.boss);
        EXPECT_EQ(!play->hardmode1Locker->activeSelf(), c.hard1Open);
        EXPECT_EQ(play->starsHM1->activeSelf(), c.hard1Open);
        EXPECT_TRUE(play->hardmode2Locker->activeSelf()); // nothing earned in hard 1
        if (c.costs.size() < 4) {
            EXPECT_TRUE(log.Contains("No level 3 in the list: hard mode rule skipped"));
        }
        if (!c.boss) {
            EXPECT_EQ(Button(0)->starsHM1->activeSelf(), c.hard1Open);
        }

        // Called whether or not the mode is open: the handler itself has to refuse a locked mode,
        // leaving the level to load empty.
        play->LevelStartHard1();
        EXPECT_EQ(LevelLoader::levelToLoad(), c.hard1Open ? "S0" : "");
        if (c.hard1Open) {
            EXPECT_EQ(LevelDataClass::levelMode(), LevelModeEnum::hard1);
        }
    }
}

TEST_F(MapScreenTest, EachStartSetsItsModeBeforeTheLevelLoads) {
    // Costs of 0 always satisfy the star total, and four entries give the hard mode rule its third
    // level, so only the stars of the modes decide here.
    WriteLevels({0, 0, 0, 0});
    MakeMap();
    Frame();
    // The mode the level session sees as the load starts: its level report carries it.
    std::vector<std::string> reported;
    const engine::Connection reports = CoreEvents::Current().onReport.Subscribe(
        [&](const std::string& name, const engine::AnalyticsParams& params) {
            // The first parameter of level_start is taken as the mode text; std::get throws if it
            // holds another type, which fails the test.
            if (name == "level_start") reported.push_back(std::get<std::string>(params[0].value));
        });
    struct Case {
        std::function<void(UIWindowPlay&)> start;
        const char* mode;
    };
    // A pointer to a member function fits std::function here because the window is passed as the
    // first argument.
    const Case open[] = {{&UIWindowPlay::LevelStart, "normal"}, {&UIWindowPlay::LevelStartFree, "free"}};
    Data().levelData[2].freeplay = true; // bought
    for (const Case& c : open) {
        play->Init(2, false);
        // Init also shows the window, which counts one stop of the clock; the start has to give
        // back exactly that one.
        ASSERT_EQ(UIBaseWindow::TimeStoppedCount(), 1);
        c.start(*play);
        EXPECT_EQ(LevelLoader::levelToLoad(), "S2");
        // An ASSERT, because back() on an empty vector is undefined.
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), c.mode);
        // The window closes with the start: the level finds no stop of the clock left counted.
        EXPECT_FALSE(play->IsActive());
        EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    }
    // Every star of normal and hard 1 earned: both hard modes start.
    PersistentLevelData& level = Data().levelData[1];
    Earn(level.starsEarned, level.enemyStarEarned, 4, true);
    Earn(level.starsEarnedHM1, level.enemyStarEarnedHM1, 4, true);
    const Case hard[] = {{&UIWindowPlay::LevelStartHard1, "hard1"}, {&UIWindowPlay::LevelStartHard2, "hard2"}};
    for (const Case& c : hard) {
        play->Init(1, false);
        c.start(*play);
        EXPECT_EQ(LevelLoader::levelToLoad(), "S1");
        EXPECT_EQ(reported.back(), c.mode);
    }
    // Two open modes and two hard modes make four starts, so each start reported its level once.
    EXPECT_EQ(reported.size(), 4u);
}

// A locked level's price (800 rads) buys it exactly; one rad less shows the no-rads window instead.
TEST_F(MapScreenTest, ALockedLevelIsBoughtWithExactlyItsPrice) {
    // The player has no stars, so a refresh never opens level 1 by itself and only the purchase
    // can.
    WriteLevels({0, 5});
    MakeMap();
    Frame();
    struct Case {
        int rads;
        bool bought;
    };
    for (const Case c : {Case{799, false}, Case{800, true}, Case{801, true}}) {
        SCOPED_TRACE(c.rads);
        // Undoes what the previous case left: a bought level would hide the result of the next
        // purchase, and the window opened by the 799 case would still be up.
        Data().levelData[1].unlocked = false;
        noCoins->Hide();
        Data().coinCount = c.rads;
        locked->Init(1);
        ASSERT_EQ(locked->levelUnlockButtonText->text, "800");
        locked->UnlockPressed();
        EXPECT_EQ(Data().levelData[1].unlocked, c.bought);
        // 799 stays 799, 800 leaves 0 and 801 leaves 1.
        EXPECT_EQ(Data().coinCount, c.bought ? c.rads - 800 : c.rads);
        EXPECT_EQ(noCoins->IsActive(), !c.bought);
        // No frame runs after the press, so the purchase itself has to refresh the map.
        EXPECT_EQ(LockShown(1), !c.bought);
    }
}

TEST_F(MapScreenTest, BuyingFreePlayAndALockedLevelChargeOnlyWhatThePlayerHas) {
    WriteLevels({0, 5});
    MakeMap();
    Frame();
    // Free play: 300 rads.
    Data().coinCount = 299;
    play->Init(0, false);
    play->UnlockPressed();
    EXPECT_TRUE(noCoins->IsActive());
    EXPECT_EQ(Data().coinCount, 299);
    EXPECT_FALSE(Data().levelData[0].freeplay);
    noCoins->Hide();
    Data().coinCount = 300;
    // The refused purchase left the play window usable: the same press succeeds now that the rads
    // are there, without another Init.
    play->UnlockPressed();
    EXPECT_EQ(Data().coinCount, 0);
    EXPECT_TRUE(Data().levelData[0].freeplay);
    EXPECT_EQ(map->gameCashText->text, "0");

    // The locked level: 5 stars short, 800 rads to buy.
    locked->Init(1);
    EXPECT_TRUE(locked->IsActive());
    EXPECT_EQ(locked->unlockText->text, "earn 5 more stars to unlock");
    EXPECT_EQ(locked->levelUnlockButtonText->text, "800");
    // The free play purchase used up all the rads, so this press is refused and the locked window
    // stays open beneath the no-rads one.
    locked->UnlockPressed();
    EXPECT_TRUE(noCoins->IsActive());
    EXPECT_TRUE(locked->IsActive());
    EXPECT_TRUE(LockShown(1));
    noCoins->Hide();
    Data().coinCount = 1000;
    locked->UnlockPressed();
    EXPECT_FALSE(locked->IsActive());
    EXPECT_EQ(Data().coinCount, 200);
    // Bought: the map's refresh keeps it open although the stars are still short.
    EXPECT_TRUE(Data().levelData[1].unlocked);
    EXPECT_FALSE(LockShown(1));
    EXPECT_TRUE(PersistentDataManager::InstanceOrNull()->IsDataSaved());

    // With the stars already there the text never counts 0 or fewer.
    Earn(Data().levelData[0].starsEarned, Data().levelData[0].enemyStarEarned, 4, true);
    // Hard-mode stars count towards the total as well, and together with the normal ones they
    // reach the cost of 5.
    Data().levelData[0].starsEarnedHM1[0] = true;
    map->UpdateUI();
    locked->Init(1);
    EXPECT_EQ(locked->unlockText->text, "enough stars to unlock");
}

TEST_F(MapScreenTest, NewMonsterMessageShowsAfterAThirdOfASecondWhenOneIsUnlocked) {
    WriteAsset("M0", R"({"id": "Raptor", "starsToUnlock": 0, "radsToUnlock": 0})");
    WriteAsset("M1", R"({"id": "Gorlax", "starsToUnlock": 2, "radsToUnlock": 4000})");
    WriteLevels({0});
    GameManager::Instance()->monsterData = {engine::Asset<MonsterSettings>("M0"), engine::Asset<MonsterSettings>("M1")};
    Data().persistentMonsterData.resize(2);
    // The first monster is already unlocked and bought, so only the second one can be news.
    Data().persistentMonsterData[0] = {true, true};
    MakeMap();
    auto* message = Child(map->gameObject(), "Message")->AddComponent<FakeMessage>();
    map->uiMessage = engine::Ref<engine::Component>(message);
    // One task star and the enemy star make 2, exactly what the second monster needs.
    Earn(Data().levelData[0].starsEarned, Data().levelData[0].enemyStarEarned, 1, true);
    // 0.26 s is still short of a third of a second; the next 0.1 s brings the total to 0.36 s,
    // just past it.
    RunFor(0.26);
    EXPECT_TRUE(message->shown.empty());
    RunFor(0.1);
    // The value is the monster's index in monsterData, and the single entry shows that the message
    // came once.
    EXPECT_EQ(message->shown, std::vector<int>{1});
    // The message goes with this saved flag, which is why the second map below stays silent. Being
    // unlocked by stars does not make the monster bought.
    EXPECT_TRUE(Data().persistentMonsterData[1].unlocked);
    EXPECT_FALSE(Data().persistentMonsterData[1].bought);

    // The next visit has nothing new to announce.
    MakeMap();
    auto* second = Child(map->gameObject(), "Message")->AddComponent<FakeMessage>();
    map->uiMessage = engine::Ref<engine::Component>(second);
    RunFor(1.0);
    EXPECT_TRUE(second->shown.empty());
}

TEST_F(MapScreenTest, ProgressResetsOnlyAfterTheConfirmation) {
    WriteLevels({0, 3});
    MakeMap();
    engine::GameObject* confirmObject = Child(map->gameObject(), "Confirm");
    UIBaseWindow* confirm = confirmObject->AddComponent<UIBaseWindow>();
    confirmObject->SetActive(false);
    Frame();
    Earn(Data().levelData[0].starsEarned, Data().levelData[0].enemyStarEarned, 3, true);
    Data().coinCount = 5000;
    Data().gorlaxStats.hpLevel = 3;
    // Saved first, so that the later check of IsDataSaved can tell asking, which keeps the save,
    // from resetting, which deletes it.
    ASSERT_TRUE(Data().Save());

    // No confirmation window in the scene: the control does nothing.
    map->AskResetProgress();
    EXPECT_EQ(Data().coinCount, 5000);
    map->windowResetConfirm = engine::Ref<UIBaseWindow>(confirm);
    map->AskResetProgress();
    EXPECT_TRUE(confirm->IsActive());
    EXPECT_EQ(Data().coinCount, 5000);
    EXPECT_TRUE(PersistentDataManager::InstanceOrNull()->IsDataSaved());

    // Does not ask again by itself: whoever calls it must already have the player's confirmation.
    map->ResetProgress();
    EXPECT_FALSE(PersistentDataManager::InstanceOrNull()->IsDataSaved());
    EXPECT_EQ(Data().GetStarsCount(), 0);
    EXPECT_EQ(Data().coinCount, 0);
    EXPECT_EQ(Data().gorlaxStats.hpLevel, 0);
    // Level 0 is open again because its asset says so; level 1 needs 3 stars and is back to 0.
    EXPECT_TRUE(Data().levelData[0].unlocked);
    EXPECT_FALSE(Data().levelData[1].unlocked);
    // Read without a frame in between, so the reset has to redraw the map itself.
    EXPECT_EQ(map->starsText->text, "0");
    EXPECT_TRUE(LockShown(1));
}

// A reset whose files cannot be deleted changes nothing: the old progress would come back at the next
// start, so memory keeps it too, and the log does not say the progress was reset.
TEST_F(MapScreenTest, AFailedProgressResetChangesNothing) {
    WriteLevels({0, 3});
    MakeMap();
    Frame();
    Data().coinCount = 5000;
    // A save has to exist here, or the check at the end that it survived the failed reset would
    // mean nothing.
    ASSERT_TRUE(Data().Save());
    // A folder where the backup would be: it cannot be deleted as a file.
    std::filesystem::create_directories(Data().fileName() + ".bak/kept");
    engine::LogCapture cap;
    map->ResetProgress();
    EXPECT_TRUE(cap.Contains("Progress not reset: the state file could not be deleted"));
    // The failure text reads "Progress not reset", so it does not contain this phrase and the two
    // checks cannot be confused.
    EXPECT_FALSE(cap.Contains("Progress reset"));
    EXPECT_EQ(Data().coinCount, 5000);
    EXPECT_TRUE(Data().IsDataSaved());
    // The folder is not empty, so it takes remove_all. Left behind, it would block the deletion of
    // a backup with the same name later on.
    std::filesystem::remove_all(Data().fileName() + ".bak");
}
