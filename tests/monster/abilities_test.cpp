/*
 * Presses the monster's special abilities the way the HUD buttons and the boss logic do, then
 * compares charges, timers and buttons with the expected state. A player's press goes through
 * GoSpecialAbility with a slot number and is paid from the saved counts in Data(), while a boss
 * acts through PerformBossAction and reports back through a callback. What a press does depends on
 * what is already running, so the tests set timers and counts first and move the world with Frame
 * and RunFor between presses.
 */
#include <gtest/gtest.h>

#include "monster/animation_states.h"
#include "monster_fixture.h"
#include "platform/anim/animator.h"

namespace {
class MeteorEmitter : public engine::Behaviour, public IMeteorRainEmitter {
public:
    // One (count, damage) pair for each release, in call order, so a single comparison shows both
    // how many rains started and with what numbers.
    std::vector<std::pair<int, float>> rains;
    void StartMeteorRain(int count, float damage) override { rains.emplace_back(count, damage); }
};

class AbilitiesTest : public MonsterFixture {};
} // namespace

TEST_F(AbilitiesTest, RageFromRestGetsOneSecondMoreAndAPressWhileRunningAddsTheUpgrade) {
    PlayerColliderScript* body = MakePlayer();
    SetUpgrade(UpgradeType::AbilityRageTime, 5.0f);
    Data().rageCount = 2;
    body->GoSpecialAbility(0);
    // From rest the time is the upgrade plus one second: 5 + 1 = 6.
    EXPECT_FLOAT_EQ(body->RageTime(), 6.0f);
    EXPECT_FLOAT_EQ(body->character()->preIgnitionTime, 2.0f);
    RunFor(2.0);
    body->GoSpecialAbility(0);
    // Two of the six seconds are used up and the press adds the bare upgrade without the extra
    // second: 6 - 2 + 5 = 9. The tolerance allows for the frame steps of RunFor.
    EXPECT_NEAR(body->RageTime(), 9.0f, 0.03f);
    EXPECT_EQ(Data().rageCount, 0);
    body->GoSpecialAbility(0); // no charge left: the shop opens, nothing starts
    EXPECT_TRUE(hud->uiShop->IsActive());
    EXPECT_EQ(Data().rageCount, 0);
}

TEST_F(AbilitiesTest, ABossRageLastsThreeSecondsAndFiresItsCallbackOnce) {
    MakePlayer();
    PlayerColliderScript* boss = MakeBoss("RedDragon", {0, 0, 10});
    Frame();
    int ended = 0;
    boss->PerformBossAction(BossState::Rage, [&] { ++ended; });
    EXPECT_FLOAT_EQ(boss->RageTime(), 3.0f);
    // The two waits straddle the three seconds: at 2.9 the rage still runs, at 3.2 it has ended.
    // The further second shows that the callback is dropped after its call and not raised again.
    RunFor(2.9);
    EXPECT_EQ(ended, 0);
    RunFor(0.3);
    EXPECT_EQ(ended, 1);
    RunFor(1.0);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(boss->hasPendingAction());
}

TEST_F(AbilitiesTest, FireBreathIsRefusedDuringRageWithoutSpendingAndOpensTheVideoOfferWithoutCharges) {
    PlayerColliderScript* body = MakePlayer(0); // Raptor: rage, fire breath
    Data().firebreathCount = 2;
    // With rage running the press must be turned down before a charge is taken, so the count stays
    // at 2 and the breath timer at zero.
    body->SetRageTime(4.0f);
    body->GoSpecialAbility(1);
    EXPECT_EQ(Data().firebreathCount, 2);
    EXPECT_EQ(body->FirebreathTime(), 0.0f);

    // With the rage cleared the same press goes through: one charge goes, 2 to 1, the monster is
    // held in place and the rage button is locked.
    body->SetRageTime(0.0f);
    body->GoSpecialAbility(1);
    EXPECT_EQ(Data().firebreathCount, 1);
    EXPECT_FLOAT_EQ(body->FirebreathTime(), 4.5f);
    EXPECT_TRUE(body->character()->forwardMovementStopped && body->character()->rotationStopped);
    EXPECT_FALSE(hud->rageButton->interactable);
    EXPECT_TRUE(body->specialAbility->activeSelf());

    // Stopping hides the effect and frees the monster and the buttons, but leaves the timer alone.
    body->FireBreathStop();
    EXPECT_FALSE(body->specialAbility->activeSelf());
    EXPECT_TRUE(hud->fireBreathButton->interactable);
    EXPECT_FALSE(body->character()->forwardMovementStopped);
    EXPECT_FLOAT_EQ(body->FirebreathTime(), 4.5f); // runs out on its own, in real time

    Data().firebreathCount = 0;
    // Five seconds outlast the 4.5 left on the timer, so the next press is turned down for lack of
    // charges and not because a breath is still running.
    RunFor(5.0);
    body->GoSpecialAbility(1);
    EXPECT_TRUE(hud->windowWatchAD->IsActive());
    EXPECT_EQ(Data().firebreathCount, 0);
}

// The meteor shower and the triple shot cast through the same state; meteors fall only from an emitter.
TEST_F(AbilitiesTest, CastsReleaseTheTruncatedMeteorCountOnlyFromAnEmitter) {
    struct Case { int monster; bool emitter; };
    for (const Case c : {Case{1, true}, Case{3, false}}) { // Gorlax meteor shower, Robogorlax triple shot
        SCOPED_TRACE(c.monster);
        TearDown();
        SetUp();
        PlayerColliderScript* body = MakePlayer(c.monster);
        // The fraction is cut off, not rounded: 7.9 releases 7 meteors, where rounding would give
        // 8.
        SetUpgrade(UpgradeType::AbilityMeteorShowerCount, 7.9f);
        MeteorEmitter* emitter = nullptr;
        if (c.emitter) { // a stand-in slot in place of the monster's own rain, to record the release
            engine::GameObject* slot = world->CreateGameObject("StandInEmitter");
            emitter = slot->AddComponent<MeteorEmitter>();
            body->specialAbility = engine::Ref<engine::GameObject>(slot);
        }
        Data().meteorCount = 2;
        body->GoSpecialAbility(1);
        // The animator needs a frame to enter the cast state before it can be asked for it, and
        // the second press must find that state playing.
        Frame();
        EXPECT_TRUE(AnimatorOf(body)->GetCurrentAnimatorStateInfo(0).IsName("SpecialAbility"));
        body->GoSpecialAbility(1); // while the cast plays: nothing, nothing spent
        EXPECT_EQ(Data().meteorCount, 1);
        RunFor(2.5); // the cast state ends and its hook stops the cast
        EXPECT_FALSE(body->character()->forwardMovementStopped);
        // Without an emitter there is no release to compare; that case shows that the cast still
        // spends one charge and frees the monster at its end.
        if (emitter) {
            EXPECT_EQ(emitter->rains, (std::vector<std::pair<int, float>>{{7, body->strongHitAmount}}));
        }
    }
}

TEST_F(AbilitiesTest, TheLaserBotPressedTwiceSpendsOnce) {
    PlayerColliderScript* body = MakePlayer(2); // Monster03: rage, laser bot
    Data().laserbotCount = 3;
    // Both presses come with no frame between them, so the first must already count as running
    // when the second arrives: 3 charges become 2, not 1.
    body->GoSpecialAbility(1);
    body->GoSpecialAbility(1);
    EXPECT_EQ(Data().laserbotCount, 2);
    EXPECT_TRUE(body->specialAbility->activeSelf());
    EXPECT_FALSE(body->character()->forwardMovementStopped); // no freezing, buttons stay usable
    EXPECT_TRUE(hud->fireBreathButton->interactable);
}

TEST_F(AbilitiesTest, BadAbilityIndicesAreLoggedWithThePlayersSelection) {
    PlayerColliderScript* body = MakePlayer(4);
    engine::LogCapture log;
    body->GoSpecialAbility(2);
    body->OnSpecialAbilityStop(-1);
    // Only the texts are kept, and the whole list is compared, so an additional message or another
    // order fails too. The stop logs its own name before it looks up the slot.
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Ability 2 not found for monster 4", "OnSpecialAbilityStop",
                                               "Ability -1 not found for monster 4"}));
}

TEST_F(AbilitiesTest, ABossCallbackStoredOnARefusedStartFiresAtTheNextEnd) {
    MakePlayer();
    PlayerColliderScript* boss = MakeBoss("RedDragon", {0, 0, 10}); // rage, fire breath
    Frame();
    // A breath already running makes the boss's start be refused, yet the callback is kept as
    // pending and waits for the next ability end.
    boss->SetFirebreathTime(1.0f);
    int ended = 0;
    boss->PerformBossAction(BossState::SpecialAbility, [&] { ++ended; });
    EXPECT_TRUE(boss->hasPendingAction());
    boss->FireBreathStop();
    EXPECT_EQ(ended, 1);
    // Roaming has no end to wait for, so nothing may stay pending after it.
    boss->PerformBossAction(BossState::RoamingAround, [&] { ++ended; });
    EXPECT_FALSE(boss->hasPendingAction());
}

TEST_F(AbilitiesTest, AttackStatesHoldTheWalkAndAHookWithoutMovementDoesNothing) {
    PlayerColliderScript* body = MakePlayer();
    engine::Animator* animator = AnimatorOf(body);
    // The hook is called directly, without a state machine. It has to reach the movement through
    // the animator it is given, since the state info is empty.
    PlayerAttackAnimationState hook;
    hook.OnStateEnter(*animator, {}, 0);
    EXPECT_TRUE(body->character()->isPerformingAttackAnim);
    hook.OnStateExit(*animator, {}, 0);
    EXPECT_FALSE(body->character()->isPerformingAttackAnim);

    engine::GameObject* bare = world->CreateGameObject("Bare");
    auto* other = bare->AddComponent<engine::Animator>();
    hook.OnStateEnter(*other, {}, 0); // no movement component: nothing to do, nothing breaks
    SUCCEED();
}
