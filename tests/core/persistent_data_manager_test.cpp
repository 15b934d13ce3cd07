#include <gtest/gtest.h>

#include "core_fixture.h"

using engine::LogCapture;

struct PersistentDataManagerTest : CoreFixture {};

TEST_F(PersistentDataManagerTest, FirstRunBuildsFirstRunValuesAndTheFirstSaveCreatesTheFile) {
    ManagerSetup setup = SimpleContent(3, {{0, 0}, {0, 500}, {10, 0}});
    setup.initialRageCount = 2;
    setup.initialFirebreathCount = 4;
    setup.initialCoinCount = 50;
    {
        engine::FakeClockScope clock(*engine::DateTime::FromUtcParts(2026, 3, 1, 12));
        MakeManagers(setup);
        PersistentDataManager& data = Data();
        EXPECT_FALSE(std::filesystem::exists(StatePath()));
        EXPECT_EQ(data.timesLaunched, 0);
        EXPECT_EQ(data.rageCount, 2);
        EXPECT_EQ(data.firebreathCount, 4);
        EXPECT_EQ(data.meteorCount, 4);
        EXPECT_EQ(data.laserbotCount, 4);
        EXPECT_EQ(data.coinCount, 50);
        EXPECT_EQ(data.controls, static_cast<int>(Controls::Swipe));
        EXPECT_EQ(data.selectedMonster, 0);
        EXPECT_EQ(DateInstalledMoment(data), engine::Clock::UtcNow());
        ASSERT_EQ(data.levelData.size(), 3u);
        EXPECT_TRUE(data.levelData[0].unlocked);
        EXPECT_FALSE(data.levelData[1].unlocked);
        ASSERT_EQ(data.persistentMonsterData.size(), 3u);
        // Monsters 0 and 1 need no stars; only the free one is owned. Monster 2 needs 10 stars but is free.
        EXPECT_TRUE(data.persistentMonsterData[0].unlocked && data.persistentMonsterData[0].bought);
        EXPECT_TRUE(data.persistentMonsterData[1].unlocked);
        EXPECT_FALSE(data.persistentMonsterData[1].bought);
        EXPECT_FALSE(data.persistentMonsterData[2].unlocked);
        EXPECT_TRUE(data.persistentMonsterData[2].bought);
        EXPECT_TRUE(data.Save());
        EXPECT_TRUE(std::filesystem::exists(StatePath()));
        data.coinCount = 777;
        data.Save();
    }
    // A second start finds the file: counted as a launch, first-run values not applied again.
    world = std::make_unique<engine::World>();
    MakeManagers(setup);
    EXPECT_EQ(Data().timesLaunched, 1);
    EXPECT_EQ(Data().coinCount, 777);
}

TEST_F(PersistentDataManagerTest, StartsWithoutASaveRepeatTheFirstRun) {
    ManagerSetup setup = SimpleContent(1, {{0, 0}});
    for (int run = 0; run < 2; ++run) {
        world = std::make_unique<engine::World>();
        MakeManagers(setup);
        EXPECT_EQ(Data().timesLaunched, 0);
        Data().coinCount += 5; // never saved
        EXPECT_EQ(Data().coinCount, 5);
    }
}

TEST_F(PersistentDataManagerTest, SavedArraysFollowTheCatalogue) {
    // The file has 4 levels (one with a 3-entry star list) and 1 monster; the catalogue has 2 and 2.
    WriteState(R"({"coinCount":9,"levelData":[{"unlocked":true,"starsEarned":[true,false,true]},{"unlocked":true},)"
               R"({"unlocked":true},{"unlocked":true}],"persistentMonsterData":[{"unlocked":true,"bought":true}]})");
    MakeManagers(SimpleContent(2, {{0, 0}, {50, 100}}));
    PersistentDataManager& data = Data();
    EXPECT_EQ(data.coinCount, 9);
    ASSERT_EQ(data.levelData.size(), 2u);
    const std::array<bool, 5> grown{true, false, true, false, false};
    EXPECT_EQ(data.levelData[0].starsEarned, grown);
    ASSERT_EQ(data.persistentMonsterData.size(), 2u);
    EXPECT_FALSE(data.persistentMonsterData[1].unlocked);
    ASSERT_TRUE(data.Save());
    const std::string text = ReadState();
    EXPECT_NE(text.find(R"("levelData":[{"unlocked":true,"freeplay":false,"starsEarned":[true,false,true,false,false])"),
              std::string::npos)
        << text;
    size_t entries = 0;
    for (size_t at = text.find("\"freeplay\""); at != std::string::npos; at = text.find("\"freeplay\"", at + 1)) ++entries;
    EXPECT_EQ(entries, 2u); // the extra level entries are gone from the file too
}

TEST_F(PersistentDataManagerTest, CorruptedFileFallsBackToTheBackupNotToFirstRunValues) {
    MakeManagers(SimpleContent(1, {{0, 0}}));
    Data().coinCount = 1234;
    ASSERT_TRUE(Data().Save());
    Data().coinCount = 1300;
    ASSERT_TRUE(Data().Save()); // the 1234 file is now the backup
    WriteState(R"({"coinCount":"lots")");
    world = std::make_unique<engine::World>();
    LogCapture cap;
    MakeManagers(SimpleContent(1, {{0, 0}}));
    EXPECT_TRUE(cap.Contains("Persistent data corrupted"));
    EXPECT_EQ(Data().coinCount, 1234);
    EXPECT_EQ(Data().timesLaunched, 1); // the backup's count (0) plus this launch
}

TEST_F(PersistentDataManagerTest, StarTotalsAndRatePrompt) {
    MakeManagers(SimpleContent(2, {{0, 0}, {0, 0}}));
    PersistentDataManager& data = Data();
    EXPECT_EQ(data.GetStarsCount(), 0);
    Game().cheatMode = true;
    EXPECT_EQ(data.GetStarsCount(), 100);
    Game().cheatMode = false;

    data.levelData[0].starsEarned = {true, true, true, true, true};
    data.levelData[0].starsEarnedHM1[2] = true;
    data.levelData[1].starsEarnedHM2 = {true, true, true, true, true};
    data.levelData[1].enemyStarEarned = data.levelData[1].enemyStarEarnedHM2 = true;
    EXPECT_EQ(data.GetStarsCount(), 13);

    RemoteSettings::Current().rateUsStars = 10;
    data.askedRateUs = false;
    data.askedRateUsCount = 0;
    EXPECT_TRUE(data.MayShowRateUs()); // 13 >= 10, two monsters unlocked
    data.askedRateUsCount = 1;
    EXPECT_FALSE(data.MayShowRateUs()); // needs 20
    data.askedRateUsCount = 0;
    data.askedRateUs = true;
    EXPECT_FALSE(data.MayShowRateUs());
    data.askedRateUs = false;
    data.persistentMonsterData[1].unlocked = false;
    EXPECT_FALSE(data.MayShowRateUs());
    data.persistentMonsterData[1].unlocked = true;
    data.askedRateUsCount = std::numeric_limits<int32_t>::max(); // no overflow into a small threshold
    EXPECT_FALSE(data.MayShowRateUs());
}

TEST_F(PersistentDataManagerTest, FirstPlayModeAndDaysSinceInstall) {
    const engine::DateTime installed = *engine::DateTime::FromUtcParts(2026, 5, 1, 8);
    engine::FakeClockScope clock(installed);
    MakeManagers(SimpleContent(2, {{0, 0}}));
    PersistentDataManager& data = Data();
    EXPECT_TRUE(data.FirstPlayMode());
    data.levelData[1].unlocked = true;
    EXPECT_FALSE(data.FirstPlayMode());

    clock.Set(installed + engine::TimeSpan::FromSeconds(86399));
    EXPECT_EQ(data.DaysSinceInstall(), 0);
    clock.Set(installed + engine::TimeSpan::FromHours(24));
    EXPECT_EQ(data.DaysSinceInstall(), 1);
}

TEST_F(PersistentDataManagerTest, SpecialAbilityCountFollowsThePlayersMonster) {
    const std::pair<const char*, int PersistentDataManager::*> cases[] = {
        {"Rage", &PersistentDataManager::rageCount},         {"FireBreath", &PersistentDataManager::firebreathCount},
        {"MeteorShower", &PersistentDataManager::meteorCount}, {"TripleShot", &PersistentDataManager::meteorCount},
        {"LaserBot", &PersistentDataManager::laserbotCount},
    };
    ManagerSetup setup;
    for (size_t i = 0; i < std::size(cases); ++i) {
        WriteAsset("A" + std::to_string(i), std::string(R"({"abilities": ["Rage", ")") + cases[i].first + "\"]}");
        setup.monsters.push_back("A" + std::to_string(i));
    }
    MakeManagers(setup);
    PersistentDataManager& data = Data();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        data.selectedMonster = static_cast<int>(i);
        data.rageCount = data.firebreathCount = data.meteorCount = data.laserbotCount = 1;
        data.*cases[i].second = 7;
        EXPECT_EQ(data.SpecialAbilityCount(), 7);
        data.SetSpecialAbilityCount(9);
        EXPECT_EQ(data.*cases[i].second, 9);
    }
    data.selectedMonster = 99; // past the roster: neutral
    EXPECT_EQ(data.SpecialAbilityCount(), 0);
}

TEST_F(PersistentDataManagerTest, DuplicatesDestroyThemselvesAndQuitSaves) {
    MakeManagers(SimpleContent(1, {{0, 0}}));
    PersistentDataManager* live = &Data();
    LogCapture cap;
    engine::GameObject* stray = world->CreateGameObject("Stray");
    stray->AddComponent<PersistentDataManager>();
    EXPECT_TRUE(cap.Contains("More than one PersistentDataManager in the scene"));
    MakeManagers(SimpleContent(1, {{0, 0}})); // a second game-manager object: silent for this manager
    EXPECT_EQ(cap.Count("More than one PersistentDataManager in the scene"), 1);
    Frame();
    EXPECT_EQ(PersistentDataManager::InstanceOrNull(), live);
    EXPECT_EQ(engine::FindObjectsOfType<PersistentDataManager>().size(), 1u);

    live->coinCount = 42; // rads of a level, never saved by the level itself
    PersistentDataManager::OnApplicationQuit();
    EXPECT_NE(ReadState().find(R"("coinCount":42)"), std::string::npos);
}

TEST_F(PersistentDataManagerTest, OddSavedValuesGiveNeutralAnswersNotCrashes) {
    WriteState(R"({"selectedMonster":-4,"controls":7,"gorlaxStats":{"hpLevel":-2}})");
    ManagerSetup setup = SimpleContent(1, {{0, 0}});
    WriteAsset("up/HP", R"({"type": "MonsterHP", "masterUpgrade": true, "values": [1, 2], "prices": [10]})");
    setup.upgrades = {"up/HP"};
    MakeManagers(setup);
    PersistentDataManager& data = Data();
    EXPECT_EQ(data.selectedMonster, -4); // kept for the monster selector, which resets it
    EXPECT_EQ(Game().GetPlayerMonster(), nullptr);
    EXPECT_EQ(data.SpecialAbilityCount(), 0);
    data.SetSpecialAbilityCount(5);
    EXPECT_EQ(Game().GetSprite(UIPlace::IcoProgress), "");
    EXPECT_FALSE(data.IsMonsterAvailable(static_cast<MonsterId>(-1)));
    EXPECT_EQ(UpgradesManager::InstanceOrNull()->GetUpgradeValue(UpgradeType::MonsterHP), 0.0f);
    data.coinCount = 10;
    EXPECT_TRUE(UpgradesManager::InstanceOrNull()->IsUpgradePossible()); // the bad level reads as level 0
}
