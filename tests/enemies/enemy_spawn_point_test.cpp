#include <gtest/gtest.h>

#include "support/shipped_levels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "enemies/enemy_fixture.h"
#include "monster/player_character_control.h"
#include "platform/time/tween.h"

namespace {
class SpawnPointTest : public EnemyFixture {};
} // namespace

// Who may spawn, by mode and time of day; free mode never does, hard mode 2 ignores the mode flags.
TEST_F(SpawnPointTest, ModeAndTimeOfDayDecideWhetherAPointSpawns) {
    struct Case { int level; LevelModeEnum mode; bool normal, hm1, day, night; bool spawns; };
    const Case cases[] = {
        {1, LevelModeEnum::free, true, true, true, true, false},
        {1, LevelModeEnum::normal, true, true, true, true, true},
        {1, LevelModeEnum::normal, false, true, true, true, false},
        {1, LevelModeEnum::hard1, true, false, true, true, false},
        {1, LevelModeEnum::hard2, false, false, true, true, true},
        {1, LevelModeEnum::hard2, true, true, false, true, false}, // a day level
        {2, LevelModeEnum::hard2, true, true, false, true, true},  // a night level
        {2, LevelModeEnum::normal, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " mode " << engine::EnumToString(c.mode)
                                        << " normal " << c.normal << " hm1 " << c.hm1 << " day " << c.day);
        TearDown();
        SetUp();
        MakePlayer();
        PlayLevel(c.level, c.mode);
        EnemySpawnPoint* point = MakePoint(EnemyType::tank, {10, 0, 0});
        point->spawnOnStart = true;
        point->activeNormal = c.normal;
        point->activeHM1 = c.hm1;
        point->activeDay = c.day;
        point->activeNight = c.night;
        Frame();
        EXPECT_TRUE(point->triedToSpawn());
        EXPECT_EQ(point->spawnedEnemy() != nullptr, c.spawns);
        EXPECT_EQ(engine::FindObjectsOfType<Enemy>().size(), c.spawns ? 1u : 0u);
        if (!c.spawns) continue;
        // Under the point, where it stands, with the damage of the mode.
        Enemy* enemy = point->spawnedEnemy();
        EXPECT_EQ(enemy->transform().parent(), &point->transform());
        EXPECT_NEAR(glm::distance(enemy->transform().position(), glm::vec3(10, 0, 0)), 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(enemy->bulletDamage, c.mode == LevelModeEnum::hard2 ? enemy->bulletDamageHM2 : enemy->bulletDamageNormal);
    }
}

TEST_F(SpawnPointTest, BulletDamageFollowsTheMode) {
    MakePlayer();
    engine::GameObject* object = world->CreateGameObject("Enemy");
    auto* enemy = object->AddComponent<Enemy>();
    enemy->bulletDamageNormal = 1.0f;
    enemy->bulletDamageHM1 = 2.0f;
    enemy->bulletDamageHM2 = 3.0f;
    const std::pair<LevelModeEnum, float> cases[] = {
        {LevelModeEnum::free, 1.0f}, {LevelModeEnum::normal, 1.0f}, {LevelModeEnum::hard1, 2.0f}, {LevelModeEnum::hard2, 3.0f}};
    for (const auto& [mode, damage] : cases) {
        LevelDataClass::levelMode() = mode;
        enemy->EnemyInit();
        EXPECT_FLOAT_EQ(enemy->bulletDamage, damage) << engine::EnumToString(mode);
    }
}

// A point hands its level's damage share to the enemy it makes; a share that is negative or not a
// number leaves the weapon at its full damage.
TEST_F(SpawnPointTest, ThePointsDamageShareScalesItsEnemysDamage) {
    MakePlayer()->gameObject()->GetComponent<PlayerCharacterControl>()->FreezeMovement();
    PlayLevel(1, LevelModeEnum::hard2);
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {1.3f, 1.3f}, {-1.0f, 1.0f}, {std::nanf(""), 1.0f}};
    float x = 0.0f;
    for (const auto& [share, applied] : cases) {
        EnemySpawnPoint* point = MakePoint(EnemyType::apc, {x += 6.0f, 0, 30});
        point->spawnOnStart = true;
        point->damageScale = share;
        Frame(2);
        const Enemy* enemy = point->spawnedEnemy();
        ASSERT_NE(enemy, nullptr);
        EXPECT_FLOAT_EQ(enemy->bulletDamage, enemy->bulletDamageHM2 * applied) << share;
    }
}

// The shipped levels get harder along the map: each level's enemies hit harder than the last's.
TEST(ShippedEnemies, EachLevelsEnemiesHitHarderThanThePreviousLevels) {
    float previous = 0.0f;
    int levelsWithEnemies = 0;
    for (const test_support::ShippedLevel& level : test_support::ShippedLevels()) {
        const nlohmann::json scene = test_support::ReadAssetJson("scenes/" + level.scene + ".json");
        ASSERT_TRUE(scene.is_object()) << level.scene;
        std::vector<float> shares;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
            for (const nlohmann::json& o : objects) {
                for (const nlohmann::json& c : o.value("components", nlohmann::json::array()))
                    if (c.value("type", "") == "EnemySpawnPoint") shares.push_back(c["fields"].value("damageScale", 1.0f));
                if (o.contains("children")) walk(o["children"]);
            }
        };
        walk(scene["objects"]);
        if (shares.empty()) continue; // a boss level
        ++levelsWithEnemies;
        EXPECT_EQ(*std::min_element(shares.begin(), shares.end()), *std::max_element(shares.begin(), shares.end())) << level.scene;
        EXPECT_GT(shares.front(), previous) << level.scene;
        previous = shares.front();
    }
    EXPECT_GT(levelsWithEnemies, 1);
}

TEST_F(SpawnPointTest, ATypeWithoutTemplateGivesNoEnemyAndABadTypeIsLogged) {
    MakePlayer();
    PlayLevel(1, LevelModeEnum::normal);
    engine::LogCapture log;
    EnemySpawnPoint* none = MakePoint(EnemyType::none, {0, 0, 0});
    EnemySpawnPoint* bad = MakePoint(static_cast<EnemyType>(9), {4, 0, 0});
    EnemySpawnPoint* empty = MakePoint(EnemyType::turret, {8, 0, 0});
    empty->turretTemplate = {};
    for (EnemySpawnPoint* p : {none, bad, empty}) p->spawnOnStart = true;
    Frame(3);
    for (EnemySpawnPoint* p : {none, bad, empty}) EXPECT_EQ(p->spawnedEnemy(), nullptr);
    EXPECT_EQ(log.Count("Bad enemy type"), 1);
}

// With a clock the delayed points spawn when their own countdown of the full level time runs out.
TEST_F(SpawnPointTest, DelayedPointsSpawnWhenTheFullLevelTimeIsUp) {
    MakePlayer();
    PlayLevel(1, LevelModeEnum::hard1); // Level02: 150 s and a LevelTimer upgrade of 0
    SetUpgrade(UpgradeType::LevelTimer, 10.0f);
    EnemySpawnPoint* point = MakePoint(EnemyType::apc, {5, 0, 5});
    Frame();
    EXPECT_NEAR(point->spawnTimer(), 160.0f, 0.05f);
    RunFor(159.5);
    EXPECT_FALSE(point->triedToSpawn());
    RunFor(1.0);
    EXPECT_NE(point->spawnedEnemy(), nullptr);
}

// Without a clock (level one in the normal mode) they spawn in the frame the level's tasks are done.
TEST_F(SpawnPointTest, WithoutAClockDelayedPointsSpawnWhenTheTasksAreDone) {
    MakePlayer();
    PlayLevel(0, LevelModeEnum::normal);
    EnemySpawnPoint* point = MakePoint(EnemyType::apcMini, {5, 0, 5});
    RunFor(300.0);
    EXPECT_FALSE(point->triedToSpawn());
    LevelManager* session = LevelManager::Instance();
    const Level* level = session->GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    for (const LevelTask& task : level->tasks)
        for (int i = 0; i < task.count; ++i) session->OnCrashed(task.type);
    ASSERT_TRUE(session->IsLevelTasksDone());
    Frame();
    EXPECT_NE(point->spawnedEnemy(), nullptr);
}

// An airdrop starts 10 up, lands in 4-6 s, loses its parachute, and its engines rise 10 and vanish
// within 2-4 s. A second touch-down does nothing.
TEST_F(SpawnPointTest, AnAirdropComesDownOnItsParachuteAndItsEnginesLeave) {
    MakePlayer();
    PlayLevel(1, LevelModeEnum::normal);
    EnemySpawnPoint* point = MakePoint(EnemyType::apc, {6, 0, -4}, EnemySpawnMode::airdrop);
    point->spawnOnStart = true;
    Frame();
    Enemy* enemy = point->spawnedEnemy();
    ASSERT_NE(enemy, nullptr);
    auto* platform = enemy->gameObject()->GetComponentInChildren<ApcLandingPlatform>();
    ASSERT_NE(platform, nullptr);
    EXPECT_NEAR(enemy->transform().position().y, 10.0f, 0.1f); // one frame of descent already
    EXPECT_NEAR(enemy->transform().position().x, 6.0f, 1e-4f);
    const engine::Ref<engine::GameObject> chute = platform->shute;
    std::vector<engine::Ref<engine::GameObject>> engines = platform->engines;
    ASSERT_EQ(engines.size(), 4u);
    RunFor(3.9);
    EXPECT_GT(enemy->transform().position().y, 0.0f);
    EXPECT_FALSE(platform->isAlreadyLanded());
    RunFor(2.2);
    EXPECT_NEAR(enemy->transform().position().y, 0.0f, 1e-4f);
    EXPECT_TRUE(platform->isAlreadyLanded());
    EXPECT_FALSE(chute);
    ASSERT_TRUE(engines[0]);
    EXPECT_GT(engines[0]->transform().position().y, 0.0f); // on its way up
    platform->OnLanded(); // again: nothing new starts
    RunFor(4.1);
    for (const auto& e : engines) EXPECT_FALSE(e);
}

// A touch-down after the platform was broken off, or of an enemy gone before it landed, is nothing.
TEST_F(SpawnPointTest, ALandingAfterThePlatformOrTheEnemyIsGoneDoesNothing) {
    MakePlayer();
    PlayLevel(1, LevelModeEnum::normal);
    EnemySpawnPoint* withoutPlatform = MakePoint(EnemyType::apc, {6, 0, 0}, EnemySpawnMode::airdrop);
    EnemySpawnPoint* gone = MakePoint(EnemyType::tank, {-6, 0, 0}, EnemySpawnMode::airdrop);
    withoutPlatform->spawnOnStart = gone->spawnOnStart = true;
    Frame();
    engine::Destroy(withoutPlatform->spawnedEnemy()->gameObject()->GetComponentInChildren<ApcLandingPlatform>()->gameObject());
    engine::Destroy(gone->spawnedEnemy()->gameObject());
    RunFor(6.5);
    ASSERT_NE(withoutPlatform->spawnedEnemy(), nullptr);
    EXPECT_NEAR(withoutPlatform->spawnedEnemy()->transform().position().y, 0.0f, 1e-4f);
    EXPECT_EQ(gone->spawnedEnemy(), nullptr);
}

// Three enemies left: no marker. One down: the two others are marked; a marker goes with its enemy.
TEST_F(SpawnPointTest, TheLastTwoEnemiesAreMarked) {
    MakePlayer();
    PlayLevel(1, LevelModeEnum::normal);
    std::vector<EnemySpawnPoint*> points;
    for (int i = 0; i < 3; ++i) {
        points.push_back(MakePoint(EnemyType::apcMini, {i * 6.0f, 0, 20}));
        points.back()->spawnOnStart = true;
    }
    LevelManager::Instance()->CalculateEnemies();
    ASSERT_EQ(LevelDataClass::enemiesCount(), 3);
    Frame(3);
    for (EnemySpawnPoint* p : points) EXPECT_FALSE(MarkerShown(p));
    Break(points[0]->spawnedEnemy());
    EXPECT_EQ(LevelDataClass::enemiesDestroyed(), 1);
    Frame();
    EXPECT_FALSE(MarkerShown(points[0]));
    EXPECT_TRUE(MarkerShown(points[1]));
    EXPECT_TRUE(MarkerShown(points[2]));
    Break(points[1]->spawnedEnemy());
    Frame();
    EXPECT_FALSE(MarkerShown(points[1]));
    EXPECT_TRUE(MarkerShown(points[2]));
}

// A point with a respawn period replaces its wreck that many seconds after the death; the new enemy
// stands in for the first, so its death is not counted again and the level cannot end early.
TEST_F(SpawnPointTest, ARespawnReplacesTheWreckAndCountsOnce) {
    // The monster stands still: its walk would take it to the points and break the enemies.
    MakePlayer()->gameObject()->GetComponent<PlayerCharacterControl>()->FreezeMovement();
    PlayLevel(1, LevelModeEnum::normal);
    EnemySpawnPoint* respawning = MakePoint(EnemyType::apc, {0, 0, 20});
    EnemySpawnPoint* other = MakePoint(EnemyType::tank, {10, 0, 20});
    respawning->spawnOnStart = other->spawnOnStart = true;
    respawning->respawnPeriod = 5.0f;
    LevelManager::Instance()->CalculateEnemies();
    ASSERT_EQ(LevelDataClass::enemiesCount(), 2);
    Frame(2);
    Enemy* first = respawning->spawnedEnemy();
    const engine::Ref<engine::GameObject> wreck(first->gameObject());
    Break(first);
    RunFor(4.8);
    EXPECT_EQ(respawning->spawnedEnemy(), first);
    EXPECT_TRUE(wreck);
    RunFor(0.4);
    Enemy* second = respawning->spawnedEnemy();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isAlive());
    EXPECT_FALSE(wreck);
    EXPECT_TRUE(respawning->isRespawned());
    // The stand-in is still an enemy to everything else: its drops, the laser's aim, its sounds.
    for (const UtilityController* prop : second->gameObject()->GetComponentsInChildren<UtilityController>(true))
        EXPECT_EQ(prop->objectType, LevelTaskType::Enemies) << prop->gameObject()->name();
    Frame(2);
    Break(second);
    EXPECT_EQ(LevelDataClass::enemiesDestroyed(), 1); // only the first death counts
    Break(other->spawnedEnemy());
    EXPECT_EQ(LevelDataClass::enemiesDestroyed(), 2);
}
