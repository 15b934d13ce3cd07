// The authored content and the start-up road through "LoadingScene", on the real assets.
#include <gtest/gtest.h>

#include <set>

#include "analytics_recorder.h"
#include "core/core_scenes.h"
#include "core/daily_rewards.h"
#include "core_fixture.h"
#include "platform/scene/scene_manager.h"
#include "services/services_types.h"

struct CoreContentTest : CoreFixture {
    void SetUp() override {
        CoreFixture::SetUp();
        RegisterServicesTypes();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
    }
    // One run of the program: a fresh world (and fresh class-wide values) starting on "LoadingScene".
    void StartRun() {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::InstallSceneFileLoader(*world);
        RegisterCoreScenes(world->sceneManager());
        world->sceneManager().LoadNow("LoadingScene");
    }
    void RunUntilScene(const std::string& name, int maxFrames = 30) {
        for (int i = 0; i < maxFrames && world->activeScene().name() != name; ++i) Frame();
    }
};

TEST_F(CoreContentTest, RosterLevelsAndCatalogueAreComplete) {
    StartRun();
    GameManager& game = Game();
    ASSERT_EQ(game.MonsterCount(), 6);
    std::set<AbilityType> specials;
    for (int i = 0; i < 6; ++i) {
        const MonsterSettings* monster = game.GetMonster(i);
        ASSERT_NE(monster, nullptr) << i;
        EXPECT_EQ(static_cast<int>(monster->id), i);
        EXPECT_EQ(monster->abilities[0], AbilityType::Rage);
        specials.insert(monster->GetSpecialAbility());
        EXPECT_NE(monster->GetBossSettings(), nullptr);
    }
    for (AbilityType a : {AbilityType::FireBreath, AbilityType::MeteorShower, AbilityType::LaserBot, AbilityType::TripleShot})
        EXPECT_TRUE(specials.count(a)) << engine::EnumToString(a);

    LevelManager& session = Session();
    ASSERT_GE(session.LevelCount(), 4);
    for (int i = 0; i < session.LevelCount(); ++i) {
        const Level* level = session.GetLevel(i);
        ASSERT_NE(level, nullptr) << i;
        EXPECT_LE(level->tasks.size(), 5u);
        EXPECT_TRUE(world->sceneManager().Exists(level->scene));
        EXPECT_EQ(level->unlocked, i == 0);
    }

    engine::LogCapture cap;
    UpgradesManager& upgrades = *UpgradesManager::InstanceOrNull();
    for (int t = 1; t < 16; ++t) {
        const auto type = static_cast<UpgradeType>(t);
        const Upgrade* upgrade = upgrades.FindUpgrade(type);
        ASSERT_NE(upgrade, nullptr) << engine::EnumToString(type);
        if (upgrade->masterUpgrade) {
            EXPECT_EQ(upgrade->values.size(), upgrade->prices.size() + 1) << upgrade->assetName;
        }
        EXPECT_TRUE(UpgradesManager::IsWritable(type) == upgrade->masterUpgrade) << upgrade->assetName;
        // Followers have a value at every level their master can reach.
        Data().gorlaxStats = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
        upgrades.GetUpgradeValue(type);
    }
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
    EXPECT_GE(game.saleData->GetMonsterDiscount(MonsterId::Robogorlax), 0);
}

TEST_F(CoreContentTest, FirstRunGoesStraightIntoTheFirstLevelAndASecondRunToTheMap) {
    AnalyticsRecorder analytics;
    StartRun();
    analytics.Hook(); // the run's world has a hub of its own
    EXPECT_EQ(world->activeScene().name(), "LoadingScene");
    EXPECT_FALSE(std::filesystem::exists(StatePath()));
    EXPECT_EQ(Data().timesLaunched, 0);
    EXPECT_TRUE(Data().levelData.at(0).unlocked);
    EXPECT_EQ(Data().selectedMonster, 0);
    RunUntilScene("Level01");
    ASSERT_EQ(world->activeScene().name(), "Level01");
    EXPECT_EQ(LevelDataClass::levelMode(), LevelModeEnum::normal);
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "level_start");
    EXPECT_EQ(std::get<int64_t>(analytics.events[0].params[1].value), 1);
    Frame();
    EXPECT_EQ(engine::FindObjectsOfType<GameManager>().size(), 1u); // the level's copy went away
    EXPECT_NE(engine::FindObjectOfType<LevelController>(), nullptr);

    // Progress of the level reaches the file when the program quits.
    Data().coinCount = 35;
    Data().levelData.at(1).unlocked = true;
    PersistentDataManager::OnApplicationQuit();

    StartRun();
    analytics.Hook();
    std::vector<std::string> music;
    const engine::Connection listening =
        CoreEvents::Current().onPlayMusic.Subscribe([&](const std::string& id) { music.push_back(id); });
    EXPECT_EQ(Data().timesLaunched, 1);
    EXPECT_EQ(Data().coinCount, 35);
    Frame(2);
    EXPECT_EQ(world->activeScene().name(), "MenuMap");
    EXPECT_TRUE(LevelLoader::levelToLoad().empty());
    EXPECT_EQ(engine::FindObjectsOfType<GameManager>().size(), 1u);
    EXPECT_NE(engine::FindObjectOfType<DailyRewardController>(), nullptr);
    EXPECT_EQ(analytics.events.size(), 1u); // the map opens without a level start
    world->sceneManager().LoadScene("MenuMap"); // the map again, with its own game-manager copy
    Frame(2);
    EXPECT_EQ(world->activeScene().name(), "MenuMap");
    EXPECT_EQ(music, (std::vector<std::string>{"music"})); // once per run, however many scenes load
    // The map's own screens and buttons are exercised on the shipped map in tests/screens/map_flow_test.cpp.
}
