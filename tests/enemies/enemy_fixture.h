#pragma once
// A level for the enemy tests: the monster tests' level (managers, HUD, the selector with the six
// monsters) with the city's and the enemies' types registered, and helpers that make spawn points
// with the shipped enemy templates and break enemies the way a monster does.
#include <string>

#include "city/city_types.h"
#include "city/destructibles.h"
#include "enemies/enemy_spawn_point.h"
#include "enemies/enemy_types.h"
#include "monster/monster_fixture.h"

class EnemyFixture : public MonsterFixture {
public:
    engine::GameObject* pointsRoot = nullptr;

    void SetUp() override {
        MonsterFixture::SetUp();
        pointsRoot = nullptr;
        RegisterCityTypes();
        RegisterEnemyTypes();
    }

    // The level session on `levelIndex` (0: Level01, day, no clock in normal and hard1; 1: Level02, day,
    // 150 s; 2: Level03, night) in `mode`.
    void PlayLevel(int levelIndex, LevelModeEnum mode) {
        LevelDataClass::levelMode() = mode;
        if (LevelManager* session = LevelManager::Instance()) session->currentLevel = levelIndex;
    }

    // A spawn point under "EnemySpawnPoints" with the shipped templates and a marker child; not started.
    EnemySpawnPoint* MakePoint(EnemyType type, const glm::vec3& position, EnemySpawnMode mode = EnemySpawnMode::none) {
        if (!pointsRoot) pointsRoot = world->CreateGameObject("EnemySpawnPoints");
        engine::GameObject* object = world->CreateGameObject("Point", pointsRoot);
        object->transform().SetPosition(position);
        engine::GameObject* marker = world->CreateGameObject("Marker", object);
        auto* point = object->AddComponent<EnemySpawnPoint>();
        point->enemyType = type;
        point->spawnMode = mode;
        point->apcMiniTemplate = engine::TemplateRef{"EnemyApcMini"};
        point->apcTemplate = engine::TemplateRef{"EnemyApc"};
        point->tankTemplate = engine::TemplateRef{"EnemyTank"};
        point->turretTemplate = engine::TemplateRef{"EnemyTurret"};
        point->landingTemplate = engine::TemplateRef{"EnemyLandingPlatform"};
        point->highlightObject = engine::Ref<engine::GameObject>(marker);
        return point;
    }

    // Breaks an enemy as a monster walking into it does.
    static void Break(Enemy* enemy) {
        ASSERT_NE(enemy, nullptr);
        auto* prop = enemy->gameObject()->GetComponent<UtilityController>();
        ASSERT_NE(prop, nullptr);
        prop->HandleUpdate(glm::vec3(0.0f, 0.0f, 1.0f));
    }
    static bool MarkerShown(const EnemySpawnPoint* point) { return point->highlightObject->activeSelf(); }
};
