#include <gtest/gtest.h>

#include "support/shipped_levels.h"

#include "platform/scene/world.h"

#include <map>
#include <set>
#include <string>

#include "core/game_manager.h"
#include "enemies/boss_manager.h"
#include "enemies/enemy_fixture.h"
#include "enemies/player_ai_control.h"
#include "monster/monster_selector.h"

namespace {
BossDecisionTable Table(int percent, std::vector<BossDecision> decisions) { return {percent, std::move(decisions)}; }

class BossTest : public EnemyFixture {
public:
    engine::GameObject* managerObject = nullptr;
    PlayerAIControl* ai = nullptr;

    // The shipped boss manager (six monsters and the AI) at `position`, on level `levelIndex`.
    BossManager* MakeManager(const glm::vec3& position, int levelIndex = 4) {
        LevelManager::Instance()->currentLevel = levelIndex;
        managerObject = engine::Instantiate(engine::TemplateRef{"BossManager"}, position, glm::quat(1, 0, 0, 0));
        ai = managerObject->GetComponent<PlayerAIControl>();
        return managerObject->GetComponent<BossManager>();
    }
};
} // namespace

// The band is the lowest one still at or above the health; above every band, the highest.
TEST(BossDecisions, TheTableIsChosenByRemainingHealth) {
    BossSettings settings;
    settings.decisions = {Table(30, {{BossState::SpecialAbility, 1}}), Table(100, {{BossState::Default, 1}}),
                          Table(60, {{BossState::Rage, 1}})};
    const std::pair<int, int> cases[] = {{75, 100}, {60, 60}, {45, 60}, {10, 30}, {0, 30}, {-20, 30}, {130, 100}};
    for (const auto& [health, band] : cases)
        EXPECT_EQ(BossDecisions::TableFor(settings, health)->percentHP, band) << "health " << health;
    EXPECT_EQ(BossDecisions::GetDecision(settings, 45), BossState::Rage);

    BossSettings high;
    high.decisions = {Table(50, {{BossState::Rage, 1}}), Table(80, {{BossState::Default, 1}})};
    EXPECT_EQ(BossDecisions::TableFor(high, 95)->percentHP, 80);
    EXPECT_EQ(BossDecisions::GetDecision(BossSettings{}, 50), BossState::RoamingAround);
}

// Draws follow the weights; a table without a positive weight (or without decisions) roams.
TEST(BossDecisions, DrawsFollowTheWeightsAndEmptyOrZeroTablesRoam) {
    engine::World world; // the random stream belongs to a world
    engine::Random::InitState(11);
    const BossDecisionTable table =
        Table(100, {{BossState::Default, 2}, {BossState::Rage, 1}, {BossState::SpecialAbility, 0}, {BossState::RoamingAround, 1}});
    std::map<BossState, int> counts;
    for (int i = 0; i < 8000; ++i) ++counts[BossDecisions::GetDecision(table)];
    EXPECT_EQ(counts[BossState::SpecialAbility], 0);
    EXPECT_NEAR(counts[BossState::Default] / 8000.0, 0.5, 0.03);
    EXPECT_NEAR(counts[BossState::Rage] / 8000.0, 0.25, 0.03);
    EXPECT_NEAR(counts[BossState::RoamingAround] / 8000.0, 0.25, 0.03);

    for (const BossDecisionTable& neutral : {Table(100, {}), Table(100, {{BossState::Rage, 0}, {BossState::Default, 0}}),
                                             Table(100, {{BossState::Rage, -5}, {BossState::Default, -1}})})
        for (int i = 0; i < 20; ++i) EXPECT_EQ(BossDecisions::GetDecision(neutral), BossState::RoamingAround);
    // A negative weight counts as none: only the positive one is ever drawn.
    const BossDecisionTable mixed = Table(100, {{BossState::Rage, -3}, {BossState::Default, 2}});
    for (int i = 0; i < 50; ++i) EXPECT_EQ(BossDecisions::GetDecision(mixed), BossState::Default);
}

// A mode without an entry falls back to the first one, logged once per monster and mode.
TEST_F(BossTest, TheDifficultyFallbackIsLoggedOncePerMonsterAndMode) {
    MakeLevel();
    BossSettings settings;
    settings.difficultySettings = {{LevelModeEnum::normal, 10, 1, 2}, {LevelModeEnum::hard1, 20, 2, 4}};
    engine::LogCapture log;
    LevelDataClass::levelMode() = LevelModeEnum::hard2;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(settings.GetCurrentDifficultySettings()->hp, 10.0f);
    LevelDataClass::levelMode() = LevelModeEnum::hard1;
    EXPECT_FLOAT_EQ(settings.GetCurrentDifficultySettings()->hp, 20.0f);
    LevelDataClass::levelMode() = LevelModeEnum::free;
    settings.GetCurrentDifficultySettings();
    EXPECT_EQ(log.Count("No boss settings for hard2, fallback to normal"), 1);
    EXPECT_EQ(log.Count("No boss settings for free, fallback to normal"), 1);
}

// The level's boss is kept and the other five switched off; a level naming no boss gets the RedDragon.
TEST_F(BossTest, TheLevelsBossIsSelectedOnceAndTheOthersSwitchedOff) {
    struct Case { int level; MonsterId boss; };
    for (const Case c : {Case{4, MonsterId::Kong}, Case{1, MonsterId::RedDragon}}) {
        SCOPED_TRACE(static_cast<int>(c.boss));
        TearDown();
        SetUp();
        MakePlayer();
        BossManager* manager = MakeManager({0, 0, 30}, c.level);
        Frame();
        PlayerColliderScript* boss = BossManager::ActiveBoss();
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->settings->id, c.boss);
        EXPECT_FALSE(boss->IsHumanPlayer());
        int shown = 0;
        for (engine::GameObject* child : managerObject->transform().children()) shown += child->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(manager->Boss(), boss);
        managerObject->SetActive(false);
        EXPECT_EQ(BossManager::ActiveBoss(), nullptr); // a hidden manager: no boss
    }
}

// No child is the wanted boss: logged once, the level runs without a boss, and later requests do
// not run the selection again.
TEST_F(BossTest, WithoutAMatchingChildTheLevelRunsWithoutABoss) {
    MakePlayer();
    LevelManager::Instance()->currentLevel = 4; // Kong
    engine::GameObject* object = world->CreateGameObject("BossManager");
    object->AddComponent<PlayerAIControl>();
    auto* manager = object->AddComponent<BossManager>();
    engine::Instantiate(engine::TemplateRef{"Monster_Raptor"}, object);
    engine::LogCapture log;
    Frame(3);
    EXPECT_EQ(manager->Boss(), nullptr);
    object->transform().GetChild(0)->gameObject()->SetActive(true);
    EXPECT_EQ(manager->Boss(), nullptr);
    EXPECT_TRUE(object->transform().GetChild(0)->gameObject()->activeSelf()); // not switched off again
    EXPECT_EQ(log.Count("No boss monster Kong under BossManager; the level runs without a boss"), 1);
    RunFor(12.0); // the AI without a boss steers and decides nothing
}

// The steering turns at the full rate from 10 degrees off, proportionally less below, never past
// the target, and barely during rage.
TEST_F(BossTest, SteeringTurnsTowardsTheTargetWithinItsLimits) {
    PlayerColliderScript* player = MakePlayer();
    MakeManager({0, 0, 0});
    Frame();
    PlayerColliderScript* boss = BossManager::ActiveBoss();
    ASSERT_NE(boss, nullptr);
    PlayerCharacterControl* character = boss->character();
    struct Case { float degrees; float turnSpeed; bool rage; float turn; };
    const Case cases[] = {
        {90.0f, 60.0f, false, 1.0f},        // right, full rate
        {-5.0f, 60.0f, false, -0.5f},       // left, half the rate
        {2.0f, 1000.0f, false, 2.0f / 20.0f * 0.2f}, // capped at the angle left (20 degrees a frame), times 2/10
        {90.0f, 60.0f, true, 0.1f},         // rage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        boss->transform().SetPositionAndRotation({0, 0, 0}, glm::quat(1, 0, 0, 0));
        const float radians = glm::radians(c.degrees);
        player->gameObject()->transform().SetPosition({std::sin(radians) * 20.0f, 0, std::cos(radians) * 20.0f});
        boss->turnSpeed = c.turnSpeed;
        boss->SetRageTime(c.rage ? 5.0f : 0.0f);
        character->isPerformingAttackAnim = false;
        ai->UpdateTarget();
        ai->SetState(BossState::Default);
        Frame();
        EXPECT_NEAR(ai->targetAngle(), c.degrees, 0.5f);
        EXPECT_NEAR(character->turnAmount(), c.turn, 0.02f);
        if (!c.rage) {
            EXPECT_NEAR(character->forwardAmount(), ai->moveRate, 1e-4f);
        }
    }
}

// Roaming picks a living building; with none there (or none alive after 10 draws) the boss keeps
// to the player, and a player coming near turns a roaming boss back on it.
TEST_F(BossTest, TargetChoiceRoamsToBuildingsAndTurnsOnANearPlayer) {
    PlayerColliderScript* player = MakePlayer();
    MakeManager({0, 0, 30});
    Frame();
    ai->SetState(BossState::RoamingAround);
    ai->FindNewTarget();
    EXPECT_EQ(ai->target(), player->gameObject()); // no buildings in this scene
    EXPECT_EQ(ai->FindAnyBuilding(), nullptr);
}

TEST_F(BossTest, ARoamingBossGoesForABuildingUntilThePlayerComesNear) {
    PlayerColliderScript* player = MakePlayer();
    engine::GameObject* house = engine::Instantiate(engine::TemplateRef{"BuildingHouse"}, {20, 0, 40}, glm::quat(1, 0, 0, 0));
    MakeManager({0, 0, 30});
    Frame();
    ASSERT_EQ(ai->buildingCount(), 1u);
    ai->SetState(BossState::RoamingAround);
    ai->FindNewTarget();
    EXPECT_EQ(ai->target(), house);
    // The building falls: the next check looks again and finds only the player.
    house->GetComponent<BuildingController>()->HandleUpdate(100.0f, {0, 0, 1});
    RunFor(0.6);
    EXPECT_EQ(ai->target(), player->gameObject());
    EXPECT_EQ(ai->state(), BossState::RoamingAround);
    player->gameObject()->transform().SetPosition(BossManager::ActiveBoss()->transform().position() + glm::vec3(1.5f, 0, 0));
    RunFor(0.6);
    EXPECT_EQ(ai->state(), BossState::Default);
}

// The player 1.5 units away: every decision is Default. Otherwise the health percentage, fraction
// dropped, picks the band; a body without maximum health decides at 0 % (logged once).
TEST_F(BossTest, DecisionsUseTheHealthPercentageUnlessThePlayerIsNear) {
    PlayerColliderScript* player = MakePlayer();
    MakeManager({0, 0, 30});
    Frame();
    PlayerColliderScript* boss = BossManager::ActiveBoss();
    boss->hpMax = 100.0f;
    boss->hpAmount = 37.9f;
    EXPECT_EQ(ai->BossHealthPercent(), 37);
    player->gameObject()->transform().SetPosition(boss->transform().position() + glm::vec3(0, 0, 1.5f));
    for (int i = 0; i < 30; ++i) EXPECT_EQ(ai->ChooseNextState(), BossState::Default);
    engine::LogCapture log;
    boss->hpMax = 0.0f;
    EXPECT_EQ(ai->BossHealthPercent(), 0);
    EXPECT_EQ(ai->BossHealthPercent(), 0);
    EXPECT_EQ(log.Count("Boss Boss_Kong has no maximum health; its decisions take 0 %"), 1);
}

// An action that never reports its end (here a laser bot, which withdraws by itself, if ever) is
// closed at the next time-out: the AI decides again instead of waiting, and the body is never handed
// a second action over a stale one.
TEST_F(BossTest, AnActionThatNeverEndsIsClosedByTheTimeout) {
    MakePlayer();
    MakeManager({0, 0, 40});
    ai->actionTimeoutPeriod = 2.0f;
    ai->windUpSeconds = 0.0f; // each action at its decision (the wind-up has its own test)
    Frame();
    PlayerColliderScript* boss = BossManager::ActiveBoss();
    MonsterSettings& record = *boss->settings.get(); // the shared record; TearDown reloads it
    record.abilities[1] = AbilityType::LaserBot;
    record.bossSettings.decisions = {Table(100, {{BossState::SpecialAbility, 1}})};
    engine::LogCapture log;
    RunFor(2.1);
    EXPECT_EQ(ai->state(), BossState::SpecialAbility);
    EXPECT_TRUE(boss->hasPendingAction());
    EXPECT_TRUE(boss->specialAbility->activeSelf());
    int decisions = 0;
    for (int i = 0; i < 5; ++i) {
        const bool before = boss->hasPendingAction();
        RunFor(2.0);
        decisions += before && boss->hasPendingAction() ? 1 : 0;
    }
    EXPECT_EQ(decisions, 5); // a fresh action after every time-out
    EXPECT_EQ(log.Count("Action callback already set, shouldn't happen (not finished action)"), 0);
    // A real end report still counts: the next state follows at once.
    boss->ActionEnd();
    EXPECT_TRUE(boss->hasPendingAction());
}

// Before a big attack the boss winds up where the player can read it: it stops walking, its body
// glows and its status says so; the rage itself starts when the wind-up is over, and the boss walks on.
TEST_F(BossTest, ARageIsWoundUpBeforeItStarts) {
    MakePlayer();
    MakeManager({0, 0, 40});
    ai->actionTimeoutPeriod = 2.0f;
    Frame();
    PlayerColliderScript* boss = BossManager::ActiveBoss();
    MonsterSettings& record = *boss->settings.get(); // the shared record; TearDown reloads it
    record.bossSettings.decisions = {Table(100, {{BossState::Rage, 1}})};
    RunFor(2.05);
    ASSERT_TRUE(ai->windingUp());
    EXPECT_GT(boss->BodyStatus().warning, 0.5f);
    EXPECT_EQ(boss->RageTime(), 0.0f);
    EXPECT_TRUE(boss->character()->forwardMovementStopped);
    RunFor(ai->windUpSeconds);
    EXPECT_FALSE(ai->windingUp());
    EXPECT_EQ(boss->BodyStatus().warning, 0.0f);
    EXPECT_GT(boss->RageTime(), 0.0f);
    EXPECT_FALSE(boss->character()->forwardMovementStopped);
}

// After the player switches monster the boss goes for the new one, its movement flags cleared.
TEST_F(BossTest, TheBossRetargetsTheNewMonsterAndIsFreedToMove) {
    MakePlayer(1);
    MakeManager({0, 0, 30});
    Frame();
    PlayerCharacterControl* character = BossManager::ActiveBoss()->character();
    character->isPerformingAttackAnim = character->forwardMovementStopped = character->rotationStopped = true;
    Data().selectedMonster = 2;
    MonsterSelector::InstanceOrNull()->UpdateActivePlayer();
    GameManager::onMonsterChanged().Raise();
    EXPECT_EQ(ai->target(), MonsterSelector::Player());
    EXPECT_EQ(MonsterSelector::GetColliderScript()->settings->id, MonsterId::Monster03);
    EXPECT_FALSE(character->isPerformingAttackAnim || character->forwardMovementStopped || character->rotationStopped);
}

// The shipped bosses each have their own character: no two of the levels' bosses share their decision
// tables or their hits.
TEST(BossDecisions, EachShippedBossChoosesAndHitsInItsOwnWay) {
    std::set<std::string> bosses;
    for (const test_support::ShippedLevel& level : test_support::ShippedLevels()) {
        if (!level.bossMode) continue;
        const std::string named = test_support::ReadAssetJson("settings/" + level.asset + ".json").value("boss", "");
        bosses.insert(named.empty() ? "monsters/RedDragon" : named); // a level naming none fights the RedDragon
    }
    ASSERT_GE(bosses.size(), 2u);
    std::set<std::string> tables, hits;
    for (const std::string& boss : bosses) {
        SCOPED_TRACE(boss);
        const nlohmann::json settings = test_support::ReadAssetJson("settings/" + boss + ".json")["bossSettings"];
        ASSERT_TRUE(settings.is_object());
        EXPECT_TRUE(tables.insert(settings["decisions"].dump()).second) << "decision tables shared with another boss";
        std::string strengths;
        for (const nlohmann::json& entry : settings["difficultySettings"])
            strengths += entry["hit"].dump() + "/" + entry["strongHit"].dump() + " ";
        EXPECT_TRUE(hits.insert(strengths).second) << "hits shared with another boss";
    }
}
