/*
 * Binds text names to the members and methods of the enemy components, so that they can be reached
 * by name. Each chain registers one class, with Field for data and Operation for calls that take
 * no arguments from here. The strings match the C++ names exactly, so renaming a member leaves its
 * registered name as it was unless the string is changed too.
 */
#include "enemies/enemy_types.h"

#include "enemies/boss_manager.h"
#include "enemies/enemy_spawn_point.h"
#include "enemies/enemy_weapon.h"
#include "enemies/player_ai_control.h"
#include "platform/scene/reflect.h"

// Ties the count to the last value: turret is 4, so there must be 5. A value added after the last
// one, together with its name, means this line must name the new last value.
static_assert(engine::EnumCount<EnemyType>() == static_cast<size_t>(EnemyType::turret) + 1);
static_assert(engine::EnumCount<EnemySpawnMode>() == static_cast<size_t>(EnemySpawnMode::airdrop) + 1);

void RegisterEnemyTypes() {
    using engine::RegisterComponent;

    // bulletDamage and damageScale are left out because they are set at run time: the spawn point
    // hands over the scale and EnemyInit works out the damage.
    RegisterComponent<Enemy>("Enemy")
        .Field("enemyBase", &Enemy::enemyBase)
        .Field("bulletDamageNormal", &Enemy::bulletDamageNormal)
        .Field("bulletDamageHM1", &Enemy::bulletDamageHM1)
        .Field("bulletDamageHM2", &Enemy::bulletDamageHM2)
        .Field("bulletScatter", &Enemy::bulletScatter)
        .Field("shotsPerMinute", &Enemy::shotsPerMinute)
        .Field("shotsInClip", &Enemy::shotsInClip)
        .Field("reloadTime", &Enemy::reloadTime)
        .Operation("EnemyInit", &Enemy::EnemyInit);

    RegisterComponent<ApcLandingPlatform>("ApcLandingPlatform")
        .Field("shute", &ApcLandingPlatform::shute)
        .Field("engines", &ApcLandingPlatform::engines)
        .Operation("OnLanded", &ApcLandingPlatform::OnLanded);

    // The timers, the spawn flags and the owned enemy are not registered; Start and SpawnEnemy set
    // them up as the level runs.
    RegisterComponent<EnemySpawnPoint>("EnemySpawnPoint")
        .Field("enemyType", &EnemySpawnPoint::enemyType)
        .Field("spawnMode", &EnemySpawnPoint::spawnMode)
        .Field("spawnOnStart", &EnemySpawnPoint::spawnOnStart)
        .Field("respawnPeriod", &EnemySpawnPoint::respawnPeriod)
        .Field("damageScale", &EnemySpawnPoint::damageScale)
        .Field("activeDay", &EnemySpawnPoint::activeDay)
        .Field("activeNight", &EnemySpawnPoint::activeNight)
        .Field("activeNormal", &EnemySpawnPoint::activeNormal)
        .Field("activeHM1", &EnemySpawnPoint::activeHM1)
        .Field("apcMiniTemplate", &EnemySpawnPoint::apcMiniTemplate)
        .Field("apcTemplate", &EnemySpawnPoint::apcTemplate)
        .Field("tankTemplate", &EnemySpawnPoint::tankTemplate)
        .Field("turretTemplate", &EnemySpawnPoint::turretTemplate)
        .Field("landingTemplate", &EnemySpawnPoint::landingTemplate)
        .Field("highlightObject", &EnemySpawnPoint::highlightObject)
        .Operation("SpawnEnemy", &EnemySpawnPoint::SpawnEnemy);

    // The engaged state, clip and reload timer stay private to the weapon and are not registered.
    RegisterComponent<EnemyWeapon>("EnemyWeapon")
        .Field("_enemy", &EnemyWeapon::_enemy)
        .Field("turret", &EnemyWeapon::turret)
        .Field("barrel", &EnemyWeapon::barrel)
        .Field("muzzle", &EnemyWeapon::muzzle)
        .Field("muzzleFire", &EnemyWeapon::muzzleFire)
        .Field("bullet", &EnemyWeapon::bullet)
        .Operation("UpdateTarget", &EnemyWeapon::UpdateTarget)
        .Operation("Fire", &EnemyWeapon::Fire);

    RegisterComponent<Bullet>("Bullet")
        .Field("hitFX", &Bullet::hitFX)
        .Field("damage", &Bullet::damage)
        .Field("speed", &Bullet::speed)
        .Field("hitBuildings", &Bullet::hitBuildings);

    RegisterComponent<PlayerAIControl>("PlayerAIControl")
        .Field("moveRate", &PlayerAIControl::moveRate)
        .Field("turnRate", &PlayerAIControl::turnRate)
        .Field("turnRateRaged", &PlayerAIControl::turnRateRaged)
        .Field("actionTimeoutPeriod", &PlayerAIControl::actionTimeoutPeriod)
        .Field("playerNearDistance", &PlayerAIControl::playerNearDistance)
        .Operation("UpdateTarget", &PlayerAIControl::UpdateTarget)
        .Operation("OnBossActionEnd", &PlayerAIControl::OnBossActionEnd);

    RegisterComponent<AICollider>("AICollider")
        .Field("radius", &AICollider::radius)
        .Field("objects", &AICollider::objects);

    // Has no fields to register: its references to the body and the AI are found among its
    // children and on its own object at the first request for the boss.
    RegisterComponent<BossManager>("BossManager");
}
