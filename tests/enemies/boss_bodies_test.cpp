// The two monsters' bodies in the shipped boss fights: each monster's capsule covers its model's trunk,
// and in an autoplayed fight the player's monster and the boss never stand inside each other.
#include <gtest/gtest.h>

#include "support/autoplay_options.h"
#include "support/child_process.h"
#include "support/shipped_levels.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "app/autoplay_run.h"
#include "enemies/boss_manager.h"
#include "enemies/enemy_fixture.h"
#include "monster/monster_selector.h"
#include "monster/player_character_control.h"
#include "monster/player_collider_script.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"

namespace {
// How deep two monsters' bodies may press into each other: a tenth of the smallest pair's radii.
constexpr float kSmallMargin = 0.2f;
constexpr const char* kMonsters[] = {"Raptor", "Gorlax", "Kong", "Monster03", "RedDragon", "Robogorlax"};

// The box round the renderers of the model's objects named `names` (all of them with no names).
engine::Bounds ModelBox(engine::GameObject& monster, std::initializer_list<std::string_view> names) {
    glm::vec3 low(1e9f), high(-1e9f);
    for (engine::Renderer* r : monster.GetComponentsInChildren<engine::Renderer>()) {
        const std::string& name = r->gameObject()->name();
        if (names.size() && std::find(names.begin(), names.end(), name) == names.end()) continue;
        if (name == "RageRing" || name == "Splash") continue; // the rage aura's ring lies on the ground round it
        const engine::Bounds b = r->bounds();
        low = glm::min(low, b.center - b.extents);
        high = glm::max(high, b.center + b.extents);
    }
    engine::Bounds box;
    box.center = (low + high) * 0.5f;
    box.extents = (high - low) * 0.5f;
    return box;
}

// The most two living monsters' bodies pressed into each other in the level's autoplayed fight
// (the sum of their radii less the distance of their centres on the ground), and the frames in which
// they stood within a unit of touching.
std::string FightBodies(int level, const std::string& mode, const std::string& dataDir) {
    engine::LaunchOptions options = test_support::AutoplayOptions(level, mode, 1, dataDir);
    AutoplaySession session(options);
    float worst = -1e9f;
    int close = 0;
    while (session.Frame()) {
        const PlayerColliderScript* player = MonsterSelector::GetColliderScript();
        const PlayerColliderScript* boss = BossManager::ActiveBoss();
        if (!player || !boss || player->hpAmount <= 0.0f || boss->hpAmount <= 0.0f) continue;
        const auto* a = player->gameObject()->GetComponent<PlayerCharacterControl>();
        const auto* b = boss->gameObject()->GetComponent<PlayerCharacterControl>();
        if (!a || !b || !boss->gameObject()->activeInHierarchy()) continue;
        glm::vec3 d = player->transform().position() - boss->transform().position();
        d.y = 0.0f;
        const float overlap = a->BodyRadius() + b->BodyRadius() - glm::length(d);
        worst = std::max(worst, overlap);
        if (overlap > -1.0f) ++close;
    }
    return fmt::format("{} fought {} deepest {:.2f}", session.Report().outcome, close > 0, worst);
}
} // namespace

// Each monster's capsule is as wide as its trunk (the hips and chest, side to side) and reaches up to
// the top of its model, so the body that meets the other monster is the one a player sees.
class BossBodiesTest : public EnemyFixture {};

TEST_F(BossBodiesTest, EachMonstersCapsuleCoversItsModel) {
    for (const char* name : kMonsters) {
        SCOPED_TRACE(name);
        engine::GameObject* monster =
            engine::Instantiate(engine::TemplateRef{std::string("Monster_") + name}, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        ASSERT_NE(monster, nullptr);
        const auto* capsule = monster->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        const engine::Bounds trunk = ModelBox(*monster, {"Body", "Chest"});
        const engine::Bounds whole = ModelBox(*monster, {});
        EXPECT_GE(capsule->radius(), trunk.extents.x - 0.05f);
        EXPECT_LE(capsule->radius(), std::max(whole.extents.x, whole.extents.z)); // never wider than the model
        const float top = capsule->center().y + capsule->height() * 0.5f;
        EXPECT_GE(top, 0.9f * (whole.center.y + whole.extents.y));
        EXPECT_NEAR(capsule->center().y - capsule->height() * 0.5f, 0.0f, 0.05f); // standing on the ground
    }
}

// Every shipped boss level, autoplayed on the first hard mode: the fight comes to blows, and the
// bodies press into each other no deeper than a small margin: the contact that lets their hits land,
// and what an edge of the arena pushes back in.
TEST(BossBodies, TheTwoMonstersNeverStandInsideEachOtherInABossFight) {
    if (test_support::kSanitized) GTEST_SKIP() << "three whole boss levels take many minutes under the sanitizers";
    engine::Log::SetConsoleEnabled(false);
    const auto levels = test_support::ShippedLevels();
    ASSERT_FALSE(levels.empty());
    int bossLevels = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i].bossMode) continue;
        ++bossLevels;
        SCOPED_TRACE(levels[i].scene);
        const std::filesystem::path dir = test_support::FreshFolder("stomp_boss_bodies");
        const int level = static_cast<int>(i) + 1;
        const std::string out = test_support::RunInChild([&] { return FightBodies(level, "hard1", dir.string()); });
        std::filesystem::remove_all(dir);
        std::printf("%s: %s\n", levels[i].scene.c_str(), out.c_str());
        const auto deepest = out.rfind(' ');
        ASSERT_NE(deepest, std::string::npos) << out;
        EXPECT_NE(out.find("fought true"), std::string::npos) << out;
        // The contact depth, and what the arena's edge and walls push back in within a step or two.
        EXPECT_LE(std::stof(out.substr(deepest + 1)), kSmallMargin) << out;
    }
    EXPECT_GT(bossLevels, 0);
}
