// The whole program, headless, in shipped levels, each run in a child process of its own: enemies
// that fire at the monster and fall to it, and a boss that fights back and dies.
#include <gtest/gtest.h>

#include "support/autoplay_options.h"
#include "support/child_process.h"
#include "support/level_run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/autoplay_run.h"
#include "app/game_setup.h"
#include "core/game_manager.h"
#include "hud/ingame_controller.h"
#include "monster/camera_controller.h"
#include "core/level_session.h"
#include "enemies/boss_manager.h"
#include "enemies/enemy_spawn_point.h"
#include "enemies/player_ai_control.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "screens/ingame_end.h"

namespace {
using Run = test_support::LevelRun;

// The newline closing each fact lets the tests match a whole ending: "counted 5\n" is not found in
// "counted 50\n".
std::string Lines(const std::vector<std::string>& facts) {
    std::string out;
    for (const auto& f : facts) out += f + "\n";
    return out;
}

// Level two in hard mode 1: the clock runs out, the assault comes, the scripted player stands in
// range of each enemy for a while and then walks into it.
std::string PlayEnemies(const std::string& dataDir) {
    Run run;
    // An early return gives a text without any of the expected facts, so the checks in the parent
    // fail and print it as the reason.
    if (!run.Start(dataDir, 2, "hard1")) return "level 2 not loaded";
    std::vector<std::string> facts;
    PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    if (!body) return "no monster";
    body->hpMax = body->hpAmount = 5.0f;
    facts.push_back(fmt::format("counted {}", LevelDataClass::enemiesCount()));
    run.TickFor(158.0); // the clock's 150 s, and the airdrops' landing
    std::vector<EnemySpawnPoint*> points = engine::FindObjectsOfType<EnemySpawnPoint>();
    int spawned = 0;
    for (EnemySpawnPoint* p : points) spawned += p->spawnedEnemy() ? 1 : 0;
    facts.push_back(fmt::format("spawned {}", spawned));
    // Read after the long wait, so "hurt" tells only of damage taken during the visits below.
    const float before = body->hpAmount;
    engine::Transform& monster = body->transform();
    for (EnemySpawnPoint* p : points) {
        Enemy* enemy = p->spawnedEnemy();
        // A point may hold no enemy, and an enemy may already have fallen before its turn.
        if (!enemy || !enemy->isAlive()) continue;
        const glm::vec3 at = enemy->transform().position();
        // Horizontal direction from the enemy to the monster. An offset of (3, 7, 4) becomes (0.6,
        // 0, 0.8), which puts the monster at (6, 0, 8) and later (0.6, 0, 0.8) from the enemy.
        // Under 0.1 there is no usable direction to normalize, so +z stands in.
        glm::vec3 away = monster.position() - at;
        away.y = 0.0f;
        away = glm::length(away) > 0.1f ? glm::normalize(away) : glm::vec3(0, 0, 1);
        monster.SetPosition(at + away * 10.0f);
        monster.LookAt(at);
        run.TickFor(3.0);
        monster.SetPosition(at + away * 1.0f);
        // Up to two seconds of contact, cut short when the enemy falls.
        for (int i = 0; i < 120 && enemy->isAlive(); ++i) run.Tick(1);
    }
    facts.push_back(fmt::format("hurt {}", body->hpAmount < before));
    facts.push_back(fmt::format("destroyed {} of {}", LevelDataClass::enemiesDestroyed(), LevelDataClass::enemiesCount()));
    run.TickFor(2.0);
    facts.push_back("ended " + run.ended + (run.log.Contains("UIGameEnd from Timer") ? " by timer" : ""));
    return Lines(facts);
}

// Level five: the boss goes for the player's monster, rages and casts (while it still has the
// distance to), then the scripted player stands in its way, facing it: they trade blows until the
// boss dies.
std::string PlayBoss(const std::string& dataDir) {
    Run run;
    if (!run.Start(dataDir, 5, "normal")) return "level 5 not loaded";
    std::vector<std::string> facts;
    PlayerColliderScript* player = MonsterSelector::GetColliderScript();
    PlayerColliderScript* boss = BossManager::ActiveBoss();
    const PlayerAIControl* ai = boss ? boss->gameObject()->parentObject()->GetComponent<PlayerAIControl>() : nullptr;
    if (!player || !boss || !ai) return "no monster or no boss";
    facts.push_back(fmt::format("boss {}", boss->gameObject()->name()));
    player->hpMax = player->hpAmount = 50.0f;
    const float start = glm::distance(player->transform().position(), boss->transform().position());
    const bool aimsAtPlayer = ai->target() == player->gameObject();
    run.TickFor(4.0);
    const float later = glm::distance(player->transform().position(), boss->transform().position());
    facts.push_back(fmt::format("chases {}", aimsAtPlayer && later < start - 2.0f));
    bool raged = false, cast = false, warned = false;
    const UIIngameController* hud = UIIngameController::Find();
    for (int i = 0; i < 60 * 150 && !(raged && cast); ++i) {
        // The player keeps its distance, so that the boss has the room to rage and cast.
        glm::vec3 away = player->transform().position() - boss->transform().position();
        away.y = 0.0f;
        if (glm::length(away) < 6.0f)
            player->transform().SetPosition(boss->transform().position() + (glm::length(away) > 0.1f ? glm::normalize(away) : glm::vec3(0, 0, 1)) * 12.0f);
        run.Tick(1);
        const engine::Text* name = hud ? hud->bossName.get() : nullptr;
        warned = warned || (name && name->text.rfind("! ", 0) == 0 && boss->RageTime() <= 0.0f);
        raged = raged || boss->RageTime() > 0.0f;
        cast = cast || boss->specialAbility->activeSelf();
    }
    facts.push_back(fmt::format("rages {} casts {} warned first {}", raged, cast, warned));
    engine::Transform& me = player->transform();
    for (int i = 0; i < 60 * 120 && boss->hpAmount > 0.0f && run.ended.empty(); ++i) {
        const engine::Transform& b = boss->transform();
        me.SetPosition(b.position() + b.forward() * 0.95f);
        me.LookAt(b.position());
        run.Tick(1);
    }
    run.TickFor(PlayerColliderScript::kBossDeathMomentSeconds + 0.1); // the boss's death moment
    facts.push_back(fmt::format("hits {} hurt {}", run.log.ContainsSubstring("Player hit by " + boss->gameObject()->name()),
                                player->hpAmount < 50.0f));
    facts.push_back(fmt::format("boss dead {} ended {}{}", boss->hpAmount <= 0.0f, run.ended,
                                run.log.Contains("UIGameEnd from DoDamage Boss") ? " by boss" : ""));
    return Lines(facts);
}

// Only the returned text and the files under `dataDir` reach the parent; static game state changed
// by `play` stays in the child.
std::string InChild(std::string (*play)(const std::string&), const std::string& dataDir) {
    return test_support::RunInChild([&] { return play(dataDir); });
}

// The process id keeps test processes running at the same time apart, and leftovers under the same
// name are removed. The directory is not created here.
std::filesystem::path FreshDir(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}
} // namespace

TEST(EnemiesLevel, TheAssaultFiresAtTheMonsterFallsToItAndTheEnemyTaskCompletes) {
    // The console setting is global to the process and is restored on the last line. The checks
    // are EXPECT, not ASSERT, so a failure still reaches that line and the directory's removal.
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = FreshDir("stomp_enemies_level_");
    const std::string out = InChild(PlayEnemies, dir.string());
    EXPECT_NE(out.find("counted 5\n"), std::string::npos) << out; // the hard-mode-2 point stays out
    EXPECT_NE(out.find("spawned 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("hurt true\n"), std::string::npos) << out;
    EXPECT_NE(out.find("destroyed 5 of 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ended won by timer\n"), std::string::npos) << out;
    // The win was reported with the level and its mode.
    std::ifstream in(dir / "analytics.jsonl");
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives an empty string, which fails the check below.
    const std::string analytics((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared as raw text, so the order of the keys and the absence of spaces matter too.
    EXPECT_NE(analytics.find(R"("name":"level_end","params":{"mode":"hard1","level":2,)"), std::string::npos) << analytics;
    std::filesystem::remove_all(dir);
    engine::Log::SetConsoleEnabled(true);
}

TEST(EnemiesLevel, TheBossChasesHitsRagesCastsAndDiesToTheScriptedPlayer) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir = FreshDir("stomp_boss_level_");
    const std::string out = InChild(PlayBoss, dir.string());
    EXPECT_NE(out.find("boss Boss_Kong\n"), std::string::npos) << out;
    EXPECT_NE(out.find("chases true\n"), std::string::npos) << out;
    EXPECT_NE(out.find("rages true casts true warned first true\n"), std::string::npos) << out;
    EXPECT_NE(out.find("hits true hurt true\n"), std::string::npos) << out;
    EXPECT_NE(out.find("boss dead true ended won by boss\n"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
    engine::Log::SetConsoleEnabled(true);
}

namespace {
// The first boss level, autoplayed, sampled every frame of the fight: the camera's boss zoom against
// the distance between the two monsters.
std::string BossFightZoom(const std::string& dataDir) {
    engine::LaunchOptions options = test_support::AutoplayOptions(5, "normal", 1, dataDir);
    AutoplaySession session(options);
    int frames = 0, zoomedNear = 0, fullNotFar = 0, fullFar = 0;
    while (session.Frame()) {
        PlayerColliderScript* boss = BossManager::ActiveBoss();
        PlayerColliderScript* player = MonsterSelector::GetColliderScript();
        CameraController* camera = CameraController::InstanceOrNull();
        const MonsterSettings* monster = GameManager::Instance() ? GameManager::Instance()->GetPlayerMonster() : nullptr;
        if (!boss || !player || !camera || !monster || boss->hpAmount <= 0.0f) continue;
        const glm::vec3 d = boss->transform().position() - player->transform().position();
        const float distance = glm::length(d);
        const float framing = monster->cameraSettings.distance; // how far behind the monster the camera sits
        const float zoom = camera->GetBossZoom();
        const bool full = zoom >= camera->maxBossZoom - 1e-4f;
        ++frames;
        zoomedNear += distance <= framing && zoom > 1.0f + 1e-4f ? 1 : 0;
        fullNotFar += full && distance <= 1.5f * framing ? 1 : 0;
        fullFar += full && distance > 1.5f * framing ? 1 : 0;
    }
    return fmt::format("frames {} zoomed near {} full zoom not far {} full zoom far {}\n", frames > 0, zoomedNear, fullNotFar, fullFar > 0);
}
} // namespace

// The boss zoom fits the game's framing: none while the boss is within the camera's own distance of
// the player (the fight and its approach), the full pull-back only when the boss is far.
TEST(EnemiesLevel, TheCameraPullsBackOnlyWhenTheBossIsFar) {
    const std::filesystem::path dir = FreshDir("stomp_boss_zoom_");
    const std::string out = test_support::RunInChild([&] { return BossFightZoom(dir.string()); });
    EXPECT_EQ(out, "frames true zoomed near 0 full zoom not far 0 full zoom far true\n");
    std::filesystem::remove_all(dir);
}

namespace {
// The last boss level on the hardest mode, autoplayed: the most health the player's monster lost
// within any one second of game time, as a share of its full health.
std::string WorstSecondOfHits(const std::string& dataDir) {
    engine::LaunchOptions options = test_support::AutoplayOptions(15, "hard2", 2, dataDir);
    AutoplaySession session(options);
    std::vector<std::pair<double, float>> losses; // game time, health lost that frame
    float last = -1.0f, worst = 0.0f, lost = 0.0f;
    double now = 0.0;
    while (session.Frame()) {
        now += options.frameTime;
        const PlayerColliderScript* player = MonsterSelector::GetColliderScript();
        if (!player || player->hpMax <= 0.0f) continue;
        if (last >= 0.0f && player->hpAmount < last) {
            losses.emplace_back(now, (last - player->hpAmount) / player->hpMax);
            lost += losses.back().second;
        }
        last = player->hpAmount;
        float second = 0.0f;
        for (auto it = losses.rbegin(); it != losses.rend() && it->first > now - 1.0 + 1e-9; ++it) second += it->second;
        worst = std::max(worst, second);
    }
    return fmt::format("hurt {} worst second within a third {}{}\n", lost > 0.3f, worst <= 1.0f / 3.0f + 1e-4f,
                       worst <= 1.0f / 3.0f + 1e-4f ? "" : fmt::format(" ({:.2f})", worst));
}
} // namespace

// After a hit the monster has a short grace period, and no enemy or boss takes more than a third of
// its health in one second (the boss's lunge of four hits in a quarter second included).
TEST(EnemiesLevel, NoRunOfHitsTakesMoreThanAThirdOfTheHealthInASecond) {
    const std::filesystem::path dir = FreshDir("stomp_worst_second_");
    const std::string out = test_support::RunInChild([&] { return WorstSecondOfHits(dir.string()); });
    EXPECT_EQ(out, "hurt true worst second within a third true\n");
    std::filesystem::remove_all(dir);
}
