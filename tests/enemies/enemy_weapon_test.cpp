#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "enemies/enemy_fixture.h"
#include "enemies/enemy_weapon.h"
#include "monster/player_character_control.h"
#include "platform/anim/constraints.h"
#include "monster/monster_selector.h"
#include "platform/physics/collider.h"

namespace {
class WeaponTest : public EnemyFixture {
public:
    // The shipped turret at `position`, with its numbers set before its first frame.
    Enemy* MakeTurret(const glm::vec3& position, int shotsPerMinute, int shotsInClip, int reloadTime, float scatter = 0.0f) {
        engine::GameObject* object = engine::Instantiate(engine::TemplateRef{"EnemyTurret"}, position, glm::quat(1, 0, 0, 0));
        auto* enemy = object->GetComponent<Enemy>();
        enemy->shotsPerMinute = shotsPerMinute;
        enemy->shotsInClip = shotsInClip;
        enemy->reloadTime = reloadTime;
        enemy->bulletScatter = scatter;
        return enemy;
    }
    static EnemyWeapon* WeaponOf(Enemy* enemy) { return enemy->gameObject()->GetComponentInChildren<EnemyWeapon>(); }
};
} // namespace

// 120 shots a minute, clips of 3, 2 s reload: three shots 0.5 s apart, a 2 s pause without muzzle
// flash, then the next clip. The monster in range takes the hits.
TEST_F(WeaponTest, ShotsComeInClipsAtTheRateOfFireWithReloadPauses) {
    PlayerColliderScript* player = MakePlayer();
    player->hpMax = player->hpAmount = 100.0f;
    player->gameObject()->GetComponent<PlayerCharacterControl>()->FreezeMovement(); // it would walk into the turret
    Enemy* enemy = MakeTurret({0, 0, 10}, 120, 3, 2);
    EnemyWeapon* weapon = WeaponOf(enemy);
    std::vector<double> shots;
    bool flashDuringReload = false;
    int lastAmmo = enemy->shotsInClip; // a full clip before the first frame
    for (int frame = 0; frame < 300; ++frame) {
        Frame();
        const int ammo = weapon->clipAmmo();
        if (ammo < lastAmmo) shots.push_back(engine::Time::time());
        if (weapon->reloadTimer() > 0.0f && weapon->muzzleFire->activeSelf()) flashDuringReload = true;
        lastAmmo = ammo;
    }
    ASSERT_TRUE(weapon->engaged());
    ASSERT_GE(shots.size(), 6u) << testing::PrintToString(shots);
    const double expected[] = {0.5, 0.5, 2.0, 0.5, 0.5};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(shots[i + 1] - shots[i], expected[i], 0.041) << "gap " << i;
    EXPECT_FALSE(flashDuringReload);
    EXPECT_LT(player->hpAmount, 100.0f);
}

// While an advert plays a weapon neither fires nor gets on with its reload.
TEST_F(WeaponTest, NoFireAndNoReloadDuringAnAdvert) {
    MakePlayer()->hpMax = 100.0f;
    Enemy* enemy = MakeTurret({0, 0, 10}, 120, 1, 2);
    EnemyWeapon* weapon = WeaponOf(enemy);
    for (int i = 0; i < 100 && weapon->reloadTimer() <= 0.0f; ++i) Frame();
    ASSERT_GT(weapon->reloadTimer(), 0.0f);
    GameManager::Instance()->adVideoInProgress = true;
    const float left = weapon->reloadTimer();
    RunFor(3.0);
    EXPECT_FLOAT_EQ(weapon->reloadTimer(), left);
    EXPECT_EQ(weapon->clipAmmo(), 0);
    GameManager::Instance()->adVideoInProgress = false;
    RunFor(2.1);
    EXPECT_EQ(weapon->clipAmmo(), 0); // refilled, then at once fired again
    EXPECT_GT(weapon->reloadTimer(), 0.0f);
}

// Without a scatter every bullet flies along the muzzle, at the aimed monster, with the mode's damage.
TEST_F(WeaponTest, BulletsWithoutScatterFlyAlongTheMuzzleWithTheModesDamage) {
    PlayerColliderScript* player = MakePlayer();
    LevelDataClass::levelMode() = LevelModeEnum::hard1;
    Enemy* enemy = MakeTurret({3, 0, 12}, 60, 10, 1);
    EnemyWeapon* weapon = WeaponOf(enemy);
    Bullet* bullet = nullptr;
    for (int i = 0; i < 100 && !bullet; ++i) {
        Frame();
        bullet = engine::FindObjectOfType<Bullet>();
    }
    ASSERT_NE(bullet, nullptr);
    EXPECT_FLOAT_EQ(bullet->damage, enemy->bulletDamageHM1);
    EXPECT_GT(glm::dot(bullet->transform().forward(), weapon->muzzle->transform().forward()), 0.99999f);
    const glm::vec3 toDummy = glm::normalize(player->targetDummy->transform().position() - bullet->transform().position());
    EXPECT_GT(glm::dot(bullet->transform().forward(), toDummy), 0.999f);
}

TEST_F(WeaponTest, AWeaponWithoutARateOfFireHoldsItsFire) {
    MakePlayer();
    engine::LogCapture log;
    Enemy* enemy = MakeTurret({0, 0, 8}, 0, 3, 1);
    RunFor(2.0);
    EXPECT_EQ(WeaponOf(enemy)->clipAmmo(), 3);
    EXPECT_EQ(engine::FindObjectOfType<Bullet>(), nullptr);
    EXPECT_EQ(log.Count("Enemy weapon on Weapon has no rate of fire; it holds its fire"), 1);
}

// A bullet flies on through what it hit: it hurts a body once, however often it enters it, and ends
// a second after its impact. On buildings it bursts only when told to.
TEST_F(WeaponTest, ABulletHurtsABodyOnceAndBurstsOnBuildingsOnlyWhenAsked) {
    PlayerColliderScript* player = MakePlayer();
    player->hpMax = player->hpAmount = 10.0f;
    auto shoot = [&](const glm::vec3& at, bool hitBuildings) {
        engine::GameObject* object = engine::Instantiate(engine::TemplateRef{"EnemyBullet"}, at, glm::quat(1, 0, 0, 0));
        auto* bullet = object->GetComponent<Bullet>();
        bullet->damage = 1.0f;
        bullet->speed = 0.0f;
        bullet->hitBuildings = hitBuildings;
        engine::Destroy(object, 2.0f);
        return engine::Ref<Bullet>(bullet);
    };
    const glm::vec3 centre = player->transform().position() + glm::vec3(0, 1, 0);
    engine::Ref<Bullet> through = shoot(centre, false);
    Frame(2);
    EXPECT_FLOAT_EQ(player->hpAmount, 9.0f);
    through->transform().SetPosition(centre + glm::vec3(0, 0, 20));
    Frame(2);
    through->transform().SetPosition(centre);
    Frame(2);
    EXPECT_FLOAT_EQ(player->hpAmount, 9.0f);
    EXPECT_EQ(through->bodiesHit(), 1);
    RunFor(1.0);
    EXPECT_FALSE(through); // a second after the impact

    engine::GameObject* house = world->CreateGameObject("House");
    house->SetTag("Building");
    house->transform().SetPosition({0, 1, 30});
    house->AddComponent<engine::BoxCollider>()->SetSize({4, 2, 4});
    Frame();
    engine::Ref<Bullet> passes = shoot({0, 1, 30}, false);
    engine::Ref<Bullet> bursts = shoot({0.5f, 1, 30}, true);
    RunFor(1.5);
    EXPECT_TRUE(passes);
    EXPECT_FALSE(bursts);
}

// After the player switches monster the turret aims at the new monster's aiming point.
TEST_F(WeaponTest, TurretsReaimWhenThePlayerSwitchesMonster) {
    MakePlayer(1);
    Enemy* enemy = MakeTurret({0, 0, 15}, 60, 3, 1);
    Frame();
    EnemyWeapon* weapon = WeaponOf(enemy);
    Data().selectedMonster = 4;
    MonsterSelector::InstanceOrNull()->UpdateActivePlayer();
    GameManager::onMonsterChanged().Raise();
    PlayerColliderScript* kong = MonsterSelector::GetColliderScript();
    ASSERT_EQ(kong->settingsRecord().id, MonsterId::Kong);
    EXPECT_EQ(weapon->target(), kong->targetDummy.get());
    auto* lookAt = weapon->barrel->GetComponent<engine::LookAtConstraint>();
    auto* aim = weapon->turret->GetComponent<engine::AimConstraint>();
    EXPECT_EQ(lookAt->GetSource(0).sourceTransform.get(), kong->targetDummy.get());
    EXPECT_FLOAT_EQ(lookAt->roll, 180.0f);
    EXPECT_EQ(aim->GetSource(0).sourceTransform.get(), kong->targetDummy.get());
}
