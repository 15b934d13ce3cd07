#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core_fixture.h"
#include "platform/io/file_faults.h"
#include "platform/io/files.h"

using engine::LogCapture;

// Has no SetUp of its own, because the tests need different content and some must write a state
// file before the managers are built and read it.
struct PersistentDataManagerTest : CoreFixture {};

TEST_F(PersistentDataManagerTest, FirstRunBuildsFirstRunValuesAndTheFirstSaveCreatesTheFile) {
    // Each pair is a monster's required stars and its price. The three pairs separate unlocked
    // from bought: the second monster is unlocked but costs 500, and the third is free but needs
    // 10 stars.
    ManagerSetup setup = SimpleContent(3, {{0, 0}, {0, 500}, {10, 0}});
    setup.initialRageCount = 2;
    setup.initialFirebreathCount = 4;
    setup.initialCoinCount = 50;
    {
        // With the clock held still, the install date can be compared exactly with the current
        // time further down.
        engine::FakeClockScope clock(*engine::DateTime::FromUtcParts(2026, 3, 1, 12));
        MakeManagers(setup);
        PersistentDataManager& data = Data();
        // Building the managers must not write anything. The file appears at the first Save, so a
        // run that ends earlier is still a first run next time.
        EXPECT_FALSE(std::filesystem::exists(StatePath()));
        EXPECT_EQ(data.timesLaunched, 0);
        EXPECT_EQ(data.rageCount, 2);
        EXPECT_EQ(data.firebreathCount, 4);
        // A default SavedState holds 3 of these, so 4 shows that a first-run value was really
        // applied to this counter.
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
        // 777 differs from the initial 50, so the second start can tell loaded coins from
        // first-run coins.
        data.coinCount = 777;
        data.Save();
    }
    // A second start finds the file: counted as a launch, first-run values not applied again.
    world = std::make_unique<engine::World>();
    MakeManagers(setup);
    // The file was saved with a count of 0 and loading it adds this launch, giving 1.
    EXPECT_EQ(Data().timesLaunched, 1);
    EXPECT_EQ(Data().coinCount, 777);
}

TEST_F(PersistentDataManagerTest, StartsWithoutASaveRepeatTheFirstRun) {
    ManagerSetup setup = SimpleContent(1, {{0, 0}});
    for (int run = 0; run < 2; ++run) {
        // Throwing the world away drops the managers, so unsaved coins have nowhere to survive. If
        // they leaked into the second pass, the sum would be 10 instead of 5.
        world = std::make_unique<engine::World>();
        MakeManagers(setup);
        EXPECT_EQ(Data().timesLaunched, 0);
        Data().coinCount += 5; // never saved
        EXPECT_EQ(Data().coinCount, 5);
    }
}

// A whole state text with `levels` level entries, the first with a 3-entry star list, and one monster.
std::string StateText(int levels, int coins) {
    SavedState state;
    state.coinCount = coins;
    state.levelData.resize(static_cast<size_t>(levels));
    for (PersistentLevelData& level : state.levelData) level.unlocked = true;
    state.levelData[0].starsEarned = {true, false, true, false, false};
    state.persistentMonsterData = {{true, true}};
    std::string text = WriteSavedState(state);
    const std::string stars = R"("starsEarned":[true,false,true,false,false])";
    text.replace(text.find(stars), stars.size(), R"("starsEarned":[true,false,true])");
    return text;
}

TEST_F(PersistentDataManagerTest, SavedArraysFollowTheCatalogue) {
    // The file has 2 levels (one with a 3-entry star list) and 1 monster; the catalogue has 2 and 2.
    WriteState(StateText(2, 9));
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
}

// The file is all or nothing: a level list that is not the game's (more or fewer levels, an empty
// list that would lock level 1) or a missing key is a corrupted file: set aside, the backup loaded,
// the player told. Never defaults in the places the file lacks.
TEST_F(PersistentDataManagerTest, AStateFileWithTheWrongLevelsOrAMissingKeyIsCorrupted) {
    std::string noCoins = StateText(2, 9);
    noCoins.replace(noCoins.find(R"("coinCount":9,)"), 14, "");
    std::string noLevels = StateText(2, 9);
    const size_t from = noLevels.find(R"("levelData":[)") + 13;
    noLevels.erase(from, noLevels.find(R"(],"gorlaxStats")") - from);
    struct Case { const char* name; std::string text; };
    const Case cases[] = {{"4 levels", StateText(4, 9)}, {"1 level", StateText(1, 9)},
                          {"empty level list", noLevels}, {"no coinCount", noCoins}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<engine::World>();
        std::filesystem::remove_all(StatePath().parent_path());
        WriteState(StateText(2, 700));
        std::filesystem::rename(StatePath(), StatePath().string() + ".bak");
        WriteState(c.text);
        LogCapture cap;
        MakeManagers(SimpleContent(2, {{0, 0}, {50, 100}}));
        EXPECT_TRUE(cap.Contains("Persistent data corrupted"));
        EXPECT_EQ(Data().coinCount, 700) << "the backup's rads";
        ASSERT_EQ(Data().levelData.size(), 2u);
        EXPECT_TRUE(Data().levelData[0].unlocked);
        bool setAside = false;
        for (const auto& entry : std::filesystem::directory_iterator(StatePath().parent_path()))
            setAside = setAside || entry.path().filename().string().starts_with("state.json.corrupt-");
        EXPECT_TRUE(setAside);
    }
}

TEST_F(PersistentDataManagerTest, CorruptedFileFallsBackToTheBackupNotToFirstRunValues) {
    MakeManagers(SimpleContent(1, {{0, 0}}));
    Data().coinCount = 1234;
    ASSERT_TRUE(Data().Save());
    Data().coinCount = 1300;
    ASSERT_TRUE(Data().Save()); // the 1234 file is now the backup
    // The text has a string where a number belongs and also lacks its closing brace, so it cannot
    // be accepted as a state.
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
    // Cheat mode replaces the counted total with 100 without touching the saved stars, so the
    // total must return to the real count once it is off.
    Game().cheatMode = true;
    EXPECT_EQ(data.GetStarsCount(), 100);
    Game().cheatMode = false;

    // The sum covers the three modes and the enemy stars: 5 + 1 + 5 + 2 = 13.
    data.levelData[0].starsEarned = {true, true, true, true, true};
    data.levelData[0].starsEarnedHM1[2] = true;
    data.levelData[1].starsEarnedHM2 = {true, true, true, true, true};
    data.levelData[1].enemyStarEarned = data.levelData[1].enemyStarEarnedHM2 = true;
    EXPECT_EQ(data.GetStarsCount(), 13);

    // The threshold grows with the number of times the player was asked: 10 stars for the first
    // prompt and 20 for the second. At 13 stars the first is due and the second is not.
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
    // Enough stars are not sufficient. With only one monster unlocked the prompt is held back.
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
    // The game counts as first play while the second level is locked; unlocking it ends that
    // state.
    EXPECT_TRUE(data.FirstPlayMode());
    data.levelData[1].unlocked = true;
    EXPECT_FALSE(data.FirstPlayMode());

    // Days are full spans of 24 hours, not calendar dates. 86399 seconds after 08:00 is 07:59:59
    // on the next date, yet the answer is still 0; one second later it becomes 1.
    clock.Set(installed + engine::TimeSpan::FromSeconds(86399));
    EXPECT_EQ(data.DaysSinceInstall(), 0);
    clock.Set(installed + engine::TimeSpan::FromHours(24));
    EXPECT_EQ(data.DaysSinceInstall(), 1);
}

TEST_F(PersistentDataManagerTest, SpecialAbilityCountFollowsThePlayersMonster) {
    // Pairs each ability with the counter it should use. MeteorShower and TripleShot share
    // meteorCount, so spending one lowers what the other has.
    const std::pair<const char*, int PersistentDataManager::*> cases[] = {
        {"Rage", &PersistentDataManager::rageCount},         {"FireBreath", &PersistentDataManager::firebreathCount},
        {"MeteorShower", &PersistentDataManager::meteorCount}, {"TripleShot", &PersistentDataManager::meteorCount},
        {"LaserBot", &PersistentDataManager::laserbotCount},
    };
    ManagerSetup setup;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Every asset lists Rage first and the tested ability second. The answers must follow the
        // second entry, or all of these monsters would use the rage counter.
        WriteAsset("A" + std::to_string(i), std::string(R"({"abilities": ["Rage", ")") + cases[i].first + "\"]}");
        setup.monsters.push_back("A" + std::to_string(i));
    }
    MakeManagers(setup);
    PersistentDataManager& data = Data();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        data.selectedMonster = static_cast<int>(i);
        // All four counters are set to 1 before the expected one gets 7, so reading from the wrong
        // counter gives 1 and fails.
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
    // Adding a second manager by hand must log the warning and leave the first one as the live
    // instance.
    stray->AddComponent<PersistentDataManager>();
    EXPECT_TRUE(cap.Contains("More than one PersistentDataManager in the scene"));
    MakeManagers(SimpleContent(1, {{0, 0}})); // a second game-manager object: silent for this manager
    EXPECT_EQ(cap.Count("More than one PersistentDataManager in the scene"), 1);
    // The surviving managers are counted after a frame has run, and the two extra ones must be
    // gone by then.
    Frame();
    EXPECT_EQ(PersistentDataManager::InstanceOrNull(), live);
    EXPECT_EQ(engine::FindObjectsOfType<PersistentDataManager>().size(), 1u);

    live->coinCount = 42; // rads of a level, never saved by the level itself
    // The quit hook is static and finds the live manager itself. It is what puts the 42 coins on
    // disk here, as the test makes no Save call.
    PersistentDataManager::OnApplicationQuit();
    EXPECT_NE(ReadState().find(R"("coinCount":42)"), std::string::npos);
}

TEST_F(PersistentDataManagerTest, OddSavedValuesGiveNeutralAnswersNotCrashes) {
    SavedState odd;
    odd.selectedMonster = -4;
    odd.controls = 7;
    odd.gorlaxStats.hpLevel = -2;
    odd.levelData.resize(1);
    WriteState(WriteSavedState(odd));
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

// A lost state.json (deleted, or a link to nowhere) beside a good backup is not a first run: the
// backup is loaded and put back, and later saves never rotate it away for first-run values.
TEST_F(PersistentDataManagerTest, AMissingStateFileBesideItsBackupLoadsTheBackup) {
    for (const bool danglingLink : {false, true}) {
        SCOPED_TRACE(danglingLink ? "dangling link" : "deleted");
        // Empties the folder for each pass, since files left by the previous pass would turn this
        // start into a load.
        std::filesystem::remove_all(root / "data");
        std::filesystem::create_directories(root / "data");
        world = std::make_unique<engine::World>();
        MakeManagers(SimpleContent(1, {{0, 0}}));
        Data().coinCount = 5000;
        ASSERT_TRUE(Data().Save());
        ASSERT_TRUE(Data().Save()); // the backup now holds 5000 too
        // From here the backup is the only copy of the 5000 coins.
        std::filesystem::remove(StatePath());
        if (danglingLink) std::filesystem::create_symlink(root / "data" / "gone.json", StatePath());

        world = std::make_unique<engine::World>();
        LogCapture cap;
        MakeManagers(SimpleContent(1, {{0, 0}}));
        EXPECT_TRUE(cap.Contains("Persistent data missing"));
        EXPECT_TRUE(cap.ContainsSubstring("loaded the backup"));
        EXPECT_EQ(Data().coinCount, 5000);
        EXPECT_EQ(Data().timesLaunched, 1);
        // symlink_status looks at the entry itself and does not follow links, so this proves that
        // the dangling link was replaced by a real file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(StatePath())));
        // Two more saves push the current state through both the file and the backup, so first-run
        // values would show up here if the recovery had not held.
        ASSERT_TRUE(Data().Save());
        ASSERT_TRUE(Data().Save());
        SavedState onDisk;
        // Reads from disk into a separate state, so the values in the running manager cannot hide
        // a bad file.
        ASSERT_EQ(LoadStateFile((root / "data").string(), onDisk).outcome, LoadOutcome::Loaded);
        EXPECT_EQ(onDisk.coinCount, 5000);
    }
}

// A state file that cannot be read (here: a folder or a FIFO in its place) is left alone for the
// whole run, the player is told, and the backup serves the run without being put back.
TEST_F(PersistentDataManagerTest, AnUnreadableStateFileIsLeftInPlaceAndNeverOverwritten) {
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "fifo" : "folder");
        std::filesystem::remove_all(root / "data");
        std::filesystem::create_directories(root / "data");
        world = std::make_unique<engine::World>();
        MakeManagers(SimpleContent(1, {{0, 0}}));
        Data().coinCount = 700;
        ASSERT_TRUE(Data().Save());
        ASSERT_TRUE(Data().Save());
        const std::string backup = engine::BackupPathFor(StatePath().string());
        std::string backupText;
        // Keeps the exact bytes of the backup, to be compared once the refused saves are over.
        ASSERT_EQ(engine::ReadWholeFile(backup, backupText), engine::ReadFileStatus::Ok);
        std::filesystem::remove(StatePath());
        // Opening a FIFO for reading normally blocks until a writer appears, and none ever does
        // here, so a plain open during loading would hang the start.
        if (fifo) ASSERT_EQ(::mkfifo(StatePath().c_str(), 0600), 0);
        else std::filesystem::create_directory(StatePath());

        world = std::make_unique<engine::World>();
        LogCapture cap;
        // Building the managers is what reads the state file, so the whole call is wrapped to
        // catch a load that waits on the FIFO.
        EXPECT_TRUE(test_faults::ReturnsWithoutWaiting([&] { MakeManagers(SimpleContent(1, {{0, 0}})); },
                                                       StatePath().string()));
        EXPECT_TRUE(cap.Contains("Persistent data missing"));
        EXPECT_TRUE(cap.ContainsSubstring("Progress will not be saved until " + StatePath().string() + " can be read"));
        EXPECT_EQ(Data().coinCount, 700); // from the backup, for this run
        // The refusal is remembered as text for the rest of the run. Save then returns false, logs
        // the reason and counts as failed.
        EXPECT_FALSE(Data().saveRefusal().empty());
        EXPECT_FALSE(Data().Save());
        EXPECT_TRUE(cap.ContainsSubstring("Progress not saved: "));
        EXPECT_EQ(Data().failedSaves(), 1);
        // Looks at the entry without following links. The folder or FIFO must still be there,
        // neither replaced by a new file nor moved aside.
        const auto status = std::filesystem::symlink_status(StatePath());
        EXPECT_EQ(status.type(), fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
        std::string text;
        ASSERT_EQ(engine::ReadWholeFile(backup, text), engine::ReadFileStatus::Ok);
        EXPECT_EQ(text, backupText);
        // A file that cannot be read is not treated as corrupted, so no copy with a .corrupt- name
        // may appear.
        for (const auto& entry : std::filesystem::directory_iterator(root / "data"))
            EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos) << entry.path();
        // The file layer refuses too, whoever asks.
        EXPECT_FALSE(SaveStateFile((root / "data").string(), Data()));
    }
}

TEST_F(PersistentDataManagerTest, AFailedSaveSaysTheProgressWasNotSaved) {
    MakeManagers(SimpleContent(1, {{0, 0}}));
    ASSERT_TRUE(Data().Save());
    LogCapture cap;
    // Starts as true so that the check after the block can only pass if Save itself returned
    // false. The full disk lasts for the inner block, and the checks run once it has ended.
    bool saved = true;
    {
        test_faults::FullDiskScope full;
        saved = Data().Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(cap.Contains("Progress not saved: could not write " + StatePath().string()));
    EXPECT_EQ(Data().failedSaves(), 1);
    // A failed write is different from a refusal: it is counted, but it does not block the saves
    // that follow.
    EXPECT_TRUE(Data().saveRefusal().empty()); // the next save tries again
    EXPECT_TRUE(Data().Save());
}

// The program's saves run on the writer thread: Save() hands a copy over and returns, the copy reaches
// the disk as a synchronous save would, a reset waits for the save in flight (which would otherwise
// bring the files back), and a write that fails is still logged and counted.
TEST_F(PersistentDataManagerTest, ThreadedSavesReachTheDiskAndTheirFailuresAreStillReported) {
    struct ThreadedScope {
        ThreadedScope() { PersistentDataManager::SetThreadedSaves(true); }
        ~ThreadedScope() { PersistentDataManager::SetThreadedSaves(false); }
    } threaded;
    MakeManagers(SimpleContent(2, {{0, 0}}));
    Data().coinCount = 77;
    ASSERT_TRUE(Data().Save());
    Data().coinCount = 78; // the copy was taken at Save(): later changes are not in it
    Data().WaitForSaves();
    SavedState onDisk;
    std::string text;
    ASSERT_EQ(engine::ReadWholeFile(StatePath().string(), text), engine::ReadFileStatus::Ok);
    ASSERT_TRUE(ReadSavedState(text, onDisk, nullptr, 2));
    EXPECT_EQ(onDisk.coinCount, 77);

    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Data().Save());
    Data().ResetSavedData();
    EXPECT_FALSE(std::filesystem::exists(StatePath()));
    EXPECT_FALSE(std::filesystem::exists(StatePath().string() + ".bak"));

    LogCapture cap;
    {
        test_faults::FullDiskScope full;
        EXPECT_TRUE(Data().Save()); // handed over; the writer finds the disk full
        Data().WaitForSaves();
    }
    EXPECT_TRUE(cap.Contains("Progress not saved: could not write " + StatePath().string()));
    EXPECT_EQ(Data().failedSaves(), 1);
    EXPECT_TRUE(Data().Save());
    EXPECT_EQ(Data().failedSaves(), 1); // waits for the save in flight, which worked
    EXPECT_TRUE(std::filesystem::exists(StatePath()));
}

// The map's progress reset: delete, then first-run values over a default state. Nothing of the old
// progress may survive, in memory, in the next save or in the quit save.
TEST_F(PersistentDataManagerTest, AProgressResetForgetsEverythingInMemoryAndOnDisk) {
    const ManagerSetup setup = SimpleContent(2, {{0, 0}, {0, 500}, {10, 0}});
    engine::FakeClockScope clock(*engine::DateTime::FromUtcParts(2026, 3, 1, 12));
    // What a first run on this content looks like.
    MakeManagers(setup);
    // Copies just the SavedState part of the manager. It has to be a value and not a reference,
    // because the world that owns the manager is replaced on the next step.
    const SavedState firstRun = Data();
    world = std::make_unique<engine::World>();

    // The run above made no save, so this start is a first run too and matches the copy until the
    // fields below are changed.
    MakeManagers(setup);
    PersistentDataManager& data = Data();
    // Touches many kinds of fields, nested ones included, so that a field the reset forgets makes
    // the comparison with the first-run copy fail.
    data.coinCount = 5000;
    data.levelData[1].unlocked = true;
    data.levelData[0].starsEarned = {true, true, true, true, true};
    data.levelData[1].enemyStarEarnedHM2 = true;
    data.persistentMonsterData[1].bought = true;
    data.persistentMonsterData[2].unlocked = true;
    data.dailyReward = {"2026-02-28T09:00:00.0000000+00:00", 9, 4};
    data.reviveCount = 3;
    data.askedRateUs = true;
    data.askedRateUsCount = 2;
    data.rflag = {true, true, false, true};
    data.gorlaxStats.hpLevel = 4;
    data.timesLaunched = 12;
    ASSERT_TRUE(data.Save());
    ASSERT_TRUE(data.Save()); // a backup too

    data.ResetSavedData(); // the fake clock stands still: the same install moment as the first run
    // The reset comes first and clears the old state and its files; filling then lays the
    // first-run values over the cleared state. In the other order the reset would wipe those
    // values again.
    data.FillInitialData();
    EXPECT_EQ(static_cast<const SavedState&>(data), firstRun);
    EXPECT_FALSE(std::filesystem::exists(StatePath()));
    // The backup must go as well. A start that finds a backup without a state file loads it, which
    // would bring the old progress back.
    EXPECT_FALSE(std::filesystem::exists(StatePath().string() + ".bak"));

    PersistentDataManager::OnApplicationQuit();
    // Compares the full text of the file, so the quit save must hold the first-run state and
    // nothing else.
    EXPECT_EQ(ReadState(), WriteSavedState(firstRun));
    // The next start reads the reset state back, not the old progress.
    world = std::make_unique<engine::World>();
    MakeManagers(setup);
    SavedState expected = firstRun;
    // Loading counts as one launch, and that is the one field allowed to differ from the first
    // run.
    expected.timesLaunched = 1;
    EXPECT_EQ(static_cast<const SavedState&>(Data()), expected);
}

// The counter has 32 bits and the amount 64, so the sum has to be limited before it is narrowed.
// For example 2147483600 + 110 is 2147483710, above the maximum of 2147483647, and gives that
// maximum. The rows with INT64_MIN and INT64_MAX check that an extreme amount ends at the proper
// limit and does not wrap to the opposite sign.
TEST(SaturatingAdd, HoldsTheSumToThirtyTwoBits) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const std::tuple<int32_t, int64_t, int32_t> cases[] = {
        {10, 5, 15},          {2147483600, 110, kMax}, {kMax, 1, kMax},       {kMin, -1, kMin},
        {-5, 3, -2},          {0, int64_t{1} << 40, kMax}, {0, INT64_MIN, kMin}, {kMax, INT64_MIN, kMin},
        {kMin, INT64_MAX, kMax}, {kMax, -kMax, 0},
    };
    for (const auto& [counter, amount, sum] : cases) {
        SCOPED_TRACE(std::to_string(counter) + " + " + std::to_string(amount));
        EXPECT_EQ(SaturatingAdd(counter, amount), sum);
    }
}
