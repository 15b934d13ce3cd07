#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/animator_system.h"
#include "platform/log/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

using namespace engine;

namespace {

// Frames of 1/16 s keep every time and weight below exact in binary.
constexpr double kFrame = 0.0625;

constexpr const char* kController = R"({
  "format_version": 1,
  "parameters": [
    {"name": "Forward", "type": "float"},
    {"name": "PreIgnitionTime", "type": "float"},
    {"name": "Running", "type": "bool"},
    {"name": "AttackType", "type": "int"},
    {"name": "Shot", "type": "trigger"}
  ],
  "layers": [{
    "name": "Base Layer",
    "states": [
      {"name": "Idle", "loop": true},
      {"name": "Walk", "loop": true, "events": [{"functionName": "Footstep", "normalizedTime": 0.5, "intParameter": 0}]},
      {"name": "Run", "loop": true, "events": [{"functionName": "Footstep", "time": 0.5, "intParameter": 1}]},
      {"name": "Attack1", "length": 0.5, "hooks": ["TraceHook", "FlagHook"]},
      {"name": "Attack2", "length": 0.5, "hooks": ["TraceHook", "FlagHook"]},
      {"name": "Fire", "length": 0.25}
    ],
    "transitions": [
      {"from": "Idle", "to": "Walk", "duration": 0, "conditions": [{"parameter": "Forward", "mode": "Greater", "threshold": 0.5}]},
      {"from": "Walk", "to": "Run", "duration": 1, "conditions": [{"parameter": "Running", "mode": "If"}]},
      {"from": "Run", "to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 0.5,
       "conditions": [{"parameter": "Running", "mode": "IfNot"}]},
      {"from": "Idle", "to": "Attack1", "duration": 0, "conditions": [{"parameter": "AttackType", "mode": "Equals", "threshold": 1}]},
      {"from": "Attack1", "to": "Attack2", "duration": 0.125, "hasExitTime": true, "exitTime": 0.75},
      {"from": "Attack2", "to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 1},
      {"from": "Any State", "to": "Fire", "duration": 0, "canTransitionToSelf": false,
       "conditions": [{"parameter": "Shot", "mode": "If"}]},
      {"from": "Fire", "to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 1}
    ]
  }]
})";

std::vector<std::string> g_trace;

std::string StateName(const AnimatorStateInfo& info) {
    for (const char* name : {"Idle", "Walk", "Run", "Attack1", "Attack2", "Fire"})
        if (info.IsName(name)) return name;
    return "?";
}

class TraceHook : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator&, const AnimatorStateInfo& info, int) override { g_trace.push_back("enter " + StateName(info)); }
    void OnStateExit(Animator&, const AnimatorStateInfo& info, int) override { g_trace.push_back("exit " + StateName(info)); }
};

// Like an attack-state hook: a plain on/off flag on a component of the animator's object.
class FlagHolder : public Behaviour {
public:
    bool flag = false;
};
class FlagHook : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
        if (auto* h = a.gameObject()->GetComponent<FlagHolder>()) h->flag = true;
    }
    void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override {
        if (auto* h = a.gameObject()->GetComponent<FlagHolder>()) h->flag = false;
    }
};

struct Step {
    int foot;
    float weight;
    std::string function;
};
class EventListener : public Behaviour {
public:
    std::vector<Step> steps;
    void Footstep(const AnimationEvent& e) { steps.push_back({e.intParameter, e.clipWeight, e.functionName}); }
};
class FootOnly : public Behaviour {
public:
    std::vector<int> feet;
    void Footstep(int foot) { feet.push_back(foot); }
};

struct AnimatorTest : ::testing::Test {
    World world;
    GameObject* object = nullptr;
    Animator* animator = nullptr;

    void SetUp() override {
        g_trace.clear();
        RegisterStateHook<TraceHook>("TraceHook");
        RegisterStateHook<FlagHook>("FlagHook");
        RegisterComponent<EventListener>("EventListener").Operation("Footstep", &EventListener::Footstep);
        RegisterComponent<FootOnly>("FootOnly").Operation("Footstep", &FootOnly::Footstep);
        ASSERT_TRUE(AnimatorControllers::AddFromText("test_monster", kController));
        world.AddSystem<AnimatorSystem>();
        object = world.CreateGameObject("Monster");
        animator = object->AddComponent<Animator>();
        animator->controller = "test_monster";
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kFrame);
    }
    std::string Current() const { return StateName(animator->GetCurrentAnimatorStateInfo(0)); }
};

} // namespace

TEST_F(AnimatorTest, DampedFloatFollowsTheCriticallyDampedCurveAndDampTimeZeroSetsDirectly) {
    // From rest toward 1 with a 0.1 s damping time: x(t) = 1 - (1 + wt) e^(-wt), w = 2 / 0.1.
    const float dt = 0.02f;
    float previous = 0.0f;
    for (int i = 1; i <= 50; ++i) {
        animator->SetFloat("Forward", 1.0f, 0.1f, dt);
        const float value = animator->GetFloat("Forward");
        const double t = i * dt, wt = 20.0 * t;
        SCOPED_TRACE(t);
        EXPECT_NEAR(value, 1.0 - (1.0 + wt) * std::exp(-wt), 1e-3);
        EXPECT_GE(value, previous);
        EXPECT_LE(value, 1.0f);
        previous = value;
    }
    EXPECT_NEAR(animator->GetFloat("Forward"), 1.0f, 1e-3f);

    // A finer frame rate follows the same curve (within the spring's exp approximation).
    animator->SetFloat("Forward", 0.0f); // a direct set also stops the damper
    for (int i = 0; i < 20; ++i) animator->SetFloat("Forward", 1.0f, 0.1f, 0.005f);
    const float atTimeConstant = animator->GetFloat("Forward");
    EXPECT_NEAR(atTimeConstant, 1.0 - 3.0 * std::exp(-2.0), 2e-3);

    animator->SetFloat("PreIgnitionTime", 0.7f, 0.0f, dt);
    EXPECT_FLOAT_EQ(animator->GetFloat("PreIgnitionTime"), 0.7f);
    animator->SetFloat("Forward", 5.0f, 0.1f, 0.0f); // no time passed: no change
    EXPECT_EQ(animator->GetFloat("Forward"), atTimeConstant);
}

TEST_F(AnimatorTest, TransitionsFollowConditionsExitTimesBlendsAndTriggers) {
    Frames(1);
    EXPECT_EQ(Current(), "Idle");

    // A condition with no exit time and no blend switches in the step that sees it.
    animator->SetFloat("Forward", 0.6f);
    Frames(1);
    EXPECT_EQ(Current(), "Walk");
    EXPECT_FALSE(animator->IsInTransition(0));

    // A blend of 1 s: both states live, the source reported as current until it completes.
    animator->SetBool("Running", true);
    Frames(1);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Base Layer.Run"));
    Frames(15);
    EXPECT_EQ(Current(), "Walk");
    Frames(1);
    EXPECT_EQ(Current(), "Run");
    EXPECT_FALSE(animator->GetNextAnimatorStateInfo(0).IsName("Run"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);

    // Looping source, exit time 0.5: a condition that holds early waits for the next 0.5 of a loop.
    Frames(4); // Run at 1.25
    animator->SetBool("Running", false);
    Frames(3);
    EXPECT_EQ(Current(), "Run"); // 1.4375
    Frames(1);
    EXPECT_EQ(Current(), "Idle"); // reached 1.5

    // Non-looping source with exit time 0.75, then a 0.125 s blend; exit time 1 back to Idle.
    animator->SetFloat("Forward", 0.0f);
    animator->SetInteger("AttackType", 1);
    Frames(1);
    animator->SetInteger("AttackType", 0);
    EXPECT_EQ(Current(), "Attack1");
    Frames(5); // 0.625 of 0.5 s
    EXPECT_FALSE(animator->IsInTransition(0));
    Frames(1); // 0.75
    EXPECT_TRUE(animator->IsInTransition(0));
    Frames(2);
    EXPECT_EQ(Current(), "Attack2");
    Frames(5);
    EXPECT_EQ(Current(), "Attack2"); // 0.875: the blend time counted toward its clip
    Frames(1);
    EXPECT_EQ(Current(), "Idle");

    // A trigger is used up by the transition it fires; the any-state transition does not re-fire.
    animator->SetTrigger("Shot");
    Frames(1);
    EXPECT_EQ(Current(), "Fire");
    EXPECT_FALSE(animator->GetBool("Shot"));
    Frames(4);
    EXPECT_EQ(Current(), "Idle");
    animator->SetTrigger("Shot");
    animator->ResetTrigger("Shot");
    Frames(1);
    EXPECT_EQ(Current(), "Idle");
}

TEST_F(AnimatorTest, HookOrderInABlendIsEnterTargetThenExitSourceSoTheExitDecidesAFlag) {
    auto* holder = object->AddComponent<FlagHolder>();
    Frames(1);
    animator->SetInteger("AttackType", 1);
    Frames(1);
    animator->SetInteger("AttackType", 0);
    EXPECT_TRUE(holder->flag);
    Frames(6); // blend to Attack2 starts
    EXPECT_EQ(g_trace, (std::vector<std::string>{"enter Attack1", "enter Attack2"}));
    EXPECT_TRUE(holder->flag);
    Frames(2); // blend completes
    EXPECT_EQ(g_trace, (std::vector<std::string>{"enter Attack1", "enter Attack2", "exit Attack1"}));
    EXPECT_EQ(Current(), "Attack2");
    EXPECT_FALSE(holder->flag); // the source's exit came last, though Attack2 still plays

    // Play: exit of the current state, then enter of the played one; playing it again from 0 re-enters.
    g_trace.clear();
    animator->Play("Base Layer.Attack1", 0, 0.0f);
    EXPECT_EQ(Current(), "Attack2"); // applied at the next step
    Frames(1);
    animator->Play("Attack1", 0, 0.0f);
    Frames(1);
    animator->Play("Attack1"); // already playing: kept
    Frames(1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"exit Attack2", "enter Attack1", "exit Attack1", "enter Attack1"}));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    EXPECT_TRUE(holder->flag);

    // Play during a blend leaves both states.
    Frames(4); // Attack1 at 0.75: blend to Attack2 starts
    ASSERT_TRUE(animator->IsInTransition(0));
    g_trace.clear();
    animator->Play("Idle", 0);
    Frames(1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"exit Attack1", "exit Attack2"}));
    EXPECT_EQ(Current(), "Idle");
    EXPECT_FALSE(animator->IsInTransition(0));
}

TEST_F(AnimatorTest, EventsReachTheNamedOperationOnEveryEnabledComponentWithTheirClipWeight) {
    auto* listener = object->AddComponent<EventListener>();
    auto* feet = object->AddComponent<FootOnly>();
    auto* disabled = object->AddComponent<EventListener>();
    disabled->SetEnabled(false);

    animator->SetFloat("Forward", 1.0f);
    Frames(1); // Walk at 0
    animator->SetBool("Running", true);
    Frames(1); // blend Walk -> Run starts; Run at 0
    Frames(6);
    EXPECT_TRUE(listener->steps.empty());
    Frames(1); // Walk reaches 0.5 with 0.4375 s of the 1 s blend gone
    ASSERT_EQ(listener->steps.size(), 1u);
    EXPECT_EQ(listener->steps[0].foot, 0);
    EXPECT_FLOAT_EQ(listener->steps[0].weight, 0.5625f);
    EXPECT_EQ(listener->steps[0].function, "Footstep");
    Frames(1); // Run reaches 0.5 at half the blend
    ASSERT_EQ(listener->steps.size(), 2u);
    EXPECT_EQ(listener->steps[1].foot, 1);
    EXPECT_FLOAT_EQ(listener->steps[1].weight, 0.5f);
    EXPECT_EQ(feet->feet, (std::vector<int>{0, 1}));
    EXPECT_TRUE(disabled->steps.empty());

    // After the blend, Run's event comes once per loop at full weight.
    Frames(24); // the blend ends at Run 1.0; Run's next event at 1.5
    ASSERT_EQ(listener->steps.size(), 3u);
    EXPECT_EQ(listener->steps[2].foot, 1);
    EXPECT_FLOAT_EQ(listener->steps[2].weight, 1.0f);

    // An event nobody receives is reported once.
    LogCapture log;
    listener->SetEnabled(false);
    feet->SetEnabled(false);
    Frames(32);
    EXPECT_EQ(log.Count("Animation event 'Footstep' on 'Monster' has no receiver"), 1);
}

TEST_F(AnimatorTest, UnknownNamesAndWrongTypesLogOnceAndDoNothing) {
    LogCapture log;
    animator->SetFloat("Nope", 1.0f);
    animator->SetFloat("Nope", 2.0f);
    EXPECT_EQ(animator->GetFloat("Nope"), 0.0f);
    animator->SetInteger("Forward", 3);
    EXPECT_EQ(animator->GetFloat("Forward"), 0.0f);
    animator->Play("Swim");
    Frames(1);
    EXPECT_EQ(log.Count("Animator on 'Monster': parameter 'Nope' does not exist"), 1);
    EXPECT_TRUE(log.Contains("Animator on 'Monster': parameter 'Forward' is float, not int"));
    EXPECT_TRUE(log.Contains("Animator on 'Monster': state 'Swim' not found in controller 'test_monster'"));
    EXPECT_EQ(Current(), "Idle");
}

TEST_F(AnimatorTest, SpeedScalesTimeAndReEnablingStartsOverFromTheDefaults) {
    animator->speed = 0.5f;
    animator->SetFloat("Forward", 0.6f);
    Frames(1); // Walk
    Frames(4);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.125f);

    object->SetActive(false);
    Frames(2);
    object->SetActive(true);
    EXPECT_EQ(Current(), "Idle");
    EXPECT_EQ(animator->GetFloat("Forward"), 0.0f);

    animator->keepAnimatorStateOnDisable = true;
    animator->SetFloat("Forward", 0.6f);
    Frames(1);
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(Current(), "Walk");
}

// A runaway speed (or a clip only a few microseconds long in a file) must neither overflow the loop
// count nor fire without bound: each step fires a looping clip's events at most about a hundred times.
TEST_F(AnimatorTest, AHugeSpeedFiresABoundedNumberOfLoopEventsAndKeepsTimeFinite) {
    auto* listener = object->AddComponent<EventListener>();
    animator->SetFloat("Forward", 1.0f);
    Frames(1); // Walk at 0
    animator->speed = 1e30f;
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        const size_t before = listener->steps.size();
        Frames(1);
        const size_t fired = listener->steps.size() - before;
        EXPECT_GE(fired, 1u);
        EXPECT_LE(fired, 101u);
        EXPECT_TRUE(std::isfinite(animator->GetCurrentAnimatorStateInfo(0).normalizedTime));
    }
}

// Property curves: keys with their eases sampled at the state's time (a loop within its loop, a clip
// that ends holding its last key), child objects by path, the active flag stepping, and what a state
// animated put back as it was when another state that does not animate it plays.
TEST(AnimatorCurves, PropertiesFollowTheirKeysAndGoBackWhenTheStateIsLeft) {
    World world;
    world.AddSystem<AnimatorSystem>();
    ASSERT_TRUE(AnimatorControllers::AddFromText("test_fade", R"({"layers": [{"name": "L", "states": [
        {"name": "Still"},
        {"name": "Fade", "length": 1, "curves": [
            {"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0, "ease": "easeIn"}]},
            {"path": "Badge", "property": "scale", "keys": [{"time": 0, "value": [1, 1]}, {"time": 1, "value": [3, 2]}]},
            {"path": "Badge/Mark", "property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.75, "value": true}]}]},
        {"name": "Pulse", "length": 1, "loop": true, "curves": [
            {"property": "color", "keys": [{"time": 0, "value": [1, 0, 0]}, {"time": 1, "value": [0, 0, 1, 0.5]}]},
            {"path": "Badge", "property": "anchoredPosition", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [100, -50]}]}]}
    ]}]})"));
    GameObject* label = world.CreateGameObject("Label");
    auto* image = label->AddComponent<Image>();
    image->color = {1, 1, 1, 0.8f};
    GameObject* badge = world.CreateGameObject("Badge", label);
    badge->AddComponent<RectTransform>()->SetAnchoredPosition({7, 9});
    GameObject* mark = world.CreateGameObject("Mark", badge);
    auto* anim = label->AddComponent<Animator>();
    anim->controller = "test_fade";
    world.Tick(kFrame); // bound in "Still": nothing moves
    EXPECT_FLOAT_EQ(image->color.a, 0.8f);

    anim->Play("Fade", -1, 0.0f);
    world.Tick(kFrame * 4); // 0.25 s: half way down an ease-in from 1 to 0
    EXPECT_FLOAT_EQ(image->color.a, 0.75f);
    EXPECT_FLOAT_EQ(badge->transform().localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(badge->transform().localScale().y, 1.25f);
    EXPECT_FALSE(mark->activeSelf()) << "before its key the active flag holds the earlier value";
    world.Tick(kFrame * 8); // 0.75 s
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    EXPECT_TRUE(mark->activeSelf());
    world.Tick(kFrame * 16); // past the end: the last keys hold
    EXPECT_FLOAT_EQ(badge->transform().localScale().x, 3.0f);

    anim->Play("Pulse", -1, 0.0f);
    world.Tick(kFrame * 20); // 1.25 s of a looping 1 s state: a quarter into its second loop
    EXPECT_EQ(image->color, (Color{0.75f, 0.0f, 0.25f, 0.875f}));
    EXPECT_EQ(badge->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(25.0f, -12.5f));
    EXPECT_FLOAT_EQ(badge->transform().localScale().x, 1.0f) << "the scale Fade animated is back as it was";
    EXPECT_TRUE(mark->activeSelf()) << "and so is the mark, which was on when the animator bound";

    anim->Play("Still");
    world.Tick(kFrame);
    EXPECT_EQ(image->color, (Color{1, 1, 1, 0.8f}));
    EXPECT_EQ(badge->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(7.0f, 9.0f));
    image->color = Colors::green; // no state animates it now: the game's own value stays
    world.Tick(kFrame * 4);
    EXPECT_EQ(image->color, Colors::green);
}

// A canvas group takes the alpha curve when the object has one; an animator whose curve names an
// object that is not there logs once and animates the rest.
TEST(AnimatorCurves, AlphaGoesToTheCanvasGroupAndAMissingTargetIsLoggedOnce) {
    World world;
    world.AddSystem<AnimatorSystem>();
    ASSERT_TRUE(AnimatorControllers::AddFromText("test_group", R"({"layers": [{"name": "L", "states": [
        {"name": "Hide", "length": 0.5, "curves": [
            {"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0}]},
            {"path": "Gone", "property": "scale", "keys": [{"time": 0, "value": [2, 2]}]}]}]}]})"));
    GameObject* panel = world.CreateGameObject("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* image = panel->AddComponent<Image>();
    auto* anim = panel->AddComponent<Animator>();
    anim->controller = "test_group";
    LogCapture log;
    world.Tick(kFrame * 4);
    world.Tick(kFrame * 4);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    const std::vector<LogLine> lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const LogLine& l) { return l.text.find("animates 'Gone', which is not below it") != std::string::npos; }),
              1);
}
