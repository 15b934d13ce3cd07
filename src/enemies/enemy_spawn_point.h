#pragma once
// Armed enemies and where they come from. A spawn point owns at most one enemy at a time, made from
// the template of its enemyType: at level start (spawnOnStart), or once, when the level's clock has
// run out (or, without a clock, when the level's tasks are done). An airdropped enemy comes down from
// height 10 on a parachute platform. The last two enemies of the level get a marker over their point,
// and a point with a respawn period replaces its dead enemy after that many seconds.
//
// The enemy itself is a destructible prop of type Enemies (the city's UtilityController) whose
// intact look is the Enemy's enemyBase: breaking it counts the enemy and makes it dead at once.
#include <vector>

#include "core/core_seams.h"
#include "core/game_enums.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"

enum class EnemyType { none = 0, apcMini = 1, apc = 2, tank = 3, turret = 4 };
STOMP_ENUM_NAMES(EnemyType, "none", "apcMini", "apc", "tank", "turret");

enum class EnemySpawnMode { none = 0, airdrop = 1 };
STOMP_ENUM_NAMES(EnemySpawnMode, "none", "airdrop");

// On the root of every enemy template: the numbers its weapon fires with.
class Enemy : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> enemyBase; // the visible body; the enemy is alive while it is active
    float bulletDamageNormal = 0.02f;
    float bulletDamageHM1 = 0.03f;
    float bulletDamageHM2 = 0.04f;
    float bulletScatter = 2.0f; // degrees, pitch only
    int shotsPerMinute = 60;
    int shotsInClip = 5;
    int reloadTime = 3; // seconds
    float bulletDamage = 0.0f; // the damage of the current mode, chosen by EnemyInit
    float damageScale = 1.0f;  // the level's share of that damage, set by the spawn point that made it

    // Chooses bulletDamage for the current level mode, times damageScale.
    void EnemyInit();
    bool isAlive() const;

protected:
    void Start() override { EnemyInit(); }
};

// On the parachute platform an airdropped enemy stands on.
class ApcLandingPlatform : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> shute;
    std::vector<engine::Ref<engine::GameObject>> engines;

    // Touch-down: the parachute goes, the engines fly up 10 units and vanish. Once only.
    void OnLanded();
    bool isAlreadyLanded() const { return m_isAlreadyLanded; }

private:
    bool m_isAlreadyLanded = false;
};

class EnemySpawnPoint : public engine::Behaviour, public IEnemySpawnPoint {
public:
    static constexpr int EnemiesToHighlight = 2;
    static constexpr float kDropHeight = 10.0f;

    EnemyType enemyType = EnemyType::apc;
    EnemySpawnMode spawnMode = EnemySpawnMode::none;
    bool spawnOnStart = false;
    float respawnPeriod = 0.0f; // seconds after the enemy's death; 0 or less: no respawn
    // How hard this level's enemies hit, as a share of their weapons' damage in each mode: later
    // levels hit harder (written per level by the enemy generator).
    float damageScale = 1.0f;
    bool activeDay = true;
    bool activeNight = true;
    bool activeNormal = true;
    bool activeHM1 = true;
    engine::TemplateRef apcMiniTemplate;
    engine::TemplateRef apcTemplate;
    engine::TemplateRef tankTemplate;
    engine::TemplateRef turretTemplate;
    engine::TemplateRef landingTemplate;
    engine::Ref<engine::GameObject> highlightObject;

    // One spawn attempt; a refused one (mode, time of day, no template) leaves the point empty.
    void SpawnEnemy();
    bool isOkToSpawn() const;
    // The template of enemyType; empty for none and (logged) for a value outside the enumeration.
    engine::TemplateRef GetTemplateToSpawn() const;

    // IEnemySpawnPoint: the flags the level session counts the point by.
    SpawnPointFlags spawnPointFlags() const override { return {activeDay, activeNight, activeNormal, activeHM1}; }

    Enemy* spawnedEnemy() const { return m_spawnedEnemy.get(); }
    bool triedToSpawn() const { return m_triedToSpawn; }
    float spawnTimer() const { return m_spawnTimer; }
    // Whether the enemy it owns now stands in for an earlier one (its death is not counted again).
    bool isRespawned() const { return m_respawned; }

protected:
    // First frame: marker hidden, the spawn now or the countdown of the level's full clock.
    void Start() override;
    void Update() override;

private:
    void UpdateHighlight();
    void UpdateRespawn(float dt);
    bool AssaultBegun() const;

    float m_spawnTimer = 0.0f;
    float m_respawnTimer = 0.0f;
    bool m_triedToSpawn = false;
    bool m_respawned = false;
    engine::Ref<Enemy> m_spawnedEnemy;
};
