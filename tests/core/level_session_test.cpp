/*
 * Checks how a level session starts, counts, judges and unlocks levels. LevelManager does the
 * work, reading and writing two other places: the static mode and enemy counters behind
 * LevelDataClass, and the saved level records reached through Data(). Loading is observed from
 * outside, through the scene left pending, the scene name handed to LevelLoader, the captured log
 * and the recorded analytics events. Because the level mode is static rather than a member of the
 * session, tests that depend on it assign it before the call they check.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analytics_recorder.h"
#include "core_fixture.h"
#include "core/level_loader.h"
#include "platform/scene/scene_manager.h"

using engine::LogCapture;

namespace {
} // namespace

struct LevelSessionTest : CoreFixture {
    void SetUp() override {
        CoreFixture::SetUp();
        // Three levels make 0 to 2 the valid indexes, so the tests below use 3 as the first
        // missing level and 2 as the last one. The base SetUp has to run first, since the managers
        // are built on what it prepares.
        MakeManagers(SimpleContent(3, {{0, 0}}));
    }
};

TEST_F(LevelSessionTest, LoadLevelResetsTheSessionReportsAndGoesThroughTheLoadingScene) {
    AnalyticsRecorder analytics;
    LogCapture cap;
    LevelManager& session = Session();
    // The rejected loads come before the good one, so the empty event list proves that a refused
    // level reports nothing.
    EXPECT_FALSE(session.LoadLevel(3));
    EXPECT_FALSE(session.LoadLevel(-1));
    EXPECT_TRUE(cap.Contains("Level not found: 3"));
    EXPECT_TRUE(cap.Contains("Level not found: -1"));
    EXPECT_TRUE(analytics.events.empty());

    // A leftover count and a mode other than normal are planted here: the load must clear the
    // first and keep the second.
    session.stats[2] = 5;
    LevelDataClass::levelMode() = LevelModeEnum::hard1;
    ASSERT_TRUE(session.LoadLevel(1));
    EXPECT_EQ(session.currentLevel, 1);
    EXPECT_EQ(session.stats, std::vector<int>(16, 0));
    EXPECT_EQ(LevelDataClass::levelMode(), LevelModeEnum::hard1);
    // Loading takes two steps: the target scene's name is parked in LevelLoader while the scene
    // manager is sent to the loading scene, so both are checked.
    EXPECT_EQ(LevelLoader::levelToLoad(), "Scene1");
    EXPECT_EQ(world->sceneManager().pendingScene(), "LoadingScene");
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "level_start");
    std::vector<std::string> names;
    for (const auto& p : analytics.events[0].params) names.push_back(p.name);
    // The order matters as well as the names, because the values below are picked by position 0, 1
    // and 5.
    EXPECT_EQ(names, (std::vector<std::string>{"mode", "level", "monster", "version", "ad_engine", "controls"}));
    EXPECT_EQ(std::get<std::string>(analytics.events[0].params[0].value), "hard1");
    // Levels are reported counting from one, so index 1 is sent as 2.
    EXPECT_EQ(std::get<int64_t>(analytics.events[0].params[1].value), 2);
    EXPECT_EQ(std::get<std::string>(analytics.events[0].params[5].value), "Swipe");
}

// NEXT plays the next level without opening it for good: its shipped record and its saved unlock are
// untouched, so a progress reset starts from the shipped records and the map keeps its star rule.
TEST_F(LevelSessionTest, LoadNextLevelPlaysTheNextLevelWithoutOpeningItOrReturnsToTheMapAfterTheLast) {
    LevelManager& session = Session();
    // If level 1 started out unlocked, the checks after LoadNextLevel could not tell whether the
    // call had left the flag alone.
    ASSERT_FALSE(Data().levelData[1].unlocked);
    session.LoadNextLevel();
    EXPECT_EQ(session.currentLevel, 1);
    EXPECT_EQ(LevelLoader::levelToLoad(), session.GetLevel(1)->scene);
    EXPECT_FALSE(Data().levelData[1].unlocked);
    EXPECT_FALSE(session.GetLevel(1)->unlocked);
    ASSERT_TRUE(Data().ResetSavedData());
    Data().FillInitialData();
    EXPECT_TRUE(Data().levelData[0].unlocked);
    EXPECT_FALSE(Data().levelData[1].unlocked) << "a reset starts from the shipped records";

    // From the last level the next index is 3, which fails to load. The session must then stay on
    // 2 and go to the map.
    session.currentLevel = 2;
    LogCapture cap;
    session.LoadNextLevel();
    EXPECT_EQ(session.currentLevel, 2);
    EXPECT_EQ(world->sceneManager().pendingScene(), "MenuMap");
    EXPECT_TRUE(cap.Contains("Level not found: 3"));
    EXPECT_TRUE(cap.Contains("No more levels, last one is 2"));
}

TEST_F(LevelSessionTest, ALevelWhoseRecordIsMissingIsNotStarted) {
    AnalyticsRecorder analytics;
    LevelManager& session = Session();
    session.levels.emplace_back("NoSuchLevel"); // index 3: in the list, but its record cannot be read
    // A current level and a stat that differ from a fresh session's show up any load that changes
    // state before finding out that the record is unreadable.
    session.currentLevel = 2;
    session.stats[1] = 4;
    LogCapture cap;
    EXPECT_FALSE(session.LoadLevel(3));
    EXPECT_TRUE(cap.Contains("Level not found: 3"));
    EXPECT_EQ(session.currentLevel, 2);
    EXPECT_EQ(session.stats[1], 4);
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_EQ(world->sceneManager().pendingScene(), ""); // not left on an empty loading screen

    session.LoadNextLevel(); // so continuing from the last good level returns to the map
    EXPECT_EQ(world->sceneManager().pendingScene(), "MenuMap");
    EXPECT_TRUE(cap.Contains("No more levels, last one is 2"));
}

TEST_F(LevelSessionTest, CountersFreezeAtTimeOutButEnemiesStillCount) {
    FakeLevelClock* clock = world->CreateGameObject("Clock")->AddComponent<FakeLevelClock>();
    clock->timeLeft = 10.0f;
    // Each entry pairs the type with its count as the listener saw it. A first entry of {1,
    // Buildings} therefore shows that the stat was raised before the event went out.
    std::vector<std::pair<int, LevelTaskType>> heard;
    engine::Connection c = LevelManager::onLevelStatsChanged().Subscribe(
        [&](const std::vector<int>& stats, LevelTaskType type) { heard.emplace_back(stats[static_cast<int>(type)], type); });
    LevelManager& session = Session();
    session.OnCrashed(LevelTaskType::Buildings);
    session.OnCrashed(LevelTaskType::Enemies);
    EXPECT_EQ(session.GetStat(LevelTaskType::Buildings), 1);
    EXPECT_EQ(LevelDataClass::enemiesDestroyed(), 1);
    EXPECT_EQ(heard, (std::vector<std::pair<int, LevelTaskType>>{{1, LevelTaskType::Buildings}, {1, LevelTaskType::Enemies}}));

    // With no time left the stats stay at 1 and no event is sent, yet the enemies destroyed
    // counter still goes from 1 to 2.
    clock->timeLeft = 0.0f;
    session.OnCrashed(LevelTaskType::Buildings);
    session.OnCrashed(LevelTaskType::Enemies);
    EXPECT_EQ(session.GetStat(LevelTaskType::Buildings), 1);
    EXPECT_EQ(session.GetStat(LevelTaskType::Enemies), 1);
    EXPECT_EQ(LevelDataClass::enemiesDestroyed(), 2);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(LevelSessionTest, CalculateEnemiesCountsTakingPartSpawnPoints) {
    // The spawn points are found through this root's name, which is why renaming it at the end of
    // the test leaves nothing to count.
    engine::GameObject* points = world->CreateGameObject("EnemySpawnPoints");
    // Flags left out of the braces keep their defaults, which let the point take part, so each
    // call names only what it switches off.
    auto add = [&](SpawnPointFlags flags) {
        world->CreateGameObject("Point", points)->AddComponent<FakeSpawnPoint>()->flags = flags;
    };
    add({});                                                                 // everywhere
    add({.activeNormal = false, .activeHM1 = false});                        // hard2 only
    add({.activeNight = false});                                             // day only
    add({.activeDay = false, .activeHM1 = false});                           // night, normal and hard2
    engine::GameObject* hidden = world->CreateGameObject("Hidden", points);  // not active: never counts
    hidden->AddComponent<FakeSpawnPoint>();
    hidden->SetActive(false);

    // The expected count is the number of points matching both mode and time, minus subtract, and
    // not below zero. Hard2 by day matches the first three points: subtracting 2 leaves 1, and
    // subtracting 9 gives 0. Free mode counts none.
    struct Case { LevelModeEnum mode; DayNightTime time; int subtract; int expected; };
    const Case cases[] = {
        {LevelModeEnum::normal, DayNightTime::Day, 0, 2},   {LevelModeEnum::hard1, DayNightTime::Day, 0, 2},
        {LevelModeEnum::hard2, DayNightTime::Day, 0, 3},    {LevelModeEnum::hard2, DayNightTime::Night, 0, 3},
        {LevelModeEnum::normal, DayNightTime::Night, 0, 2}, {LevelModeEnum::free, DayNightTime::Day, 0, 0},
        {LevelModeEnum::hard2, DayNightTime::Day, 2, 1},    {LevelModeEnum::hard2, DayNightTime::Day, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::EnumToString(c.mode)) + " " + std::string(engine::EnumToString(c.time)) +
                     " -" + std::to_string(c.subtract));
        LevelDataClass::levelMode() = c.mode;
        Session().GetCurrentLevel()->dayTime = c.time;
        Session().enemiesSubtract = c.subtract;
        // Starting from 4 makes the zero below proof that CalculateEnemies also resets the
        // destroyed counter.
        LevelDataClass::enemiesDestroyed() = 4;
        Session().CalculateEnemies();
        EXPECT_EQ(LevelDataClass::enemiesCount(), c.expected);
        EXPECT_EQ(LevelDataClass::enemiesDestroyed(), 0);
    }
    points->SetName("Elsewhere"); // no spawn-point root: nothing to count
    // Hard2 by day with nothing subtracted gave 3 above, so a zero here can only come from the
    // missing root.
    LevelDataClass::levelMode() = LevelModeEnum::hard2;
    Session().enemiesSubtract = 0;
    Session().CalculateEnemies();
    EXPECT_EQ(LevelDataClass::enemiesCount(), 0);
}

TEST_F(LevelSessionTest, TasksDoneSkipsEmptySlotsAndHoldsInFreeMode) {
    Level& level = *Session().GetCurrentLevel();
    // The numbers after the type are the targets for normal, hard1 and hard2. Three buildings meet
    // 2 and 3 but not 4, so only hard2 fails. The None slot asks for 9 and would block every
    // counted mode if it were not skipped.
    level.tasks = {{LevelTaskType::Buildings, 2, 3, 4}, {LevelTaskType::None, 9, 9, 9}, {LevelTaskType::Cars, 1, 1, 1}};
    Session().stats[static_cast<int>(LevelTaskType::Buildings)] = 3;
    Session().stats[static_cast<int>(LevelTaskType::Cars)] = 1;
    const std::pair<LevelModeEnum, bool> cases[] = {{LevelModeEnum::normal, true}, {LevelModeEnum::hard1, true},
                                                    {LevelModeEnum::hard2, false}, {LevelModeEnum::free, true}};
    for (auto [mode, done] : cases) {
        LevelDataClass::levelMode() = mode;
        EXPECT_EQ(Session().IsLevelTasksDone(), done) << engine::EnumToString(mode);
    }
    // With only an empty slot there is nothing left to fail, so the tasks count as done even in
    // hard2.
    level.tasks = {{LevelTaskType::None, 5}};
    LevelDataClass::levelMode() = LevelModeEnum::hard2;
    EXPECT_TRUE(Session().IsLevelTasksDone());
}

TEST_F(LevelSessionTest, StarsAddressTheModesSavedFlags) {
    LevelManager& session = Session();
    PersistentLevelData& saved = Data().levelData[0];
    LevelDataClass::levelMode() = LevelModeEnum::hard1;
    // EnemyTaskIdx leads to a separate flag for each mode and not into the five-star array, which
    // must stay all false.
    session.SetStarEarned(LevelManager::EnemyTaskIdx, true);
    EXPECT_TRUE(saved.enemyStarEarnedHM1);
    EXPECT_FALSE(saved.enemyStarEarned || saved.enemyStarEarnedHM2);
    EXPECT_EQ(saved.starsEarnedHM1, (std::array<bool, 5>{}));
    EXPECT_TRUE(session.IsEnemyStarEarned());

    LevelDataClass::levelMode() = LevelModeEnum::hard2;
    session.SetStarEarned(4, true);
    EXPECT_TRUE(saved.starsEarnedHM2[4]);
    EXPECT_TRUE(session.IsStarEarned(4));
    session.SetStarEarned(5, true); // no sixth star: nothing written, nothing read out of range
    EXPECT_FALSE(session.IsStarEarned(5));

    LevelDataClass::levelMode() = LevelModeEnum::free;
    // Free mode has no flags of its own: the write is dropped and the read gives false. The normal
    // mode's array is checked too, in case the write landed there.
    session.SetStarEarned(0, true);
    EXPECT_FALSE(session.IsStarEarned(0));
    EXPECT_FALSE(saved.starsEarned[0]);

    LogCapture cap;
    LevelDataClass::levelMode() = static_cast<LevelModeEnum>(7);
    // An unknown mode logs once per call, so one write and one read make two lines.
    session.SetStarEarned(0, true);
    EXPECT_FALSE(session.IsStarEarned(4));
    EXPECT_EQ(cap.Count("Bad level mode"), 2);
    EXPECT_FALSE(std::filesystem::exists(StatePath())); // star operations never save
}

TEST_F(LevelSessionTest, TaskTargetsAndRewardsFollowTheMode) {
    // After the type come three targets and then three rewards, both in the order normal, hard1,
    // hard2.
    const LevelTask task{LevelTaskType::Cars, 1, 2, 3, 10, 20, 30};
    const std::tuple<LevelModeEnum, int, int> cases[] = {{LevelModeEnum::free, 0, 0}, {LevelModeEnum::normal, 1, 10},
                                                         {LevelModeEnum::hard1, 2, 20}, {LevelModeEnum::hard2, 3, 30}};
    LogCapture cap;
    for (auto [mode, count, reward] : cases) {
        LevelDataClass::levelMode() = mode;
        EXPECT_EQ(task.GetCount(), count);
        EXPECT_EQ(task.GetReward(), reward);
    }
    // Free mode gives zeros without logging, while an unknown mode gives the same zeros and logs,
    // so this check has to come before mode 9 is set.
    EXPECT_TRUE(cap.lines().empty());
    LevelDataClass::levelMode() = static_cast<LevelModeEnum>(9);
    EXPECT_EQ(task.GetCount(), 0);
    EXPECT_EQ(task.GetReward(), 0);
    EXPECT_TRUE(cap.Contains("Bad level mode: 9"));
}


// The win window's "next level" operation opens the level after the one played and saves it; it
// touches neither the level played nor one beyond it, and after the last level nothing at all.
TEST_F(LevelSessionTest, UnlockNextLevelOpensOnlyTheFollowingLevelAndSavesIt) {
    LevelManager& session = Session();
    std::vector<bool> before;
    for (const PersistentLevelData& level : Data().levelData) before.push_back(level.unlocked);
    ASSERT_EQ(before, (std::vector<bool>{true, false, false}));
    struct Case {
        int played;
        std::vector<bool> unlocked;
    };
    // Playing level 1 opens level 2 but leaves level 1 locked as it was, and playing level 2 has
    // no level after it to open.
    const Case cases[] = {{0, {true, true, false}}, {1, {true, false, true}}, {2, {true, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played);
        // Memory and file both go back to the starting flags before each case. Without this save,
        // the last case, which unlocks nothing, could read the flags the previous case left on
        // disk.
        for (size_t i = 0; i < before.size(); ++i) Data().levelData[i].unlocked = before[i];
        Data().Save();
        session.currentLevel = c.played;
        session.UnlockNextLevel();
        // Parsing the file straight after the call relies on UnlockNextLevel having finished its
        // save by the time it returns.
        const nlohmann::json saved = nlohmann::json::parse(ReadState());
        for (size_t i = 0; i < c.unlocked.size(); ++i) {
            EXPECT_EQ(Data().levelData[i].unlocked, c.unlocked[i]) << "level " << i;
            EXPECT_EQ(saved["levelData"][i]["unlocked"].get<bool>(), c.unlocked[i]) << "saved level " << i;
        }
    }
}
