#include <gtest/gtest.h>

#include "abilities/chain_shot.h"
#include "abilities/fire_breath.h"
#include "ability_fixture.h"
#include "core/remote_settings.h"
#include "platform/anim/animator.h"
#include "platform/time/time.h"

namespace {
class FireBreathTest : public AbilityFixture {
protected:
    FireBreath* Flames(PlayerColliderScript* body) { return body->specialAbility->GetComponent<FireBreath>(); }
    float AnimationSpeed(PlayerColliderScript* body) { return AnimatorOf(body)->speed; }
};
} // namespace

// Slow motion runs while the flames show, for the player's monster only, and is undone with them.
TEST_F(FireBreathTest, SlowMotionFollowsThePlayersFlames) {
    struct Case { const char* name; bool boss; int factor; float scale; float step; float speed; };
    for (const Case c : {Case{"player x4", false, 4, 0.25f, 0.005f, 4.0f}, Case{"boss x4", true, 4, 1.0f, 0.02f, 1.0f},
                         Case{"player x1", false, 1, 1.0f, 0.02f, 1.0f}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PlayerColliderScript* body = MakePlayer(0); // Raptor: rage, fire breath
        if (c.boss) body = MakeBoss("RedDragon", {0, 0, 30});
        Frame();
        Flames(body)->slowMoFactor = c.factor;
        Data().firebreathCount = 1;
        body->GoSpecialAbility(1);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.scale);
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), c.step);
        EXPECT_FLOAT_EQ(AnimationSpeed(body), c.speed);
        Frame(3);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.scale);
        body->FireBreathStop();
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
        EXPECT_FLOAT_EQ(AnimationSpeed(body), 1.0f);
    }
}

// A clock stopped during the breath (a window, the level's end) keeps its scale, but the physics step
// and the monster's animation are normal again at once; flames that go with their monster (a scene
// load) leave normal time behind.
TEST_F(FireBreathTest, AStoppedClockOrAVanishedMonsterNeverLeavesTheWorldSlowed) {
    PlayerColliderScript* body = MakePlayer(0);
    Flames(body)->slowMoFactor = 4;
    Data().firebreathCount = 2;
    body->GoSpecialAbility(1);
    engine::Time::SetTimeScale(0.0f);
    Frame();
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(AnimationSpeed(body), 1.0f);
    body->FireBreathStop();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);

    engine::Time::SetTimeScale(1.0f);
    RunFor(5.0); // the first breath's timer runs out
    body->GoSpecialAbility(1);
    ASSERT_FLOAT_EQ(engine::Time::timeScale(), 0.25f);
    engine::Destroy(body->transform().root()->gameObject());
    Frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
}

// Whatever enters the flames is a strong hit of the body; the pitch is the authored one tilted by the
// upgrade, always from the authored value.
TEST_F(FireBreathTest, FlamesStrongHitWhatEntersThemAtTheUpgradedPitch) {
    PlayerColliderScript* body = MakePlayer(0);
    FireBreath* flames = Flames(body);
    flames->slowMoFactor = 1;
    TestBuilding* house = MakeSolidBuilding("House", {0, 1, 4.5f}, 30.0f, {2, 2, 2});
    Frame();
    Data().firebreathCount = 4;
    body->GoSpecialAbility(1);
    Frame(3);
    EXPECT_EQ(house->hits, std::vector<float>{body->strongHitAmount});
    EXPECT_FLOAT_EQ(flames->angle(), 31.0f); // as authored

    for (const float upgrade : {81.0f, 90.0f, 30.0f}) {
        SCOPED_TRACE(upgrade);
        body->FireBreathStop();
        SetUpgrade(UpgradeType::AbilityFirebreathAngle, upgrade);
        body->SetFirebreathTime(0.0f);
        body->GoSpecialAbility(1);
        const glm::quat expected = engine::QuatFromEuler({upgrade - 81.0f + 31.0f, 180.0f, 0.0f});
        EXPECT_LT(glm::length(flames->transform().localRotation() * glm::vec3(0, 0, 1) - expected * glm::vec3(0, 0, 1)),
                  1e-4f);
    }
}

// The tail sits 0.1 above where the flame's ray meets something; a ray that meets nothing leaves it.
TEST_F(FireBreathTest, TheFlameTailFollowsTheRayAndStaysWhenItHitsNothing) {
    PlayerColliderScript* body = MakePlayer(0);
    Flames(body)->slowMoFactor = 1;
    engine::GameObject* ground = MakeGround();
    Frame();
    Data().firebreathCount = 1;
    body->GoSpecialAbility(1);
    Frame(2);
    engine::GameObject* tail = body->specialAbility->transform().Find("FireTail")->gameObject();
    const glm::vec3 placed = tail->transform().position();
    EXPECT_NEAR(placed.y, 0.1f, 1e-3f);
    EXPECT_GT(placed.z, 1.0f); // ahead of the monster
    engine::Destroy(ground);
    Frame(2);
    EXPECT_LT(glm::distance(tail->transform().position(), placed), 1e-5f);
}

// A rage lights the flames after startDelay and puts them out when less than endDelay is left; a rage
// too short for both never shows them.
TEST_F(FireBreathTest, RageShowsTheFlamesBetweenItsDelays) {
    struct Case { float rage; float firstShown; float lastShown; };
    for (const Case c : {Case{6.0f, 1.0f, 5.0f}, Case{1.5f, -1.0f, -1.0f}}) {
        SCOPED_TRACE(c.rage);
        TearDown();
        SetUp();
        PlayerColliderScript* body = MakePlayer(0);
        Flames(body)->slowMoFactor = 1;
        body->gameObject()->AddComponent<FBOnRageActivator>();
        Frame();
        body->SetRageTime(c.rage);
        float first = -1.0f, last = -1.0f;
        for (int frame = 1; frame <= 400; ++frame) {
            Frame();
            if (body->specialAbility->activeSelf()) {
                if (first < 0.0f) first = frame * 0.02f;
                last = frame * 0.02f;
            }
        }
        if (c.firstShown < 0.0f) {
            EXPECT_EQ(first, -1.0f);
        } else {
            EXPECT_NEAR(first, c.firstShown, 0.045f);
            EXPECT_NEAR(last, c.lastShown, 0.045f);
        }
        EXPECT_FALSE(body->specialAbility->activeSelf());
    }
}

// The restarter hides a showing ability object at once and shows it again on its second frame, which
// starts the object afresh; the flame model follows the remote switch.
TEST_F(FireBreathTest, TheRestarterRerunsTheAbilitysStartAndTheModelFollowsTheRemoteSwitch) {
    PlayerColliderScript* robot = MakePlayer(3); // Robogorlax: the triple shot behind a restarter
    engine::GameObject* restarter = robot->specialAbility.get();
    engine::GameObject* launcher = restarter->GetComponent<SpecialAbilityActivator>()->specialAbility.get();
    launcher->SetActive(true);
    RunFor(1.0);
    restarter->SetActive(true);
    EXPECT_FALSE(launcher->activeSelf());
    Frame();
    EXPECT_FALSE(launcher->activeSelf());
    Frame();
    EXPECT_TRUE(launcher->activeSelf());
    EXPECT_FALSE(restarter->activeSelf());
    EXPECT_LT(launcher->GetComponent<ChainShot>()->curTime(), 0.05f);

    for (const bool old : {true, false}) {
        SCOPED_TRACE(old);
        TearDown();
        SetUp();
        PlayerColliderScript* raptor = MakePlayer(0);
        Flames(raptor)->slowMoFactor = 1;
        RemoteSettings::Current().raptorOldFb = old;
        raptor->specialAbility->SetActive(true);
        EXPECT_EQ(raptor->specialAbility->transform().Find("FlameOld")->gameObject()->activeSelf(), old);
        EXPECT_EQ(raptor->specialAbility->transform().Find("FlameNew")->gameObject()->activeSelf(), !old);
    }
}
