// The whole program, headless, in shipped levels: every monster of the roster casts its special
// ability through the HUD's ability button, spends one charge and brings down a building of the
// level's city without hurting itself; what an ability shows ends with its cast; the boss's abilities
// fight the player and leave the player's HUD alone.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/level_run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include "abilities/fire_breath.h"
#include "abilities/laser_bot.h"
#include "abilities/meteor_shower.h"
#include "app/game_setup.h"
#include "city/destructibles.h"
#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "enemies/boss_manager.h"
#include "enemies/player_ai_control.h"
#include "hud/ingame_controller.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "monster/player_user_control.h"
#include "platform/anim/animator.h"
#include "platform/log/log.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/ui/selectable.h"
#include "platform/ui/graphic.h"

namespace {
// Other destructible kinds share this controller class, so the kind is tested as well as being
// alive.
int StandingBuildings() {
    int standing = 0;
    for (BuildingController* building : engine::FindObjectsOfType<BuildingController>())
        if (building->objectType == LevelTaskType::Buildings && building->IsAlive()) ++standing;
    return standing;
}

std::string CountShown(const UIIngameController& hud) {
    std::vector<engine::Text*> texts;
    hud.fireBreathButton->gameObject()->GetComponentsInChildren(texts, true);
    for (engine::Text* text : texts)
        if (text->gameObject()->name() == "Count") return text->text;
    // The placeholder matches no expected count, so a missing label fails the test with readable
    // output.
    return "?";
}

// Casts the selected monster's special ability in front of a standing building; one fact per line.
std::string CastInLevelOne(const std::string& dataDir, int monster) {
    // Each early return below gives a short reason instead of the facts. The caller finds none of
    // its expected lines in it and prints it with the failure.
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.level = 1;
    options.mode = "normal";
    ConfigureGame(options);
    engine::World world;
    StartGame(world, options);
    auto tick = [&world](int frames) { for (int i = 0; i < frames; ++i) world.Tick(1.0 / 60.0); };
    // Waits at most 600 frames, 10 seconds of game time, for the level to become active, then
    // gives it three more frames to settle.
    for (int i = 0; i < 600 && world.activeScene().name() != "Level01"; ++i) tick(1);
    tick(3);
    GameManager* game = GameManager::Instance();
    PersistentDataManager* data = PersistentDataManager::Instance();
    UIIngameController* hud = engine::FindObjectOfType<UIIngameController>();
    if (!game || !data || !hud) return "no level";
    game->ChangeMonster(monster);
    tick(3);
    PlayerColliderScript* body = engine::FindObjectOfType<PlayerColliderScript>();
    // Confirms that the change took effect; otherwise the facts would describe a different
    // monster.
    if (!body || body->settingsRecord().id != static_cast<MonsterId>(monster)) return "monster not selected";

    // The standing building nearest to the monster, approached from the monster's side.
    const glm::vec3 start = body->transform().position();
    BuildingController* target = nullptr;
    for (BuildingController* building : engine::FindObjectsOfType<BuildingController>()) {
        if (building->objectType != LevelTaskType::Buildings || !building->IsAlive()) continue;
        if (!target || glm::distance(building->transform().position(), start) <
                           glm::distance(target->transform().position(), start))
            target = building;
    }
    if (!target) return "no building";
    const glm::vec3 at = target->transform().position();
    glm::vec3 away = start - at;
    away.y = 0.0f;
    // A monster standing almost on the building's centre gives no usable direction, and
    // normalizing a zero vector would divide by zero, so a fixed direction is used.
    away = glm::length(away) > 0.01f ? glm::normalize(away) : glm::vec3(0, 0, -1);
    // The spot lies 6.5 units from the building's centre, at height 0. A building at (10, 3, 0)
    // and a monster at (20, 0, 0) give the direction (1, 0, 0) and the spot (16.5, 0, 0).
    const glm::vec3 spot = glm::vec3(at.x, 0.0f, at.z) + away * 6.5f;
    body->transform().SetPosition(spot);
    // Since `away` points from building to monster, looking along its opposite faces the building.
    body->transform().LookAt(body->transform().position() - away);
    // Standing still: only the ability can reach the building.
    if (auto* control = engine::FindObjectOfType<PlayerUserControl>()) control->SetEnabled(false);
    tick(2);

    std::vector<std::string> facts;
    const int before = StandingBuildings();
    const float health = body->hpAmount;
    // Starting with two charges leaves one after the press, which tells a single spend from none
    // and from spending everything.
    data->SetSpecialAbilityCount(2);
    hud->UpdateSpecialAbilityButton();
    hud->fireBreathButton->Press();
    // Read before any further frame, so both the stored count and the label must change within the
    // press itself.
    facts.push_back(fmt::format("charges {} shown {}", data->SpecialAbilityCount(), CountShown(*hud)));
    // Allows up to 720 frames, 12 seconds, and stops as soon as the number of standing buildings
    // changes.
    for (int i = 0; i < 60 * 12 && StandingBuildings() == before; ++i) tick(1);
    facts.push_back(fmt::format("felled {}", before - StandingBuildings() >= 1));
    // Checks the chosen building itself, since the count alone would also accept another one
    // falling. The small distance tolerance shows that the monster did not walk into it.
    facts.push_back(fmt::format("target down {} standing still {}", !target->IsAlive(),
                                glm::distance(body->transform().position(), spot) < 0.01f));
    for (int i = 0; i < 60 * 10; ++i) tick(1); // the ability runs its course
    // Exact equality is intended: even slight damage during the cast or the 10 seconds after it
    // must show.
    facts.push_back(fmt::format("unhurt {}", body->hpAmount == health));
    // Taken after the ability has had time to finish, so a time scale or physics step left altered
    // by it would appear here.
    facts.push_back(fmt::format("time {:.2f} step {:.3f}", engine::Time::timeScale(), engine::Time::fixedDeltaTime()));
    facts.push_back(fmt::format("buttons {}", hud->fireBreathButton->interactable && hud->rageButton->interactable));
    std::string out;
    for (const auto& f : facts) out += f + "\n";
    return out;
}

// Each cast gets its own process, so static state left by one game cannot reach the next; the
// facts come back as text.
std::string RunInChild(const std::string& dataDir, int monster) {
    return test_support::RunInChild([&] { return CastInLevelOne(dataDir, monster); });
}
} // namespace

TEST(AbilitiesLevel, EveryMonsterCastsItsSpecialAbilityFromTheHudAndFellsABuilding) {
    engine::Log::SetConsoleEnabled(false);
    for (int monster = 0; monster < 6; ++monster) {
        SCOPED_TRACE(monster);
        // The process id and monster number give each run its own data directory, so parallel test
        // runs do not share saved data.
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          fmt::format("stomp_abilities_level_{}_{}", ::getpid(), monster);
        // Clears leftovers from an earlier run with the same process id, so that old saves cannot
        // affect the result.
        std::filesystem::remove_all(dir);
        const std::string out = RunInChild(dir.string(), monster);
        // The line break is part of the searched text, so a label showing 10 would not pass as 1.
        EXPECT_NE(out.find("charges 1 shown 1\n"), std::string::npos) << out;
        EXPECT_NE(out.find("felled true\n"), std::string::npos) << out;
        EXPECT_NE(out.find("target down true standing still true\n"), std::string::npos) << out;
        EXPECT_NE(out.find("unhurt true\n"), std::string::npos) << out;
        EXPECT_NE(out.find("time 1.00 step 0.020\n"), std::string::npos) << out;
        EXPECT_NE(out.find("buttons true\n"), std::string::npos) << out;
        std::filesystem::remove_all(dir);
    }
    engine::Log::SetConsoleEnabled(true);
}

namespace {
using test_support::LevelRun;

std::string Lines(const std::vector<std::string>& facts) {
    std::string out;
    for (const auto& f : facts) out += f + "\n";
    return out;
}

// The look's falling rocks under a monster that are in the air now.
int FallingRocks(const PlayerColliderScript& body) {
    std::vector<Meteor*> meteors;
    body.gameObject()->GetComponentsInChildren(meteors, true);
    int falling = 0;
    for (const Meteor* meteor : meteors) falling += meteor->gameObject()->activeInHierarchy() ? 1 : 0;
    return falling;
}

bool Casting(const PlayerColliderScript& body) {
    const auto* animator = body.gameObject()->GetComponent<engine::Animator>();
    return animator && animator->GetCurrentAnimatorStateInfo(0).IsName(PlayerColliderScript::specialAbilityAnimatorStateName);
}

// Two meteor showers of `body`, each through `cast`: whether rocks fell while it was cast, and how
// long after its cast ended the last rock was still falling (watched for 12 s).
void WatchTwoShowers(LevelRun& run, PlayerColliderScript& body, const std::function<void()>& cast,
                     std::vector<std::string>& facts) {
    for (int shower = 1; shower <= 2; ++shower) {
        cast();
        run.Tick(1);
        const bool started = Casting(body);
        int rocksWhileCasting = 0;
        for (int i = 0; i < 60 * 5 && Casting(body); ++i) {
            run.Tick(1);
            rocksWhileCasting = std::max(rocksWhileCasting, FallingRocks(body));
        }
        double lastRock = 0.0;
        for (int i = 1; i <= 60 * 12; ++i) {
            run.Tick(1);
            if (FallingRocks(body) > 0) lastRock = i / 60.0;
        }
        facts.push_back(fmt::format("shower {} cast {} rocks {} last rock within 5 s {}", shower, started,
                                    rocksWhileCasting > 0, lastRock <= 5.0));
        if (lastRock > 5.0) facts.push_back(fmt::format("  (rocks still falling {:.1f} s after the cast)", lastRock));
    }
}

// The player's meteor monsters in the first level (as the HUD's ability button casts), then the boss
// of the first boss level, a meteor monster too (cast by itself, with its AI held still).
std::string MeteorShowers(const std::string& dataDir) {
    std::vector<std::string> facts;
    {
        LevelRun run;
        if (!run.Start(dataDir, 1, "normal")) return "level 1 not loaded";
        GameManager* game = GameManager::Instance();
        PersistentDataManager* data = PersistentDataManager::Instance();
        UIIngameController* hud = engine::FindObjectOfType<UIIngameController>();
        if (!game || !data || !hud) return "no level";
        for (int monster = 0; monster < game->MonsterCount(); ++monster) {
            game->ChangeMonster(monster);
            run.Tick(3);
            PlayerColliderScript* body = MonsterSelector::GetColliderScript();
            if (!body || body->settingsRecord().GetSpecialAbility() != AbilityType::MeteorShower) continue;
            facts.push_back(fmt::format("player {}", engine::EnumToString(body->settingsRecord().id)));
            WatchTwoShowers(run, *body, [&] {
                data->SetSpecialAbilityCount(1);
                hud->fireBreathButton->Press();
            }, facts);
        }
    }
    LevelRun run;
    if (!run.Start(dataDir, 5, "normal")) return "level 5 not loaded";
    PlayerColliderScript* boss = BossManager::ActiveBoss();
    if (!boss) return "no boss";
    if (auto* ai = boss->gameObject()->parentObject()->GetComponent<PlayerAIControl>()) ai->SetEnabled(false);
    facts.push_back(fmt::format("boss {}", engine::EnumToString(boss->settingsRecord().id)));
    WatchTwoShowers(run, *boss, [&] { boss->PerformBossAction(BossState::SpecialAbility, [] {}); }, facts);
    return Lines(facts);
}
} // namespace

TEST(AbilitiesLevel, RocksFallOnlyWhileAMeteorShowerIsCastByThePlayerOrTheBoss) {
    const std::filesystem::path dir = test_support::FreshFolder("stomp_meteor_rocks");
    const std::string out = test_support::RunInChild([&] { return MeteorShowers(dir.string()); });
    for (const char* who : {"player Gorlax\n", "player Kong\n", "boss Kong\n"}) EXPECT_NE(out.find(who), std::string::npos) << out;
    EXPECT_EQ(out.find("cast false"), std::string::npos) << out;
    EXPECT_EQ(out.find("rocks false"), std::string::npos) << out;   // the shower shows its rocks
    EXPECT_EQ(out.find("within 5 s false"), std::string::npos) << out; // and they stop with it
    std::filesystem::remove_all(dir);
}

namespace {
bool Under(const engine::Transform* t, const engine::GameObject& root) {
    for (; t; t = t->parent())
        if (t->gameObject() == &root) return true;
    return false;
}

// The last boss level's boss sends out its laser bot with the player's monster in front of it: what
// its turrets aim at, and whether the player's ability button stayed as it was.
std::string BossLaserBot(const std::string& dataDir) {
    LevelRun run;
    if (!run.Start(dataDir, 15, "normal")) return "level 15 not loaded";
    PlayerColliderScript* boss = BossManager::ActiveBoss();
    PlayerColliderScript* player = MonsterSelector::GetColliderScript();
    UIIngameController* hud = engine::FindObjectOfType<UIIngameController>();
    if (!boss || !player || !hud) return "no boss, monster or HUD";
    if (auto* ai = boss->gameObject()->parentObject()->GetComponent<PlayerAIControl>()) ai->SetEnabled(false);
    if (auto* control = engine::FindObjectOfType<PlayerUserControl>()) control->SetEnabled(false);
    std::vector<std::string> facts{fmt::format("boss {} ability {}", engine::EnumToString(boss->settingsRecord().id),
                                               engine::EnumToString(boss->settingsRecord().GetSpecialAbility()))};
    const float health = player->hpAmount;
    std::vector<LaserBot*> bots;
    boss->gameObject()->GetComponentsInChildren(bots, true);
    if (bots.empty()) return Lines(facts) + "no bot\n";
    engine::GameObject* bot = bots[0]->gameObject();
    bool atBoss = false, atPlayer = false, buttonOff = false;
    for (int cast = 1; cast <= 2; ++cast) { // the bot's first showing runs before its first frame
        boss->PerformBossAction(BossState::SpecialAbility, [] {});
        run.Tick(1);
        facts.push_back(fmt::format("bot out {}", bot->activeInHierarchy()));
        for (int i = 0; i < 60 * 12 && bot->activeInHierarchy(); ++i) {
            // The player stands in the bot's reach, in front of the boss.
            const engine::Transform& b = boss->transform();
            player->transform().SetPosition(b.position() + b.forward() * 5.0f);
            run.Tick(1);
            for (const auto& laser : bots[0]->lasers()) {
                const engine::Transform* target = laser ? laser->target() : nullptr;
                atBoss = atBoss || Under(target, *boss->gameObject());
                atPlayer = atPlayer || Under(target, *player->gameObject());
            }
            buttonOff = buttonOff || !hud->fireBreathButton->interactable;
        }
    }
    facts.push_back(fmt::format("aims at the boss {} at the player {} player hurt {}", atBoss, atPlayer, player->hpAmount < health));
    facts.push_back(fmt::format("player's button turned off {}", buttonOff));
    return Lines(facts);
}
} // namespace

TEST(AbilitiesLevel, TheBossesLaserBotFightsThePlayersMonsterAndLeavesThePlayersHudAlone) {
    const std::filesystem::path dir = test_support::FreshFolder("stomp_boss_laser_bot");
    const std::string out = test_support::RunInChild([&] { return BossLaserBot(dir.string()); });
    EXPECT_NE(out.find("ability LaserBot\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("bot out false\n"), std::string::npos) << out;
    EXPECT_NE(out.find("aims at the boss false at the player true player hurt true\n"), std::string::npos) << out;
    EXPECT_NE(out.find("player's button turned off false\n"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

namespace {
// Each fire breather of the roster in the first level: the lowest time scale of a rage (whose flames
// some monsters show) and of a fire-breath cast, and how far below the horizon its flames point at
// every level of the upgrade that turns them.
std::string FireBreathers(const std::string& dataDir) {
    LevelRun run;
    if (!run.Start(dataDir, 1, "normal")) return "level 1 not loaded";
    GameManager* game = GameManager::Instance();
    PersistentDataManager* data = PersistentDataManager::Instance();
    UIIngameController* hud = engine::FindObjectOfType<UIIngameController>();
    const UpgradesManager* upgrades = UpgradesManager::Instance();
    const Upgrade* angle = upgrades ? upgrades->FindUpgrade(UpgradeType::AbilityFirebreathAngle) : nullptr;
    if (!game || !data || !hud || !angle) return "no level";
    std::vector<std::string> facts;
    for (int monster = 0; monster < game->MonsterCount(); ++monster) {
        game->ChangeMonster(monster);
        run.Tick(3);
        PlayerColliderScript* body = MonsterSelector::GetColliderScript();
        if (!body || body->settingsRecord().GetSpecialAbility() != AbilityType::FireBreath) continue;
        engine::GameObject* flames = body->specialAbility.get();
        if (!flames) return "no flames";
        auto slowest = [&](const std::function<bool()>& running, bool& flamesShown) {
            float scale = 1.0f;
            for (int i = 0; i < 60 * 20 && running(); ++i) {
                run.Tick(1);
                scale = std::min(scale, engine::Time::timeScale());
                flamesShown = flamesShown || flames->activeInHierarchy();
            }
            run.TickFor(1.0);
            return scale;
        };
        data->rageCount = 1;
        hud->rageButton->Press();
        bool rageFlames = false;
        const float rage = slowest([&] { return body->RageTime() > 0.0f; }, rageFlames);
        data->SetSpecialAbilityCount(1);
        hud->fireBreathButton->Press();
        bool breathFlames = false;
        const float breath = slowest([&] { return body->FirebreathTime() > 0.0f; }, breathFlames);
        facts.push_back(fmt::format("{} rage flames {} time {:.2f}, breath time {:.2f}", engine::EnumToString(body->settingsRecord().id),
                                    rageFlames, rage, breath));
        // Every level of the upgrade, as the upgrade screen sets it; the flames are turned when shown.
        for (int level = 0; level < static_cast<int>(angle->values.size()); ++level) {
            data->gorlaxStats.rageLevel = level; // the level that upgrade reads
            flames->SetActive(false);
            flames->SetActive(true);
            const glm::vec3 along = -flames->transform().forward(); // the cone runs along the backward axis
            const float below = -glm::degrees(std::asin(std::clamp(along.y, -1.0f, 1.0f)));
            const glm::vec3 ahead = body->transform().forward();
            facts.push_back(fmt::format("  level {} below the horizon 3..35 {} ahead {}", level, below >= 3.0f && below <= 35.0f,
                                        glm::dot(glm::vec3(along.x, 0, along.z), ahead) > 0.0f));
            if (below < 3.0f || below > 35.0f) facts.push_back(fmt::format("  ({:.1f} degrees below)", below));
        }
        flames->SetActive(false);
    }
    return Lines(facts);
}
} // namespace

// Slow motion belongs to a cast of the fire breath, not to the flames a rage shows; every level of
// the flame-angle upgrade keeps the flames on the street ahead.
TEST(AbilitiesLevel, FireBreathSlowsTimeOnlyWhenCastAndItsFlamesStayOnTheStreetAhead) {
    const std::filesystem::path dir = test_support::FreshFolder("stomp_fire_breathers");
    const std::string out = test_support::RunInChild([&] { return FireBreathers(dir.string()); });
    EXPECT_NE(out.find("Raptor rage flames false time 1.00, breath time 0.50\n"), std::string::npos) << out;
    EXPECT_NE(out.find("RedDragon rage flames true time 1.00, breath time 0.50\n"), std::string::npos) << out;
    EXPECT_NE(out.find("level 5 "), std::string::npos) << out;
    EXPECT_EQ(out.find("3..35 false"), std::string::npos) << out;
    EXPECT_EQ(out.find("ahead false"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}
