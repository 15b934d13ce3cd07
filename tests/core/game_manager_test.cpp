/*
 * Checks the GameManager together with the saved monster and level data it works on: when a level
 * runs without a timer, how stars unlock monsters, how the player's monster is changed, and what
 * happens to a second manager object. Content comes from SimpleContent, so list positions double
 * as level and monster ids. Several tests also pin side effects, such as whether the state file is
 * written, which log lines appear and in what order listeners are told.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"

using engine::LogCapture;

struct GameManagerTest : CoreFixture {};

TEST_F(GameManagerTest, NoTimerModeTable) {
    ManagerSetup setup = SimpleContent(3, {{0, 0}});
    MakeManagers(setup);
    // Boss mode is set on the loaded level directly, because SimpleContent writes just the scene
    // and the unlocked flag.
    Session().GetLevel(2)->bossMode = true;
    struct Case { int level; LevelModeEnum mode; bool remoteSwitch; bool expected; };
    // On level 0 the timer is off in every listed mode but hard2, whatever the switch says. Level
    // 1 loses it in normal mode with the switch on, while hard1 and free keep it. Level 2 is the
    // boss level and has no timer even in hard2.
    const Case cases[] = {
        {0, LevelModeEnum::free, false, true},    {0, LevelModeEnum::normal, false, true},
        {0, LevelModeEnum::hard1, false, true},   {0, LevelModeEnum::hard2, false, false},
        {0, LevelModeEnum::hard2, true, false},   {1, LevelModeEnum::normal, true, true},
        {1, LevelModeEnum::normal, false, false}, {1, LevelModeEnum::hard1, true, false},
        {1, LevelModeEnum::free, true, false},    {2, LevelModeEnum::hard2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::string(engine::EnumToString(c.mode)) +
                     (c.remoteSwitch ? " switch on" : " switch off"));
        Session().currentLevel = c.level;
        LevelDataClass::levelMode() = c.mode;
        RemoteSettings::Current().noTimerOnNormal = c.remoteSwitch;
        EXPECT_EQ(Game().noTimerMode(), c.expected);
    }
}

TEST_F(GameManagerTest, UnlockingMonstersByStars) {
    // Monster 0 is free at 0 stars; 1 and 2 unlock together at 3 stars; 3 is free of rads but needs 9 stars.
    MakeManagers(SimpleContent(1, {{0, 0}, {3, 100}, {3, 200}, {9, 0}}));
    PersistentDataManager& data = Data();
    EXPECT_TRUE(data.IsMonsterAvailable(MonsterId::Raptor));
    EXPECT_FALSE(data.persistentMonsterData[1].unlocked);
    EXPECT_TRUE(data.persistentMonsterData[3].bought); // passed once: owned, still locked
    EXPECT_FALSE(data.IsMonsterAvailable(static_cast<MonsterId>(3)));

    // Three stars meet the price of monsters 1 and 2 but not the 9 stars of monster 3.
    data.levelData[0].starsEarned = {true, true, true, false, false};
    // TryUnlockMonster writes the index of the monster it unlocked here. A call that unlocks
    // nothing leaves the value alone, hence the 2 at the end.
    int offset = -1;
    EXPECT_TRUE(Game().TryUnlockMonster(offset));
    EXPECT_EQ(offset, 1);
    EXPECT_FALSE(data.persistentMonsterData[2].unlocked); // one per call
    EXPECT_TRUE(Game().TryUnlockMonster(offset));
    EXPECT_EQ(offset, 2);
    EXPECT_FALSE(Game().TryUnlockMonster(offset));
    EXPECT_EQ(offset, 2);

    // Both are locked again with the stars kept, so UnlockDefaultMonsters has the same two to
    // find. It takes them in one call, unlike TryUnlockMonster, and the line count of 2 shows
    // monster 3 was left out.
    data.persistentMonsterData[1].unlocked = data.persistentMonsterData[2].unlocked = false;
    LogCapture cap;
    Game().UnlockDefaultMonsters();
    EXPECT_TRUE(cap.Contains("Default monster unlocked: 1"));
    EXPECT_TRUE(cap.Contains("Default monster unlocked: 2"));
    EXPECT_EQ(cap.lines().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(StatePath())); // callers save
}

TEST_F(GameManagerTest, ChangeMonsterSavesRebindsAndAnnounces) {
    MakeManagers(SimpleContent(1, {{0, 0}, {0, 0}}));
    int announcements = 0;
    FakeMonsterSelector* selector = world->CreateGameObject("Selector")->AddComponent<FakeMonsterSelector>();
    engine::Connection c = GameManager::onMonsterChanged().Subscribe([&] {
        // The check sits inside the listener, so it sees the state at the moment of the
        // announcement and proves the order, not just the final counts.
        EXPECT_EQ(selector->reselections, 1) << "the selector re-selects before the others rebind";
        ++announcements;
    });
    LogCapture cap;
    // With two monsters the valid indexes are 0 and 1. Both bad values are logged and cause no
    // announcement.
    Game().ChangeMonster(2);
    Game().ChangeMonster(-1);
    EXPECT_TRUE(cap.Contains("Cannot change monster to 2"));
    EXPECT_TRUE(cap.Contains("Cannot change monster to -1"));
    EXPECT_EQ(announcements, 0);
    Game().ChangeMonster(1);
    EXPECT_EQ(Data().selectedMonster, 1);
    EXPECT_NE(ReadState().find(R"("selectedMonster":1)"), std::string::npos);
    EXPECT_EQ(selector->reselections, 1);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(Game().GetPlayerMonster(), Game().GetMonster(1));
}

TEST_F(GameManagerTest, ADuplicateObjectGoesWholeAndTheMusicStartsOncePerRun) {
    std::vector<std::string> music;
    // Subscribed before the managers exist, so a start of the music during their creation is
    // counted too.
    const engine::Connection listening =
        CoreEvents::Current().onPlayMusic.Subscribe([&](const std::string& id) { music.push_back(id); });
    const ManagerSetup setup = SimpleContent(1, {{0, 0}});
    engine::GameObject* first = MakeManagers(setup);
    Frame();
    LogCapture cap;
    engine::GameObject* copy = MakeManagers(setup); // the copy a later scene brings along
    // The reference turns false once its object is destroyed; the raw pointer must not be used
    // after the next Frame.
    const engine::Ref<engine::GameObject> copyRef(copy);
    Frame();
    EXPECT_FALSE(copyRef);
    EXPECT_TRUE(cap.lines().empty()); // silent on a game-manager object
    EXPECT_EQ(GameManager::Instance(), first->GetComponent<GameManager>());
    // The surviving object has moved to the persistent scene, which is what carries it across
    // scene loads.
    EXPECT_EQ(first->scene(), &world->persistentScene());
    EXPECT_EQ(music, (std::vector<std::string>{"music"}));
}

TEST_F(GameManagerTest, IngameUIIsCachedAndMissingOneIsReported) {
    MakeManagers(SimpleContent(1, {{0, 0}}));
    LogCapture cap;
    // A failed lookup is not remembered: the next call, made after a HUD exists, finds it.
    EXPECT_EQ(Game().IngameUI(), nullptr);
    EXPECT_TRUE(cap.Contains("Bad ingame UI"));
    engine::GameObject* hud = world->CreateGameObject("Hud");
    FakeIngameUI* controller = hud->AddComponent<FakeIngameUI>();
    EXPECT_EQ(Game().IngameUI(), controller);
    // Cached: a second HUD made later is not picked up while the first lives.
    world->CreateGameObject("Hud2")->AddComponent<FakeIngameUI>();
    EXPECT_EQ(Game().IngameUI(), controller);
}
