/*
 * Plays a monster body through a small level and checks how it loses health, strikes buildings,
 * props and the other monster, and how its death ends the level. Bodies are made by the fixture,
 * then hits are fed straight into DoDamage, or contacts into HandleCollision with OnAttackFinish
 * called by hand as the end of an attack. The outcome is read back from the body's fields, the
 * animator, the log, the HUD and the end window's event. Saved data, the level counters and the
 * time scale are shared by everything in a level, so tests that loop over cases rebuild the level
 * for those that need a clean start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "monster_fixture.h"
#include "platform/anim/animation_event.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_system.h"

namespace {
class BodyTest : public MonsterFixture {};

// Compares whole lines, so the wording and the printed form of a number must match exactly; part
// of a line is not enough.
bool Logged(const engine::LogCapture& log, const std::string& text) {
    for (const auto& line : log.lines())
        if (line.text == text) return true;
    return false;
}
} // namespace

TEST_F(BodyTest, SelectedMonsterStartsWithTheUpgradeNumbersAndIsThePlayers) {
    PlayerColliderScript* body = MakePlayer(1);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsHumanPlayer());
    EXPECT_TRUE(body->isInited());
    // Full health is 1 for this monster, so a damage number can be read as a share of its health.
    EXPECT_FLOAT_EQ(body->hpMax, 1.0f);
    EXPECT_FLOAT_EQ(body->hpAmount, 1.0f);
    EXPECT_FLOAT_EQ(body->turnSpeed, 45.0f); // the record's 45 plus a turn-speed upgrade of 0
    EXPECT_FALSE(body->specialAbility->activeSelf());
}

TEST_F(BodyTest, FreeModeTakesNoDamageForPlayerOrBoss) {
    PlayerColliderScript* player = MakePlayer();
    PlayerColliderScript* boss = MakeBoss("RedDragon", {0, 0, 5});
    Frame();
    // Switched after both bodies exist, so the mode has to be looked up at the hit and not
    // remembered from the start.
    LevelDataClass::levelMode() = LevelModeEnum::free;
    for (PlayerColliderScript* body : {player, boss}) {
        const float before = body->hpAmount;
        body->DoDamage(1000.0f, "Bullet");
        EXPECT_FLOAT_EQ(body->hpAmount, before);
    }
}

TEST_F(BodyTest, HealthNeverLeavesZeroToMaximum) {
    PlayerColliderScript* body = MakePlayer();
    body->hpMax = 10.0f;
    // A third of the maximum of 10 is about 3.33, so the hit of 3 below lands whole: 2 - 3 would
    // be -1 and is held at 0.
    body->SetHealth(2.0f, true);
    Data().reviveCount = 1; // the first death only offers the revive
    body->DoDamage(3.0f, "Bullet");
    EXPECT_EQ(body->hpAmount, 0.0f);
    // 0 + 25 is cut to the maximum of 10, and the -40 after it stops at 0. AddHealth is not bound
    // by the limit of a third that hits have.
    body->AddHealth(25.0f, true);
    EXPECT_FLOAT_EQ(body->hpAmount, 10.0f);
    body->AddHealth(-40.0f, true);
    EXPECT_EQ(body->hpAmount, 0.0f);
}

// The revive offer comes once per level, and only with a revive owned or a video loaded.
TEST_F(BodyTest, FirstDeathOffersTheReviveOnlyWithAReviveOrAVideo) {
    struct Case { int reviveCount; bool videoLoaded; bool offered; };
    for (const Case c : {Case{0, false, false}, Case{1, false, true}, Case{0, true, true}}) {
        SCOPED_TRACE(testing::Message() << "revives " << c.reviveCount << " video " << c.videoLoaded);
        // The offer comes once per level, so each case needs its own level. The fixture has
        // already set one up before the test body runs, hence the teardown first.
        TearDown();
        SetUp();
        PlayerColliderScript* body = MakePlayer();
        Data().reviveCount = c.reviveCount;
        sdk->rewardedLoaded = c.videoLoaded;
        if (c.videoLoaded) RunFor(1.2); // the ad SDK starts one second in
        std::string endSource;
        const engine::Connection ended = UIIngameEnd::onShown().Subscribe([&](const UIIngameEnd& w) { endSource = w.isWin ? "won" : "lost"; });
        body->SetHealth(0.1f, true); // a hit takes a third of the health at most
        body->DoDamage(5.0f, "Bullet");
        EXPECT_EQ(hud->uiRevive->IsActive(), c.offered);
        // An empty endSource means that the end window has not been shown: the offer holds the
        // level open until it is answered.
        EXPECT_EQ(endSource, c.offered ? "" : "lost");
        if (!c.offered) continue;
        // Declined (or a second death): the level ends with no second offer.
        hud->uiRevive->Hide();
        RunFor(1.1); // past the last hit's second
        body->SetHealth(0.1f, true);
        body->DoDamage(5.0f, "Bullet");
        EXPECT_FALSE(hud->uiRevive->IsActive());
        EXPECT_EQ(endSource, "lost");
    }
}

// A dead player is a loss even when every counted enemy is already down.
TEST_F(BodyTest, PlayersDeathEndsTheLevelAsALossWithEveryEnemyDown) {
    PlayerColliderScript* body = MakePlayer();
    LevelDataClass::enemiesCount() = 2;
    LevelDataClass::enemiesDestroyed() = 2;
    engine::LogCapture log;
    body->SetHealth(0.1f, true);
    body->DoDamage(1.5f, "Bullet");
    // The logged figure is the damage passed in, 1.5, although the body had only 0.1 health left
    // to lose.
    EXPECT_TRUE(Logged(log, "Player hit by Bullet for 1.5"));
    EXPECT_TRUE(Logged(log, "UIGameEnd from DoDamage Player"));
    EXPECT_FALSE(hud->uiIngameEnd->isWin);
}

// After a hit that took health the monster has a grace period, and no run of hits takes more than a
// third of its health within one second: a lunge of four hits, a volley, one huge hit.
TEST_F(BodyTest, NoRunOfHitsTakesMoreThanAThirdOfTheHealthInOneSecond) {
    // hit is the damage of one blow, every the seconds between blows, count how many are fired,
    // and landsAtLeast the health that must be gone at the end.
    struct Case { const char* name; float hit; float every; int count; float landsAtLeast; };
    // Without a limit the lunge would take 4 x 0.285 = 1.14 within 0.225 s, more than a full life.
    // Its bound asks only that the first blow lands.
    for (const Case c : {Case{"lunge", 0.285f, 0.075f, 4, 0.285f}, Case{"volley", 0.1f, 0.1f, 30, 0.7f},
                         Case{"huge", 5.0f, 1.0f, 1, 1.0f / 3.0f}, Case{"steady", 0.2f, 0.5f, 6, 0.6f}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PlayerColliderScript* body = MakePlayer();
        Data().reviveCount = 1;
        Frame();
        std::vector<float> health{body->hpAmount}; // at every 0.02 s frame
        int fired = 0;
        // 200 frames of 0.02 s make 4 s, enough for the longest case: the volley's last hit is due
        // at 29 x 0.1 = 2.9 s.
        for (int frame = 1; frame <= 200; ++frame) {
            // Hit number n is due at n x every seconds, and the first comes before any frame has
            // run. The 1e-4 absorbs float rounding, so a hit due at 0.1 s goes out in frame 6 and
            // does not slip to frame 7.
            while (fired < c.count && fired * c.every <= (frame - 1) * 0.02f + 1e-4f) {
                body->DoDamage(c.hit, "Bullet");
                ++fired;
            }
            Frame();
            health.push_back(body->hpAmount);
        }
        float worstSecond = 0.0f;
        // Entries 50 apart are 50 x 0.02 = 1 s apart, so each difference is the health lost in one
        // sliding second, and the worst of them is kept.
        for (size_t i = 50; i < health.size(); ++i) worstSecond = std::max(worstSecond, health[i - 50] - health[i]);
        EXPECT_LE(worstSecond, body->hpMax / 3.0f + 1e-4f);
        // The lower bound matters as much as the upper one: a body that ignored every hit would
        // pass the check above.
        EXPECT_GE(health.front() - health.back(), c.landsAtLeast - 1e-4f); // the hits still tell
    }
    // The developer key's hit is not held back.
    PlayerColliderScript* body = MakePlayer();
    // The source name is what sets this hit apart; under any other limit of a third, 1000 damage
    // would leave the body standing.
    body->DoDamage(1000.0f, "Cheat");
    EXPECT_EQ(body->hpAmount, 0.0f);
}

TEST_F(BodyTest, TheBossDiesOnceAndUsesItsBossNumbers) {
    MakePlayer();
    PlayerColliderScript* boss = MakeBoss("RedDragon", {0, 0, 5});
    Frame();
    EXPECT_FALSE(boss->IsHumanPlayer());
    const BossDifficultySettings* numbers = boss->settingsRecord().GetBossSettings();
    ASSERT_NE(numbers, nullptr);
    EXPECT_FLOAT_EQ(boss->hpMax, numbers->hp);
    int shown = 0;
    const engine::Connection ended = UIIngameEnd::onShown().Subscribe([&](const UIIngameEnd&) { ++shown; });
    // One hit of more than the full health kills the boss, so the limit of a third does not
    // protect it. The two hits after it strike a dead boss and must not start a second death.
    boss->DoDamage(boss->hpMax + 1.0f, "Gorlax");
    boss->DoDamage(1.0f, "Gorlax");
    boss->DoDamage(1.0f, "Bullet");
    // Its death is a moment in slow motion before the window opens, and counts as the window opens.
    EXPECT_TRUE(boss->inBossDeathMoment());
    EXPECT_EQ(engine::Time::timeScale(), PlayerColliderScript::kBossDeathSlowScale);
    EXPECT_EQ(shown, 0);
    // Counts frames because game time is slowed here. It stops at the first window, and 120 frames
    // without one fails the next check.
    for (int i = 0; i < 120 && shown == 0; ++i) Frame();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(boss->inBossDeathMoment());
    // Three hits were dealt after the boss had full health, yet one death is counted.
    EXPECT_EQ(LevelManager::InstanceOrNull()->GetStat(LevelTaskType::Boss), 1);
    EXPECT_TRUE(hud->uiIngameEnd->isWin);
}

TEST_F(BodyTest, TouchingABuildingAttacksAndTheAttackEndHitsItOnce) {
    PlayerColliderScript* body = MakePlayer();
    TestBuilding* building = MakeBuilding("House");
    // The second argument is false for buildings and props and true when the other monster is
    // touched.
    body->HandleCollision(building->gameObject(), false);
    body->HandleCollision(building->gameObject(), false); // touched again without letting go
    EXPECT_EQ(body->collidedCount(), 1u);
    EXPECT_TRUE(body->isAttacking());
    body->OnAttackFinish();
    // Comparing the whole list checks the number of hits as well as the amount: the repeated touch
    // added no second hit.
    EXPECT_EQ(building->hits, std::vector<float>{body->hitAmount});
    EXPECT_TRUE(body->isAttacking()); // it stands: the next attack starts at once
}

TEST_F(BodyTest, TwoBuildingsAreBothHitAndTheNextAttackIsForTheSurvivor) {
    PlayerColliderScript* body = MakePlayer();
    // The second argument decides who survives one attack: 5 outlasts it and 1 does not.
    TestBuilding* first = MakeBuilding("First", 5.0f, /*low=*/true);
    TestBuilding* second = MakeBuilding("Second", 1.0f);
    body->HandleCollision(first->gameObject(), false);
    body->HandleCollision(second->gameObject(), false);
    // The first touch already asked this building whether it is low. Clearing the list leaves only
    // the question asked for the follow-up attack.
    first->lowAskedBy.clear();
    body->OnAttackFinish();
    EXPECT_EQ(first->hits.size(), 1u);
    EXPECT_EQ(second->hits.size(), 1u);
    EXPECT_EQ(body->collidedCount(), 1u);
    // Only the building that fell pays; the one still standing adds nothing to the score.
    EXPECT_EQ(body->score, second->scoreValue);
    // The follow-up attack is chosen for the low survivor: attack 3 or 4.
    EXPECT_EQ(first->lowAskedBy.size(), 1u);
    const int type = AnimatorOf(body)->GetInteger("AttackType");
    EXPECT_TRUE(type == 3 || type == 4) << type;
}

TEST_F(BodyTest, RageHitsABuildingStronglyAtOnceAndPaysItsScoreEvenIfItStands) {
    PlayerColliderScript* body = MakePlayer();
    TestBuilding* building = MakeBuilding("Tower", 100.0f);
    body->SetRageTime(5.0f);
    body->HandleCollision(building->gameObject(), false);
    EXPECT_EQ(building->hits, std::vector<float>{body->strongHitAmount});
    EXPECT_EQ(body->score, 30);
    EXPECT_FALSE(body->isAttacking());
    // In rage the blow lands on touch and no contact is kept, so a later attack end has nothing to
    // hit a second time.
    EXPECT_EQ(body->collidedCount(), 0u);
}

TEST_F(BodyTest, PropsAddTheirScoreAndObjectsWithoutTheirComponentAreIgnored) {
    PlayerColliderScript* body = MakePlayer();
    engine::GameObject* prop = world->CreateGameObject("Bench");
    prop->SetTag("Utility");
    prop->AddComponent<TestProp>();
    body->HandleCollision(prop, false);
    EXPECT_EQ(body->score, 10);
    engine::GameObject* bare = world->CreateGameObject("Shed");
    // The tag alone sends the object down the building path. The absent component must end in a
    // log line, with no attack begun.
    bare->SetTag("Building");
    engine::LogCapture log;
    body->HandleCollision(bare, false);
    EXPECT_TRUE(Logged(log, "No BuildingController component on building Shed"));
    EXPECT_FALSE(body->isAttacking());
}

// The other monster is hit only within 30 degrees of the forward direction; attacks on it are 1, 2 or 5.
TEST_F(BodyTest, TheOtherMonsterIsHitOnlyWhenInFront) {
    PlayerColliderScript* player = MakePlayer();
    PlayerColliderScript* boss = MakeBoss("RedDragon", {0, 0, 2});
    Frame();
    // 29 and 31 lie on either side of the limit, and 180 puts the boss right behind the player.
    for (const float degrees : {0.0f, 29.0f, 31.0f, 90.0f, 180.0f}) {
        SCOPED_TRACE(degrees);
        const float r = glm::radians(degrees);
        // Degrees are measured from the z axis at a constant distance of 2: 0 gives (0, 0, 2)
        // straight ahead and 90 gives (2, 0, 0) to the side.
        boss->transform().SetPosition(player->transform().position() + 2.0f * glm::vec3(std::sin(r), 0, std::cos(r)));
        boss->hpAmount = boss->hpMax;
        player->HandleCollision(boss->gameObject(), true);
        EXPECT_EQ(boss->hpAmount < boss->hpMax, degrees < 30.0f);
        EXPECT_EQ(player->isAttacking(), degrees < 30.0f);
        player->OnAttackFinish(); // nothing in contact: the attack just ends
    }
    std::set<int> types;
    boss->transform().SetPosition(player->transform().position() + glm::vec3(0, 0, 2));
    // The attack type varies from hit to hit, so many are sampled. If the three were equally
    // likely, the chance of missing one in 60 tries would be below one in a billion.
    for (int i = 0; i < 60; ++i) {
        // Refilled each round so that the boss outlives all 60 hits.
        boss->hpAmount = boss->hpMax;
        player->HandleCollision(boss->gameObject(), true);
        types.insert(AnimatorOf(player)->GetInteger("AttackType"));
    }
    EXPECT_EQ(types, (std::set<int>{1, 2, 5}));
}

TEST_F(BodyTest, AStrongHitOnTheBossEndsThePlayersRageButNotTheBosss) {
    PlayerColliderScript* player = MakePlayer();
    PlayerColliderScript* boss = MakeBoss("RedDragon", {0, 0, 2});
    Frame();
    player->SetRageTime(5.0f);
    player->HandleCollision(boss->gameObject(), true);
    EXPECT_EQ(player->RageTime(), 0.0f);
    EXPECT_FLOAT_EQ(boss->hpAmount, boss->hpMax - player->strongHitAmount);

    // Without the turn the player would be behind the boss, outside its 30 degrees, and the hit
    // would not land.
    boss->transform().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))); // facing the player
    boss->SetRageTime(5.0f);
    // Written straight to the field, past the maximum, so the strong hit can be subtracted without
    // reaching zero.
    player->hpAmount = 1000.0f;
    boss->HandleCollision(player->gameObject(), true);
    // No frame runs after SetRageTime, so the value has not counted down and can be compared
    // exactly.
    EXPECT_EQ(boss->RageTime(), 5.0f);
    EXPECT_FLOAT_EQ(player->hpAmount, 1000.0f - boss->strongHitAmount);
}

// The attack family is chosen for the attacking monster itself, not for the player's selection.
TEST_F(BodyTest, TheBossAsksWhetherABuildingIsLowWithItsOwnId) {
    PlayerColliderScript* player = MakePlayer(1);
    PlayerColliderScript* boss = MakeBoss("RedDragon", {10, 0, 0});
    Frame();
    TestBuilding* building = MakeBuilding("House");
    boss->HandleCollision(building->gameObject(), false);
    player->HandleCollision(building->gameObject(), false);
    // Boss first, then player, in the order of the touches. Had the boss asked with the player's
    // selection, both entries would be Gorlax.
    EXPECT_EQ(building->lowAskedBy, (std::vector<MonsterId>{MonsterId::RedDragon, MonsterId::Gorlax}));
}

TEST_F(BodyTest, FootstepsOnlyFromClipsAboveHalfWeight) {
    PlayerColliderScript* body = MakePlayer();
    struct Case { float weight; bool heard; };
    // The limit is strict: exactly half is silent. When two clips blend with weights that add up
    // to 1, at most one is above half, so a step is not heard twice.
    for (const Case c : {Case{0.5f, false}, Case{0.51f, true}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.weight);
        engine::LogCapture log;
        engine::AnimationEvent evt;
        evt.functionName = "PlayFootstepSound";
        evt.clipWeight = c.weight;
        evt.intParameter = 1;
        auto* audio = world->GetSystem<engine::AudioSystem>()->backendAs<engine::NullAudioBackend>();
        ASSERT_NE(audio, nullptr);
        audio->Clear();
        body->PlayFootstepSound(evt);
        EXPECT_EQ(audio->plays.size(), c.heard ? 1u : 0u);
    }
}

// A finished rewarded video refreshes the HUD only for the body's own kinds of request.
TEST_F(BodyTest, VideoRewardsRefreshTheHudOnlyForTheBodysRequests) {
    PlayerColliderScript* body = MakePlayer();
    Data().rageCount = 4;
    struct Case { uint64_t token; const char* placement; bool refreshed; };
    // Token 0 marks the case where no callback is raised at all; it shows that the label does not
    // catch up by itself.
    for (const Case c : {Case{7, "firebreath", true}, Case{8, "revive", true}, Case{9, "level_end_x2", false},
                         Case{0, "firebreath", false}}) {
        SCOPED_TRACE(c.placement);
        // Brings the label level with the count before the count is raised behind its back. From 4
        // the label shows 4 while the data says 5, so they agree again only if the reward
        // refreshed the HUD.
        hud->UpdateRageButton();
        ++Data().rageCount;
        RewardedVideoRequest request{c.token, c.placement};
        if (request.token != 0) AdManager::onRewardedVideoFinishedCallback().Raise(request);
        Frame();
        engine::Text* count = nullptr;
        for (engine::Text* t : hud->rageButton->gameObject()->GetComponentsInChildren<engine::Text>(true))
            if (t->gameObject()->name() == "Count") count = t;
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->text == std::to_string(Data().rageCount), c.refreshed);
    }
    (void)body;
}
