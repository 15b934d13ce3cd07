/*
 * Spawns armed enemies at fixed points, sets their damage for the level mode, and marks or
 * replaces them. A point's Start either spawns at once or loads a countdown; Update runs that
 * countdown, then the marker, then the respawn timer. SpawnEnemy is the one path for first and
 * replacement enemies, and it sets damageScale before calling EnemyInit, which reads it. An
 * airdropped enemy is lowered by a tween whose completion tells its landing platform to shed the
 * parachute and engines.
 */
#include "enemies/enemy_spawn_point.h"

#include <cmath>

#include <limits>

#include "city/destructibles.h"
#include "core/game_manager.h"
#include "core/level_session.h"
#include "core/upgrades.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "platform/time/tween.h"

namespace {
const Level* CurrentLevel() {
    const LevelManager* session = LevelManager::InstanceOrNull();
    return session ? session->GetCurrentLevel() : nullptr;
}

bool NoTimerMode() {
    const GameManager* game = GameManager::Instance();
    return game && game->noTimerMode();
}

bool LevelTasksDone() {
    const LevelManager* session = LevelManager::InstanceOrNull();
    return session && session->IsLevelTasksDone();
}
} // namespace

// ---- Enemy ----

void Enemy::EnemyInit() {
    // Starts again from the mode's base value on each call, so the scale does not pile up when the
    // spawn point calls this and Start calls it again: 0.03 at a scale of 1.5 gives 0.045 both
    // times.
    switch (LevelDataClass::levelMode()) {
    case LevelModeEnum::hard2: bulletDamage = bulletDamageHM2; break;
    case LevelModeEnum::hard1: bulletDamage = bulletDamageHM1; break;
    default: bulletDamage = bulletDamageNormal; break;
    }
    // A scale that is not a finite share of at least 0 would heal or break the weapon: full damage then.
    if (std::isfinite(damageScale) && damageScale >= 0.0f) bulletDamage *= damageScale;
}

// A base that is unset or destroyed counts as dead. The base's own active flag is read, so hiding
// a parent object does not make the enemy dead.
bool Enemy::isAlive() const {
    const engine::GameObject* base = enemyBase.get();
    return base && base->activeSelf();
}

// ---- ApcLandingPlatform ----

void ApcLandingPlatform::OnLanded() {
    if (m_isAlreadyLanded) return;
    m_isAlreadyLanded = true;
    if (engine::GameObject* chute = shute.get()) engine::Destroy(chute);
    // Measured from the platform, not from each engine, so the engines all end at the same height,
    // though at different times.
    const float top = transform().position().y + 10.0f;
    for (const auto& engineRef : engines) {
        engine::GameObject* lift = engineRef.get();
        if (!lift) continue;
        // The tween dies with its engine, so the completion only runs for an engine still there.
        const engine::Ref<engine::GameObject> ref(lift);
        engine::Tween::MoveY(lift->transform(), top, engine::Random::Range(2.0f, 4.0f), engine::Ease::Linear, [ref] {
            if (engine::GameObject* gone = ref.get()) engine::Destroy(gone);
        });
    }
}

// ---- EnemySpawnPoint ----

void EnemySpawnPoint::Start() {
    engine::SetActiveIfPresent(highlightObject.get(), false);
    if (spawnOnStart) {
        SpawnEnemy();
    } else if (NoTimerMode()) {
        // Subtracting frame time from infinity leaves infinity, so without a clock the countdown
        // cannot run out and the finished tasks trigger the spawn.
        m_spawnTimer = std::numeric_limits<float>::infinity();
    } else {
        const Level* level = CurrentLevel();
        const UpgradesManager* upgrades = UpgradesManager::Instance();
        // A level time of 120 with an upgrade value of 15 gives 135 seconds. Without a level or an
        // upgrades manager that part counts as 0.
        m_spawnTimer = static_cast<float>(level ? level->levelTime : 0) +
                       (upgrades ? upgrades->GetUpgradeValue(UpgradeType::LevelTimer) : 0.0f);
    }
    m_respawnTimer = respawnPeriod;
}

void EnemySpawnPoint::Update() {
    const float dt = engine::Time::deltaTime();
    if (!spawnOnStart && !m_triedToSpawn) {
        m_spawnTimer -= dt;
        if (m_spawnTimer <= 0.0f || (NoTimerMode() && LevelTasksDone())) SpawnEnemy();
    }
    // Runs before the respawn so that a dead enemy's marker is cleared while the point still holds
    // that enemy.
    UpdateHighlight();
    if (respawnPeriod > 0.0f) UpdateRespawn(dt);
}

// A spawnOnStart point leaves its timer at 0, so for it this is true from the start.
bool EnemySpawnPoint::AssaultBegun() const { return m_spawnTimer <= 0.0f || (NoTimerMode() && LevelTasksDone()); }

bool EnemySpawnPoint::isOkToSpawn() const {
    const Level* level = CurrentLevel();
    return spawnPointFlags().TakesPart(LevelDataClass::levelMode(), level ? level->dayTime : DayNightTime::Day);
}

engine::TemplateRef EnemySpawnPoint::GetTemplateToSpawn() const {
    switch (enemyType) {
    case EnemyType::none: return {};
    case EnemyType::apcMini: return apcMiniTemplate;
    case EnemyType::apc: return apcTemplate;
    case EnemyType::tank: return tankTemplate;
    case EnemyType::turret: return turretTemplate;
    }
    engine::Log::Warning("Bad enemy type");
    return {};
}

void EnemySpawnPoint::SpawnEnemy() {
    // Set before the checks, so a refused attempt also counts; otherwise Update would try again
    // every frame once the clock had run out.
    m_triedToSpawn = true;
    if (!isOkToSpawn()) return;
    const engine::TemplateRef enemyTemplate = GetTemplateToSpawn();
    if (!enemyTemplate) return;
    const glm::vec3 spot = transform().position();
    const glm::quat rotation = transform().rotation();
    engine::GameObject* enemyObject = engine::Instantiate(enemyTemplate, spot, rotation);
    if (!enemyObject) return;

    if (spawnMode == EnemySpawnMode::airdrop) {
        engine::Ref<ApcLandingPlatform> platform;
        if (landingTemplate) {
            if (engine::GameObject* landing = engine::Instantiate(landingTemplate, spot, rotation)) {
                // Attached while both stand at the landing spot, so the platform is carried up and
                // down with the enemy.
                landing->transform().SetParent(&enemyObject->transform(), true);
                platform = engine::Ref<ApcLandingPlatform>(landing->GetComponent<ApcLandingPlatform>());
            }
        }
        // The drop height is a world height, not an offset: a point at height 3 gives a fall of 7.
        // The duration does not depend on the distance.
        enemyObject->transform().SetPosition({spot.x, kDropHeight, spot.z});
        // The tween dies with the enemy; the platform may go before it lands (a hit breaks it).
        engine::Tween::MoveY(enemyObject->transform(), spot.y, engine::Random::Range(4.0f, 6.0f), engine::Ease::Linear,
                             [platform] {
                                 if (ApcLandingPlatform* p = platform.get()) p->OnLanded();
                             });
    }

    enemyObject->transform().SetParent(&transform(), true);
    Enemy* enemy = enemyObject->GetComponent<Enemy>();
    if (!enemy) engine::Log::Warning("No Enemy component on " + enemyObject->name());
    // Without an Enemy component this stays empty, and the marker and respawn steps then skip the
    // object.
    m_spawnedEnemy = engine::Ref<Enemy>(enemy);
    if (m_respawned) {
        // The point counts once for the level's enemies: its first enemy's death was that count. The
        // stand-in stays an enemy (its drops, the laser's aim, its sounds), it just is not counted.
        for (UtilityController* prop : enemyObject->GetComponentsInChildren<UtilityController>(true))
            prop->countsForTasks = false;
    }
    if (enemy) {
        enemy->damageScale = damageScale;
        enemy->EnemyInit();
    }
}

void EnemySpawnPoint::UpdateHighlight() {
    const Enemy* enemy = m_spawnedEnemy.get();
    engine::GameObject* marker = highlightObject.get();
    if (!enemy || !marker) return;
    if (marker->activeSelf()) {
        if (!enemy->isAlive()) marker->SetActive(false);
        return;
    }
    // With 10 enemies counted and 8 destroyed, 2 remain and the marker may show. Once shown, it
    // stays until this enemy dies, whatever the count does.
    const int remaining = LevelDataClass::enemiesCount() - LevelDataClass::enemiesDestroyed();
    if (remaining <= EnemiesToHighlight && enemy->isAlive() && AssaultBegun()) marker->SetActive(true);
}

// The timer runs down only while the owned enemy is dead, and is refilled for the next death.
void EnemySpawnPoint::UpdateRespawn(float dt) {
    Enemy* enemy = m_spawnedEnemy.get();
    if (!enemy || enemy->isAlive()) return;
    m_respawnTimer -= dt;
    if (m_respawnTimer > 0.0f) return;
    m_respawnTimer = respawnPeriod;
    engine::Destroy(enemy->gameObject());
    m_spawnedEnemy.reset();
    // Must be set before SpawnEnemy, which reads it to keep the replacement out of the task count.
    // If that spawn is refused, the point owns no enemy and the respawning ends.
    m_respawned = true;
    SpawnEnemy();
}
