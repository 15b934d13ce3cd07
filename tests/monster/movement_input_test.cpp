/*
 * Checks the monster's movement from two ends. The movement tests put the character on a bare
 * object, feed it a steering vector at each physics step and measure position and heading. The
 * input tests build the shipped level, script touches, axes, keys and buttons, and read the
 * steering or the effect that reached the monster. Both table tests rebuild the whole fixture for
 * each case, so a pointer taken before the rebuild is dead after it.
 */
#include <gtest/gtest.h>

#include "monster_fixture.h"
#include "platform/anim/animator.h"

namespace {
// Calls Move every physics step, as a driver does, with a steering vector fixed in the monster's own
// frame (x right, z forward), turned into world space at each step.
class SteerEveryStep : public engine::Behaviour {
public:
    glm::vec3 move{0.0f};
    bool rage = false;
    float turnSpeed = 45.0f;

protected:
    // The vector is turned into world space again at each step, so it rotates with the body. A
    // fixed world vector would stop turning the monster once it faced that way, and the one-second
    // headings below would not add up.
    void FixedUpdate() override {
        gameObject()->GetComponent<PlayerCharacterControl>()->Move(transform().TransformDirection(move), rage, turnSpeed);
    }
};

class MovementTest : public MonsterFixture {
protected:
    // The world owns all three objects. They are valid from MakeWalker until the next TearDown,
    // which destroys the world.
    PlayerCharacterControl* character = nullptr;
    SteerEveryStep* driver = nullptr;
    engine::Animator* animator = nullptr;

    // The driver looks up the character on its own object at each step, so both components must
    // sit on the same object.
    void MakeWalker() {
        engine::GameObject* object = world->CreateGameObject("Walker");
        animator = object->AddComponent<engine::Animator>();
        animator->controller = "monster";
        character = object->AddComponent<PlayerCharacterControl>();
        driver = object->AddComponent<SteerEveryStep>();
    }
    // The arguments are x then z, not the usual y then x, so facing +z reads 0 and a turn towards
    // +x is positive: a forward of (0.71, 0, 0.71) reads 45 degrees.
    float Heading() const { return glm::degrees(std::atan2(character->transform().forward().x, character->transform().forward().z)); }
};

class InputTest : public MonsterFixture {};
} // namespace

// One second of steps (50 x 0.02 s) under each steering case, from the origin facing +z.
TEST_F(MovementTest, SteeringCases) {
    struct Case {
        const char* name;
        glm::vec3 move;
        bool rage, attacking, frozen;
        glm::vec3 position; // after one second
        float heading;      // degrees, positive = right
    };
    // The sideways amount scales the turn speed: 0.5 x 45 degrees a second for one second gives
    // 22.5. Rage needs no forward input, which is why its case steers with a zero vector and still
    // covers 3 units.
    const Case cases[] = {
        {"behind only turns", {0.5f, 0, -1}, false, false, false, {0, 0, 0}, 22.5f},
        {"walks at the forward speed", {0, 0, 1.5f}, false, false, false, {0, 0, 1.5f}, 0.0f},
        {"rage from rest runs at rage speed", {0, 0, 0}, true, false, false, {0, 0, 3}, 0.0f},
        {"an attack stops walking even in rage", {1, 0, 1}, true, true, false, {0, 0, 0}, 45.0f},
        {"full right turn at 45 per second", {1, 0, 0}, false, false, false, {0, 0, 0}, 45.0f},
        {"half left turn", {-0.5f, 0, 0}, false, false, false, {0, 0, 0}, -22.5f},
        {"a tilted vector never climbs", {0, 5, 1}, false, false, false, {0, 0, 1}, 0.0f},
        {"frozen: no walking, no turning", {1, 0, 1}, false, false, true, {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already called SetUp once and will call TearDown once at the end,
        // so tearing down first keeps the pairs balanced. A fresh world also brings the walker
        // back to the origin.
        TearDown();
        SetUp();
        MakeWalker();
        // This frame runs while the driver's vector is still zero, so it adds nothing to the
        // distance or the turn measured below.
        Frame();
        driver->move = c.move;
        driver->rage = c.rage;
        character->isPerformingAttackAnim = c.attacking;
        if (c.frozen) character->FreezeMovement();
        Frame(50);
        const glm::vec3 p = character->transform().position();
        EXPECT_NEAR(p.y, 0.0f, 1e-4f);
        // Position is compared only for cases that expect no turn; for the others just the height
        // and the heading count.
        if (c.heading == 0.0f) {
            EXPECT_NEAR(p.x, c.position.x, 1e-3f);
            EXPECT_NEAR(p.z, c.position.z, 1e-3f);
        }
        EXPECT_NEAR(Heading(), c.heading, 0.05f);
    }
}

// Freezing holds back the body, not the animation: Move still passes the forward and sideways
// amounts on as Forward and Turn.
TEST_F(MovementTest, FrozenMonsterKeepsFeedingTheInputToTheAnimator) {
    MakeWalker();
    Frame();
    character->FreezeMovement();
    driver->move = {0.4f, 0, 1};
    Frame(50);
    EXPECT_NEAR(animator->GetFloat("Forward"), 1.0f, 0.01f);
    EXPECT_NEAR(animator->GetFloat("Turn"), 0.4f, 0.01f);
    character->ResetState();
    EXPECT_FALSE(character->forwardMovementStopped || character->rotationStopped);
}

TEST_F(MovementTest, PreIgnitionCountsDownOnceAndStays) {
    MakeWalker();
    Frame();
    character->ApplyPreIgnition();
    EXPECT_FLOAT_EQ(character->preIgnitionTime, 2.0f);
    RunFor(2.0);
    Frame(); // rounding of the sum of frame times may leave a trace above 0 after exactly 2 s
    const float settled = character->preIgnitionTime;
    // The timer is not clamped at zero, so it may end up to about one 0.02 s frame below it; the
    // bound of -0.03 allows for that. The exact comparison afterwards shows that it stops there.
    EXPECT_LE(settled, 0.0f);
    EXPECT_GT(settled, -0.03f);
    RunFor(1.0);
    EXPECT_EQ(character->preIgnitionTime, settled);
}

// The fixture sets the screen to 1080 wide, and both expected values hold for that width only.
TEST_F(InputTest, SwipeThresholdAndFactorComeFromTheScreenWidth) {
    MakePlayer();
    EXPECT_FLOAT_EQ(Control().touchDelta(), 2.7f);
    EXPECT_FLOAT_EQ(Control().touchFactor(), 64.0f / 1080.0f);
    EXPECT_TRUE(Control().swipeEnabled());
}

// One frame of input, then the steering vector the monster got, in its own frame (it faces +z).
TEST_F(InputTest, TurnSourcesCombineAsTheSchemeSays) {
    struct Case {
        const char* name;
        int controls;
        float swipeDx;     // 0: no touch
        float axis;        // "Horizontal"
        bool left, right;  // buttons held
        float turn;        // expected sideways amount
        bool buttonsAfter; // both flags still held after the frame (when both were held)
    };
    // Swipe amounts are not limited to 1: 100 pixels x 64 / 1080 is about 5.93. The 2 pixel swipe
    // lies under the 2.7 threshold, so it neither steers nor releases the buttons. Two held
    // buttons add -1 and +1, which leaves only the axis.
    const Case cases[] = {
        {"swipe steers past the threshold", 1, 100.0f, 0, false, false, 100.0f * 64.0f / 1080.0f, false},
        {"a swipe below the threshold is ignored", 0, 2.0f, 0, true, true, 0.0f, true},
        {"a swipe clears held buttons", 0, 30.0f, 0, true, true, 30.0f * 64.0f / 1080.0f, false},
        {"screen buttons ignore swipes", 2, 100.0f, 0, false, false, 0.0f, false},
        {"both buttons cancel to the axis", 2, 0.0f, 0.5f, true, true, 0.5f, true},
        {"left button", 2, 0.0f, 0, true, false, -1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Data() dereferences the manager's instance, so the manager has to exist before the
        // control scheme can be written, and the scheme is written before the player is built.
        engine::Instantiate(engine::TemplateRef{"GameManager"});
        Data().controls = c.controls;
        MakePlayer();
        Control().leftButtonPressed = c.left;
        Control().rightButtonPressed = c.right;
        if (c.axis != 0.0f) input->SetAxis("Horizontal", c.axis);
        if (c.swipeDx != 0.0f) input->Swipe(0, {500, 500}, {{c.swipeDx, 0}});
        Frame(c.swipeDx != 0.0f ? 2 : 1); // the swipe moves in its second frame
        const auto* character = Control().target()->GetComponent<PlayerCharacterControl>();
        EXPECT_NEAR(character->turnAmount(), c.turn, 1e-4f);
        EXPECT_NEAR(character->forwardAmount(), Control().speedFactor(), 1e-4f); // always run
        // The flags are compared only where both buttons began held; in the other rows
        // buttonsAfter is a filler.
        if (c.left && c.right) {
            EXPECT_EQ(Control().leftButtonPressed && Control().rightButtonPressed, c.buttonsAfter);
        }
    }
}

// alwaysRun must be off here, because with it on the monster moves forward without any axis input.
TEST_F(InputTest, WithoutAlwaysRunABackwardAxisStandsStill) {
    MakePlayer();
    Control().alwaysRun = false;
    input->SetAxis("Vertical", -1.0f);
    const glm::vec3 start = Control().target()->transform().position();
    Frame(10);
    EXPECT_EQ(Control().target()->transform().position(), start);
}

TEST_F(InputTest, NearTheBossTurningRunsAtTheNearBossSpeed) {
    PlayerColliderScript* body = MakePlayer();
    PlayerColliderScript* boss = MakeBoss("RedDragon", {0, 0, 1.5f});
    Frame();
    Control().UpdateControlTarget();
    // The expected factor is relative to the body's own turn speed, so that speed is pinned first:
    // 8 x 45 gives 360 degrees a second.
    ASSERT_FLOAT_EQ(body->turnSpeed, 45.0f);
    EXPECT_FLOAT_EQ(Control().GetBossTurnFactor(), 8.0f);
    boss->hpAmount = 0.0f; // a dead boss close by still counts
    EXPECT_FLOAT_EQ(Control().GetBossTurnFactor(), 8.0f);
    boss->transform().SetPosition({0, 0, Control().nearBossDistance + 0.5f}); // as far as the selector says
    EXPECT_FLOAT_EQ(Control().GetBossTurnFactor(), 1.0f);
    // The boss is brought back into range first, so the factor of 1 can only come from the zero
    // turn speed and not from the distance.
    boss->transform().SetPosition({0, 0, 1.0f});
    body->turnSpeed = 0.0f; // a body that cannot turn: no division by zero
    EXPECT_FLOAT_EQ(Control().GetBossTurnFactor(), 1.0f);
}

TEST_F(InputTest, AnAdvertInProgressGivesNoSteeringAndNoKeys) {
    PlayerColliderScript* body = MakePlayer();
    // Cheats are on and rages are in stock, so neither can be the reason that the R key does
    // nothing. The advert flag alone has to block it, along with the monster's constant running.
    GameManager::Instance()->cheatMode = true;
    GameManager::Instance()->adVideoInProgress = true;
    Data().rageCount = 3;
    const glm::vec3 start = Control().target()->transform().position();
    input->PressKey(engine::KeyCode::R);
    Frame(5);
    EXPECT_EQ(Control().target()->transform().position(), start);
    EXPECT_EQ(body->RageTime(), 0.0f);
}

TEST_F(InputTest, AbilityKeysInEveryRunDeveloperKeysOnlyWithCheatsOn) {
    for (const bool cheats : {false, true}) {
        SCOPED_TRACE(cheats);
        TearDown();
        SetUp();
        PlayerColliderScript* body = MakePlayer();
        GameManager::Instance()->cheatMode = cheats;
        Data().rageCount = 3;
        Data().reviveCount = 1;
        // R is scripted first and Q after it, and the four frames cover both. Q empties the hit
        // points only in the pass with cheats on.
        input->PressKey(engine::KeyCode::R);
        input->Next(2).PressKey(engine::KeyCode::Q);
        Frame(4);
        EXPECT_GT(body->RageTime(), 0.0f) << "R is the rage button's key";
        EXPECT_EQ(body->hpAmount == 0.0f, cheats);
    }
}

TEST_F(InputTest, TheHudsButtonsReachTheBodyThroughTheInput) {
    PlayerColliderScript* body = MakePlayer();
    Data().rageCount = 2;
    hud->UpdateUserControl();
    // No frame runs between the press and the checks: the rage starts and one of the two is spent
    // within the call itself.
    hud->rageButton->Press();
    EXPECT_GT(body->RageTime(), 0.0f);
    EXPECT_EQ(Data().rageCount, 1);
    hud->OnLeftButtonDown();
    EXPECT_TRUE(Control().leftButtonPressed);
    hud->OnLeftButtonUp();
    EXPECT_FALSE(Control().leftButtonPressed);
}
