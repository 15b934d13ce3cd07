// The frame's contract: physics steps per frame on integer ticks, the cap on steps, the order of the
// phases, which components each phase calls, and run state that stays with its world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/render_settings.h"
#include "platform/render/render_system.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/sequence.h"
#include "platform/time/time.h"
#include "platform/ui/screen.h"

using namespace engine;

namespace {
// Shared by the tracers of all worlds in this file, so SetUp clears it before each FrameTest.
std::vector<std::string> g_trace;

// Counts physics steps per frame and records the frame's phases in order.
class FrameTracer : public WorldSystem {
public:
    int steps = 0;
    void FrameBegin(World&) override { g_trace.push_back("FrameBegin"); }
    void PhysicsStep(World&, float) override {
        ++steps;
        g_trace.push_back("PhysicsStep");
    }
    void Animate(World&, float) override { g_trace.push_back("Animate"); }
    void Render(World&) override { g_trace.push_back("Render"); }
};

class PhaseTracer : public Behaviour {
public:
    float newFixedStep = 0.0f; // set in the next FixedUpdate when above 0
    void Start() override {
        g_trace.push_back("Start");
        StartSequence(Every());
    }
    void FixedUpdate() override {
        g_trace.push_back("FixedUpdate");
        if (newFixedStep > 0.0f) {
            Time::SetFixedDeltaTime(newFixedStep);
            newFixedStep = 0.0f;
        }
    }
    void Update() override { g_trace.push_back("Update"); }
    void LateUpdate() override { g_trace.push_back("LateUpdate"); }

private:
    // Waits before it writes, so starting it adds nothing to the trace; an entry appears at each
    // resume.
    Sequence Every() {
        while (true) {
            co_await WaitFrame{};
            g_trace.push_back("Sequence");
        }
    }
};

struct FrameTest : ::testing::Test {
    World world;
    FrameTracer* tracer = nullptr;
    void SetUp() override {
        g_trace.clear();
        tracer = &world.AddSystem<FrameTracer>();
    }
    // Physics steps in each of `frames` frames of `seconds`.
    std::vector<int> StepsPerFrame(double seconds, int frames) {
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            const int before = tracer->steps;
            world.Tick(seconds);
            out.push_back(tracer->steps - before);
        }
        return out;
    }
};
} // namespace

// The 60 Hz case by numbers: six frames of 1/60 s add up to 0.1 s, exactly five steps of 0.02, so
// the sixth frame must already run the fifth step. The seventh reaches about 0.117 s, short of
// 0.12, and runs none. Summing the times in floating point could miss that edge.
TEST_F(FrameTest, PhysicsStepsPerFrameFollowTheFrameTimeExactly) {
    struct Case {
        const char* name;
        double frame;
        float fixedStep;
        float timeScale;
        std::vector<int> steps;
    } cases[] = {
        {"frame equal to the step", 0.02, 0.02f, 1.0f, {1, 1, 1, 1}},
        {"60 Hz frames, 50 Hz steps: the sixth frame completes the fifth step", 1.0 / 60.0, 0.02f, 1.0f, {0, 1, 1, 1, 1, 1, 0, 1}},
        {"frames of two and a half steps", 0.05, 0.02f, 1.0f, {2, 3, 2, 3}},
        {"half speed", 0.02, 0.02f, 0.5f, {0, 1, 0, 1}},
        {"slow motion scales the step with the time", 0.02, 0.01f, 0.5f, {1, 1, 1, 1}},
        {"time scale 0: no steps", 0.02, 0.02f, 0.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case starts with no time left over. The Time setters act on the current
        // world, so they come after its construction.
        World local;
        auto& t = local.AddSystem<FrameTracer>();
        Time::SetFixedDeltaTime(c.fixedStep);
        Time::SetTimeScale(c.timeScale);
        std::vector<int> steps;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const int before = t.steps;
            local.Tick(c.frame);
            steps.push_back(t.steps - before);
        }
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(FrameTest, LongRunsDoNotDriftAndAChangedStepHoldsFromTheNextStep) {
    // 1/13 s is no whole number of ticks: the rounding is carried, so 13 frames are exactly 1 s.
    for (int second = 1; second <= 100; ++second) StepsPerFrame(1.0 / 13.0, 13);
    // 1300 frames make 100 s, so 5000 steps of 0.02 s. The times are compared exactly, so an error
    // building up from frame to frame would fail here.
    EXPECT_EQ(tracer->steps, 5000);
    EXPECT_EQ(world.time().gameTime, 100.0);
    EXPECT_EQ(world.time().fixedTime, 100.0);
    EXPECT_EQ(Time::time(), 100.0f);

    // A step changed inside a physics step applies to the steps after it in the same frame.
    World local;
    auto& t = local.AddSystem<FrameTracer>();
    auto* tracerComponent = local.CreateGameObject("o")->AddComponent<PhaseTracer>();
    // A frame of zero length starts the component but runs no physics step, so the count below
    // begins at 0.
    local.Tick(0.0); // started
    tracerComponent->newFixedStep = 0.01f;
    // The step already under way keeps its 0.02 although FixedUpdate runs before PhysicsStep.
    // Applied at once, the new length would give four steps; applied from the next frame, two.
    local.Tick(0.04);
    EXPECT_EQ(t.steps, 3); // 0.02, then 0.01 twice
    EXPECT_EQ(local.time().fixedTime, 0.04);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
}

TEST_F(FrameTest, ASlowFrameRunsAtMostTheCapOfStepsAndDropsTheBacklog) {
    // 1 s would need 50 steps of 0.02 s and the later 0.1 s would need five, so both caps are
    // reached.
    world.maxPhysicsStepsPerFrame = 8;
    EXPECT_EQ(StepsPerFrame(1.0, 1), std::vector<int>{8});
    EXPECT_EQ(StepsPerFrame(0.02, 2), (std::vector<int>{1, 1})); // the dropped 42 steps never come back
    world.maxPhysicsStepsPerFrame = 3;
    EXPECT_EQ(StepsPerFrame(0.1, 1), std::vector<int>{3});
}

TEST_F(FrameTest, PhasesRunInTheDocumentedOrder) {
    world.CreateGameObject("o")->AddComponent<PhaseTracer>();
    world.Tick(0.02);
    // The first frame also holds Start, so it is thrown away and the second shows an ordinary
    // frame.
    g_trace.clear();
    world.Tick(0.02);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"FrameBegin", "FixedUpdate", "PhysicsStep", "Update", "Sequence", "Animate",
                                                 "LateUpdate", "Render"}));
}

namespace {
// Derives straight from Component and overrides its phase as protected: being called depends on
// neither Behaviour nor public access.
class OnlyLate : public Component {
protected:
    void LateUpdate() override { g_trace.push_back("OnlyLate.LateUpdate"); }
};
class ChainsToBase : public Behaviour {
public:
    void Update() override {
        // Calling the base's Update must not take the component out of the phase, which is why the
        // test runs three frames.
        Behaviour::Update();
        g_trace.push_back("ChainsToBase.Update");
    }
};
class DerivedFromChains : public ChainsToBase {};
class NoPhases : public Behaviour {};
} // namespace

// The phases follow from the type alone, at compile time. An inherited override counts too:
// DerivedFromChains declares nothing itself.
static_assert(Component::PhasesOf<NoPhases>() == 0);
static_assert(Component::PhasesOf<OnlyLate>() == Component::kLateUpdate);
static_assert(Component::PhasesOf<DerivedFromChains>() == Component::kUpdate);

TEST_F(FrameTest, ComponentsAreInThePhasesTheirTypeOverridesAndAChainingOverrideStays) {
    GameObject* o = world.CreateGameObject("o");
    EXPECT_EQ(o->AddComponent<NoPhases>()->phases(), 0);
    EXPECT_EQ(o->AddComponent<OnlyLate>()->phases(), Component::kLateUpdate);
    o->AddComponent<DerivedFromChains>();
    for (int i = 0; i < 3; ++i) world.Tick(0.02);
    std::vector<std::string> calls;
    // Component entries contain a dot, those of the fixture's FrameTracer do not.
    for (const std::string& s : g_trace)
        if (s.find('.') != std::string::npos) calls.push_back(s);
    // OnlyLate was added first, yet it comes second in each frame: the order of phases outweighs
    // the order of adding.
    EXPECT_EQ(calls, (std::vector<std::string>{"ChainsToBase.Update", "OnlyLate.LateUpdate", "ChainsToBase.Update",
                                               "OnlyLate.LateUpdate", "ChainsToBase.Update", "OnlyLate.LateUpdate"}));
}

TEST(WorldState, EachWorldHasItsOwnRunStateAndNoWorldGivesDefaults) {
    uint64_t firstDraw = 0;
    // Outlives the first world on purpose. Its object is gone by then, and a new object in the
    // same slot must not make it valid again.
    Ref<GameObject> fromFirst;
    {
        World first;
        Random::InitState(99);
        firstDraw = Random::Global().NextU64();
        Screen::SetResolution(640, 480);
        RenderSettings::Current().fog = true;
        fromFirst = first.CreateGameObject("first");
        Time::SetTimeScale(0.5f);
    }
    World second;
    GameObject* reused = second.CreateGameObject("second"); // may take the same slot number
    EXPECT_EQ(fromFirst.get(), nullptr);
    EXPECT_NE(Ref<GameObject>(reused).get(), nullptr);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_FALSE(RenderSettings::Current().fog);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Random::InitState(99);
    EXPECT_EQ(Random::Global().NextU64(), firstDraw);
    // Instance IDs start over in each world.
    EXPECT_EQ(reused->GetInstanceID(), 1);
}

TEST(WorldState, WithNoWorldAccessorsGiveDefaultsAndKeepNothing) {
    // Has to hold first: a world still alive would take the settings below and keep them.
    ASSERT_EQ(World::Current(), nullptr);
    Screen::SetResolution(100, 100);
    EXPECT_EQ(Screen::width(), 1280);
    RenderSettings::Current().fog = true;
    EXPECT_FALSE(RenderSettings::Current().fog);
    // Worlds that are gone must have left no live handle behind.
    EXPECT_EQ(HandleTable::LiveCount(), 0u);
    const int first = Random::Range(0, 1000000);
    EXPECT_EQ(Random::Range(0, 1000000), first); // a fresh seed-1 stream each time
}
