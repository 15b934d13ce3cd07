#include <gtest/gtest.h>

#include "abilities/laser_bot.h"
#include "ability_fixture.h"
#include "monster/player_character_control.h"
#include "platform/scene/scene_file.h"
#include "platform/time/time.h"

namespace {
class LaserBotTest : public AbilityFixture {
protected:
    // A turret on its own at the origin, facing +z, searching within 3 units.
    TurboLaser* MakeTurret() {
        engine::GameObject* object = world->CreateGameObject("Turret");
        auto* turret = object->AddComponent<TurboLaser>();
        turret->shot = engine::TemplateRef{"LaserShot"};
        turret->shotRadius = 3.0f;
        return turret;
    }
    int Shots() { return static_cast<int>(engine::FindObjectsOfType<LaserShotMover>().size()); }
};
} // namespace

// The bot hands the turrets its tuning and a tenth of the owner's strong hit, stays out for the
// upgrade's seconds, says goodbye once a second before it leaves, and holds the HUD's button while out.
TEST_F(LaserBotTest, TheBotArmsItsTurretsAndWithdrawsOnTime) {
    PlayerColliderScript* body = MakePlayer(2); // Monster03: rage, laser bot
    body->strongHitAmount = 20.0f;
    Data().laserbotCount = 3;
    body->GoSpecialAbility(1);
    Frame();
    auto* bot = body->specialAbility->GetComponent<LaserBot>();
    ASSERT_EQ(bot->lasers().size(), 2u);
    for (const auto& laser : bot->lasers()) {
        EXPECT_FLOAT_EQ(laser->damage, 2.0f);
        EXPECT_FLOAT_EQ(laser->shotRadius, bot->shotRadius);
        EXPECT_FLOAT_EQ(laser->shotCooldown, bot->shotCooldown);
    }
    EXPECT_FLOAT_EQ(bot->lifetime, UpgradesManager::Instance()->GetUpgradeValue(UpgradeType::AbilityLaserBotTime));
    RunFor(bot->lifetime + 0.5f);
    EXPECT_FALSE(body->specialAbility->activeSelf());

    // The next deployment holds the button and leaves exactly when its lifetime is up.
    Audio().Clear();
    body->GoSpecialAbility(1);
    EXPECT_FALSE(hud->fireBreathButton->interactable);
    double despawnAt = -1.0;
    double hiddenAt = -1.0;
    const double start = engine::Time::time();
    for (int i = 0; i < 600 && hiddenAt < 0.0; ++i) {
        Frame();
        if (despawnAt < 0.0 && Audio().CountPlays("LaserBotDespawn") > 0) despawnAt = engine::Time::time() - start;
        if (!body->specialAbility->activeSelf()) hiddenAt = engine::Time::time() - start;
    }
    EXPECT_EQ(Audio().CountPlays("LaserBotSpawn"), 1);
    EXPECT_EQ(Audio().CountPlays("LaserBotDespawn"), 1);
    EXPECT_NEAR(despawnAt, bot->lifetime - 1.0, 0.03);
    EXPECT_NEAR(hiddenAt, bot->lifetime, 0.03);
    EXPECT_TRUE(hud->fireBreathButton->interactable);
    EXPECT_EQ(Data().laserbotCount, 1);
}

// Every level of the time upgrade keeps the bot out for its seconds, from the first deployment on. The
// template's own lifetime equals the first level's value: the levels above it tell the two apart.
TEST_F(LaserBotTest, TheTimeUpgradeSetsHowLongEvenTheFirstBotStaysOut) {
    for (const int level : {0, 2, 5}) {
        SCOPED_TRACE(level);
        if (level != 0) {
            TearDown();
            SetUp();
        }
        PlayerColliderScript* body = MakePlayer(2); // Monster03: rage, laser bot
        const UpgradesManager& upgrades = *UpgradesManager::Instance();
        Data().gorlaxStats.rageLevel = 0;
        const float firstLevel = upgrades.GetUpgradeValue(UpgradeType::AbilityLaserBotTime);
        Data().gorlaxStats.rageLevel = level;
        const float seconds = upgrades.GetUpgradeValue(UpgradeType::AbilityLaserBotTime);
        if (level != 0) {
            ASSERT_GT(seconds, firstLevel + 1.0f);
        }
        Data().laserbotCount = 1;
        body->GoSpecialAbility(1);
        const double start = engine::Time::time();
        double hiddenAt = -1.0;
        for (int i = 0; i < 3000 && hiddenAt < 0.0; ++i) {
            Frame();
            if (!body->specialAbility->activeSelf()) hiddenAt = engine::Time::time() - start;
        }
        EXPECT_NEAR(hiddenAt, seconds, 0.03);
    }
}

// Enemies first, then the boss, else the nearest standing building; with nothing else about, an enemy a
// little beyond the radius. Props that are not enemies are never targets.
TEST_F(LaserBotTest, TheTurretChoosesEnemiesThenTheBossThenTheNearestStandingBuilding) {
    struct Case {
        const char* name;
        std::vector<std::pair<glm::vec3, float>> buildings; // position, hit points
        std::vector<glm::vec3> enemies;
        bool boss;
        const char* expected; // name of the target's object, "" for none
    };
    const Case cases[] = {
        {"enemy before a nearer building", {{{0, 0, 1.2f}, 1.0f}}, {{0, 0, 2.5f}}, false, "Enemy"},
        {"nearest standing building", {{{0, 0, 2.5f}, 1.0f}, {{1.2f, 0, 0}, 1.0f}, {{0, 0, 1.0f}, 0.0f}}, {}, false, "Building1"},
        {"only fallen buildings, an enemy at 1.4 r", {{{0, 0, 1.5f}, 0.0f}}, {{0, 0, 4.2f}}, false, "Enemy"},
        {"an enemy beyond 1.5 r", {}, {{0, 0, 5.2f}}, false, ""},
        {"the boss before a building", {{{0, 0, 1.2f}, 1.0f}}, {}, true, "TargetDummy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MakeLevel();
        TurboLaser* turret = MakeTurret();
        for (size_t i = 0; i < c.buildings.size(); ++i)
            MakeSolidBuilding("Building" + std::to_string(i), c.buildings[i].first, c.buildings[i].second, glm::vec3(0.5f));
        MakeProp("Car", {0, 0, 0.8f}, LevelTaskType::Cars);
        for (const glm::vec3& at : c.enemies) MakeProp("Enemy", at, LevelTaskType::Enemies);
        if (c.boss) MakeBoss("Kong", {2.0f, 0, 0});
        Frame();
        engine::Transform* target = turret->GetTarget();
        EXPECT_EQ(target ? target->gameObject()->name() : std::string(), c.expected);
    }
}

// A turret shoots only within 10 degrees of its aim; it keeps turning and a later attempt fires.
TEST_F(LaserBotTest, ATurretFiresOnlyOnceAimedWithinTenDegrees) {
    MakeLevel();
    TurboLaser* turret = MakeTurret();
    turret->rotationSpeed = 1.0f;
    const float off = glm::radians(15.0f);
    MakeSolidBuilding("House", {2.5f * std::sin(off), 0, 2.5f * std::cos(off)}, 100.0f, glm::vec3(0.4f));
    Frame();
    turret->Fire();
    EXPECT_EQ(Shots(), 0);
    ASSERT_NE(turret->target(), nullptr);
    for (int i = 0; i < 100 && Shots() == 0; ++i) Frame();
    EXPECT_EQ(Shots(), 1);
}

// A shot flies straight on through everything: both buildings and the other monster are hurt, each with
// its explosion; the monster that fired it is not.
TEST_F(LaserBotTest, AShotHurtsEverythingOnItsLineButItsOwnMonster) {
    PlayerColliderScript* player = MakePlayer(2);
    PlayerColliderScript* boss = MakeBoss("Kong", {0, 0, 14});
    Frame();
    // The player's monster stands where it is: its own walk would take it into the buildings.
    player->gameObject()->GetComponent<PlayerCharacterControl>()->FreezeMovement();
    TestBuilding* first = MakeSolidBuilding("First", {0, 1, 4}, 10.0f);
    TestBuilding* second = MakeSolidBuilding("Second", {0, 1, 8}, 10.0f);
    const float playerHealth = player->hpAmount;
    const float bossHealth = boss->hpAmount;
    engine::GameObject* shot = engine::Instantiate(engine::TemplateRef{"LaserShot"}, {0, 1, -1}, glm::quat(1, 0, 0, 0));
    auto* mover = shot->GetComponent<LaserShotMover>();
    mover->damage = 0.25f;
    mover->SetOwner(player);
    int explosions = 0;
    for (int i = 0; i < 100; ++i) {
        Frame();
        explosions = std::max(explosions, CountActive("LaserExplosion"));
    }
    EXPECT_EQ(first->hits, std::vector<float>{0.25f});
    EXPECT_EQ(second->hits, std::vector<float>{0.25f});
    EXPECT_FLOAT_EQ(boss->hpAmount, bossHealth - 0.25f);
    EXPECT_FLOAT_EQ(player->hpAmount, playerHealth);
    EXPECT_EQ(explosions, 3);
}
