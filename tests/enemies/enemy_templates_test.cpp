/*
 * Builds enemy templates and enemy components in the fixture's world and checks their wiring and
 * their saved form. One test goes from each root to its Enemy, UtilityController, weapon and range
 * collider and compares the references between them. The other two compare text: objects are
 * saved, built again from that text and saved once more, and both saves must be equal. The loops
 * share one world, so they destroy one template's objects before making the next.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "enemies/boss_manager.h"
#include "enemies/enemy_fixture.h"
#include "enemies/enemy_weapon.h"
#include "enemies/player_ai_control.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_file.h"

namespace {
class EnemyTemplatesTest : public EnemyFixture {};
// Just the templates whose root carries an Enemy and a UtilityController; the longer list in the
// round trip adds some that need neither.
const char* const kEnemies[] = {"EnemyApcMini", "EnemyApc", "EnemyTank", "EnemyTurret"};
} // namespace

// Each enemy is a prop of type Enemies whose intact look is the enemy's body, that stays as a wreck,
// with a weapon wired to its own parts and a range volume apart from the prop's solid box.
TEST_F(EnemyTemplatesTest, EnemiesAreWiredDestructiblePropsWithAWeapon) {
    MakePlayer();
    // Starts after MakePlayer, so what making the player logs does not count in the check at the
    // end.
    engine::LogCapture log;
    for (const char* name : kEnemies) {
        SCOPED_TRACE(name);
        engine::GameObject* root = engine::Instantiate(engine::TemplateRef{name});
        ASSERT_NE(root, nullptr);
        auto* enemy = root->GetComponent<Enemy>();
        auto* prop = root->GetComponent<UtilityController>();
        ASSERT_TRUE(enemy && prop);
        EXPECT_EQ(prop->objectType, LevelTaskType::Enemies);
        EXPECT_FALSE(prop->isDisappearing);
        EXPECT_EQ(enemy->enemyBase.get(), prop->buildingMesh.get());
        EXPECT_GT(enemy->shotsPerMinute, 0);
        auto* weapon = root->GetComponentInChildren<EnemyWeapon>(true);
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->_enemy.get(), enemy);
        EXPECT_TRUE(weapon->turret && weapon->barrel && weapon->muzzle && weapon->muzzleFire);
        EXPECT_EQ(weapon->bullet.name, "EnemyBullet");
        // The weapon sits on a child, so the collider looked up next is the range volume and not
        // one on the root.
        EXPECT_NE(weapon->gameObject(), root);
        auto* range = weapon->gameObject()->GetComponent<engine::SphereCollider>();
        ASSERT_NE(range, nullptr);
        EXPECT_TRUE(range->isTrigger());
        engine::Destroy(root);
        // A tick of zero seconds lets the world deal with the destroyed enemy without moving game
        // time on.
        world->Tick(0.0);
    }
    for (const engine::LogLine& line : log.lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

TEST_F(EnemyTemplatesTest, EnemyTemplatesRoundTrip) {
    for (const char* name : {"EnemyApcMini", "EnemyApc", "EnemyTank", "EnemyTurret", "EnemyLandingPlatform",
                             "EnemyHighlight", "EnemyBullet", "EnemyBulletHit", "BossManager"}) {
        SCOPED_TRACE(name);
        engine::GameObject* root = engine::Instantiate(engine::TemplateRef{name});
        ASSERT_NE(root, nullptr);
        root->SetActive(false); // nothing runs that would change it
        // The root is saved as inactive, so the copy built from this text stays idle too.
        const std::string first = engine::SaveObjectsText({root});
        std::vector<engine::GameObject*> roots;
        ASSERT_TRUE(engine::BuildFromDocument(*world, nlohmann::ordered_json::parse(first), name, nullptr, &roots));
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(engine::SaveObjectsText(roots), first);
        engine::Destroy(root);
        engine::Destroy(roots[0]);
        world->Tick(0.0);
    }
}

// Every enemy type with its fields away from their defaults: save -> load -> save is stable.
TEST_F(EnemyTemplatesTest, EveryEnemyTypeRoundTrips) {
    // Id 3 is the child at the very end, so most references here point forward to an object not
    // yet read; id 4, the Enemy, is named by the weapon's "_enemy".
    const char* text = R"({"format_version": 1, "objects": [
      {"id": 1, "name": "Point", "active": false, "components": [
        {"type": "EnemySpawnPoint", "id": 2, "fields": {"enemyType": "turret", "spawnMode": "airdrop", "spawnOnStart": true,
          "respawnPeriod": 5.0, "activeDay": false, "activeNight": false, "activeNormal": false, "activeHM1": false,
          "apcMiniTemplate": "A", "apcTemplate": "B", "tankTemplate": "C", "turretTemplate": "D", "landingTemplate": "E",
          "highlightObject": 3}},
        {"type": "Enemy", "id": 4, "fields": {"enemyBase": 3, "bulletDamageNormal": 0.5, "bulletDamageHM1": 0.6,
          "bulletDamageHM2": 0.7, "bulletScatter": 9.0, "shotsPerMinute": 7, "shotsInClip": 8, "reloadTime": 9}},
        {"type": "ApcLandingPlatform", "id": 5, "fields": {"shute": 3, "engines": [3]}},
        {"type": "EnemyWeapon", "id": 6, "fields": {"_enemy": 4, "turret": 3, "barrel": 3, "muzzle": 3, "muzzleFire": 3,
          "bullet": "F"}},
        {"type": "Bullet", "id": 7, "fields": {"hitFX": "G", "damage": 2.0, "speed": 9.0, "hitBuildings": true}},
        {"type": "PlayerAIControl", "id": 8, "fields": {"moveRate": 2.0, "turnRate": 3.0, "turnRateRaged": 0.5,
          "actionTimeoutPeriod": 4.0, "playerNearDistance": 3.0}},
        {"type": "AICollider", "id": 9, "fields": {"radius": 7.0, "objects": [3]}},
        {"type": "BossManager", "id": 10}],
       "children": [{"id": 3, "name": "Marker"}]}]})";
    engine::LogCapture log;
    std::vector<engine::GameObject*> roots;
    ASSERT_TRUE(engine::BuildFromDocument(*world, nlohmann::ordered_json::parse(text), "types", nullptr, &roots));
    // Checked before the save and the second build, so a complaint about the hand-written text
    // shows up by itself.
    for (const engine::LogLine& line : log.lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    const std::string first = engine::SaveObjectsText(roots);
    // A field lost on loading would be missing from both saves, and they would still be equal;
    // looking for names in the first save guards against that.
    for (const char* field : {"respawnPeriod", "activeHM1", "highlightObject", "reloadTime", "engines", "muzzleFire",
                              "hitBuildings", "playerNearDistance", "objects"})
        EXPECT_NE(first.find(field), std::string::npos) << field;
    std::vector<engine::GameObject*> again;
    ASSERT_TRUE(engine::BuildFromDocument(*world, nlohmann::ordered_json::parse(first), "again", nullptr, &again));
    // The measure is the first save, not the hand-written text, whose layout and spacing differ
    // from what the writer gives.
    EXPECT_EQ(engine::SaveObjectsText(again), first);
}
