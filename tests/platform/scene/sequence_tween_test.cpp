/*
 * Checks when sequences and tweens advance, finish and are cancelled as a world is ticked, and
 * that seeded random streams repeat and keep to their ranges. The sequences are coroutines started
 * on a Runner, and each writes to a shared Probe that the test still holds after the coroutine is
 * gone. Tweens are tied to a transform or an object handle and report through callbacks.
 * Cancelling shows in the step counts, the destroyed flag and the number still running.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/sequence.h"
#include "platform/time/tween.h"

using namespace engine;

namespace {
class Runner : public Behaviour {};

struct Probe {
    int steps = 0;
    bool destroyed = false;
};
// As a local it lives in the coroutine frame, so its destructor shows when that frame is
// destroyed.
struct Guard {
    std::shared_ptr<Probe> probe;
    ~Guard() { probe->destroyed = true; }
};

// The shared_ptr is taken by value so that the coroutine frame owns a share; a reference could
// dangle once the first wait has returned to the caller.
Sequence GameClock(std::shared_ptr<Probe> p) {
    Guard g{p};
    co_await WaitSeconds{0.1f};
    ++p->steps;
    co_await WaitSeconds{10.0f};
    ++p->steps;
}

Sequence RealClock(std::shared_ptr<Probe> p) {
    co_await WaitSecondsRealtime{0.1f};
    ++p->steps;
}

Sequence EveryFrame(std::shared_ptr<Probe> p) {
    ++p->steps; // the first step runs at start
    while (true) {
        co_await WaitFrame{};
        ++p->steps;
    }
}
} // namespace

TEST(Sequences, GameTimeWaitsStopAtTimeScaleZeroRealTimeWaitsDoNot) {
    World world;
    auto* r = world.CreateGameObject("r")->AddComponent<Runner>();
    auto game = std::make_shared<Probe>();
    auto real = std::make_shared<Probe>();
    r->StartSequence(GameClock(game));
    r->StartSequence(RealClock(real));
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) world.Tick(0.02);
    EXPECT_EQ(game->steps, 0);
    EXPECT_EQ(real->steps, 1);
    Time::SetTimeScale(1.0f);
    // Six frames make 0.12 s of game time, past the 0.1 s wait but far short of the 10 s one, so
    // exactly one step is counted.
    for (int i = 0; i < 6; ++i) world.Tick(0.02);
    EXPECT_EQ(game->steps, 1);
}

TEST(Sequences, DisableOrDestroyCancelsAndRunsLocalsDestructors) {
    World world;
    GameObject* o = world.CreateGameObject("o");
    auto* r = o->AddComponent<Runner>();
    auto p = std::make_shared<Probe>();
    r->StartSequence(GameClock(p));
    world.Tick(0.02);
    r->SetEnabled(false);
    // Disabling cancels at once: no tick lies between SetEnabled and these checks.
    EXPECT_TRUE(p->destroyed);
    EXPECT_EQ(world.sequences().running(), 0u);

    r->SetEnabled(true);
    auto q = std::make_shared<Probe>();
    r->StartSequence(EveryFrame(q));
    EXPECT_EQ(q->steps, 1);
    world.Tick(0.02);
    world.Tick(0.02);
    EXPECT_EQ(q->steps, 3); // once per frame, never twice in one
    Destroy(o);
    world.Tick(0.02);
    EXPECT_EQ(world.sequences().running(), 0u);
}

TEST(Tweens, EaseMoveCompletesOnceAndDiesWithTarget) {
    World world;
    GameObject* o = world.CreateGameObject("o");
    int completed = 0;
    Tween::MoveY(o->transform(), 10.0f, 0.1f, Ease::OutQuad, [&] { ++completed; });
    world.Tick(0.05);
    const float half = o->transform().position().y;
    // The object starts at y 0, so halfway through the 0.1 s its height is 10 times the eased 0.5.
    EXPECT_NEAR(half, 10.0f * Evaluate(Ease::OutQuad, 0.5f), 1e-4f);
    for (int i = 0; i < 5; ++i) world.Tick(0.05);
    EXPECT_FLOAT_EQ(o->transform().position().y, 10.0f);
    EXPECT_EQ(completed, 1);

    float value = 0.0f;
    Tween::Value(o->handle(), 0.0f, 1.0f, 1.0f, [&](float v) { value = v; }, Ease::Linear, [&] { ++completed; });
    world.Tick(0.1);
    Destroy(o);
    world.Tick(0.1);
    world.Tick(2.0);
    // The tween may have stopped at 0.1 or 0.2; had it run on, the 2 s tick would have taken value
    // to 1.
    EXPECT_LT(value, 0.5f);
    EXPECT_EQ(completed, 1); // killed with its target: no completion
    EXPECT_EQ(world.tweens().running(), 0u);
}

TEST(Random, SeededStreamsRepeatAndRangesHoldTheirEnds) {
    RandomSource a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU64(), b.NextU64());
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.Range(-200, 200);
        ASSERT_GE(v, -200);
        ASSERT_LT(v, 200);
        // The int range includes its low end and excludes its high end: 400 possible values in
        // 2000 draws, so -200 is expected about five times.
        sawLow = sawLow || v == -200;
        const float f = a.Range(50.0f, 100.0f);
        ASSERT_GE(f, 50.0f);
        ASSERT_LE(f, 100.0f);
        ASSERT_LE(glm::length(a.insideUnitSphere()), 1.0f);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_EQ(a.Range(5, 5), 5);
}

namespace {
// Hides its owner's object from inside a step, then carries on with that step.
Sequence HideOwner(Ref<GameObject> owner, std::shared_ptr<Probe> p, bool waitFirst) {
    Guard g{p};
    if (waitFirst) co_await WaitFrame{};
    // The owner is hidden while its own coroutine is running, so the frame must stay alive until
    // this step reaches its next wait.
    owner->SetActive(false);
    ++p->steps; // the rest of the step still runs
    co_await WaitFrame{};
    ++p->steps;
}
} // namespace

TEST(Sequences, ASequenceThatHidesItsOwnObjectFinishesItsStepAndThenStops) {
    World world;
    for (bool waitFirst : {false, true}) {
        SCOPED_TRACE(waitFirst ? "hidden in a resumed step" : "hidden in the first step");
        GameObject* o = world.CreateGameObject("o");
        auto* r = o->AddComponent<Runner>();
        auto p = std::make_shared<Probe>();
        r->StartSequence(HideOwner(Ref<GameObject>(o), p, waitFirst));
        for (int i = 0; i < 3; ++i) world.Tick(0.02);
        EXPECT_EQ(p->steps, 1);
        EXPECT_TRUE(p->destroyed);
        EXPECT_EQ(world.sequences().running(), 0u);
    }
}

TEST(Tweens, KillingWithCompletionFromItsOwnStepCompletesOnce) {
    World world;
    GameObject* o = world.CreateGameObject("o");
    int completed = 0;
    TweenId id{};
    // id is captured by reference because Value returns it only after the callback is made. At 0.1
    // s v reaches 1, so the kill with completion and the natural end fall in the same step.
    id = Tween::Value(o->handle(), 0.0f, 1.0f, 0.1f, [&](float v) { if (v >= 1.0f) Tween::Kill(id, true); },
                      Ease::Linear, [&] { ++completed; });
    for (int i = 0; i < 5; ++i) world.Tick(0.05);
    EXPECT_EQ(completed, 1);
}
