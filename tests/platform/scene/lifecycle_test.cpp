/*
 * Checks which callbacks the world runs on components, and in what order, as objects are created,
 * shown, hidden, moved and destroyed. The test components append lines such as "p.OnDisable" to
 * one shared trace, and a test compares what Take returns with the expected list. A typical test
 * builds objects, runs a frame, drops the set-up lines with Take, makes its change and compares.
 * Destroy only records a request, and the removal comes with a later frame, so tests that destroy
 * something must tick the world before they look for the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/time/sequence.h"

using namespace engine;

namespace {
// A single list for all objects, so lines from different components stand in the real order of the
// calls. It outlives a test, which is why the fixture clears it in SetUp.
std::vector<std::string> g_trace;

class Tracer : public Behaviour {
public:
    explicit Tracer(std::string name) : id(std::move(name)) {}
    std::string id;
    bool hideSelfInUpdate = false;
    bool destroySelfInUpdate = false;
    void Awake() override { g_trace.push_back(id + ".Awake"); }
    void OnEnable() override { g_trace.push_back(id + ".OnEnable"); }
    void OnDisable() override { g_trace.push_back(id + ".OnDisable"); }
    void Start() override { g_trace.push_back(id + ".Start"); }
    // Both flags are reset before they are acted on, so each works for one frame only. The line
    // pushed after the call shows when the effect came: hiding runs OnDisable inside SetActive, so
    // "UpdateContinues" follows it, while Destroy leaves the object alive and "StillHere" comes
    // before OnDisable.
    void Update() override {
        g_trace.push_back(id + ".Update");
        if (hideSelfInUpdate) {
            hideSelfInUpdate = false;
            gameObject()->SetActive(false);
            g_trace.push_back(id + ".UpdateContinues");
        }
        if (destroySelfInUpdate) {
            destroySelfInUpdate = false;
            Destroy(gameObject());
            g_trace.push_back(id + ".StillHere");
        }
    }
    void OnDestroy() override { g_trace.push_back(id + ".OnDestroy"); }
};

// Overrides no callback and so adds nothing to the trace; it serves where a test needs a component
// but not its lines.
class Silent : public Component {};

Tracer* AddTracer(GameObject* o, std::string id) {
    return o->AddComponent<Tracer>(std::move(id));
}

// The swap leaves the global list empty, so each call returns just the lines since the last one.
// Calling it and ignoring the result drops the set-up lines.
std::vector<std::string> Take() {
    std::vector<std::string> t;
    t.swap(g_trace);
    return t;
}

struct LifecycleTest : ::testing::Test {
    World world;
    void SetUp() override { g_trace.clear(); }
    // The step matters to the test of delayed removal, which counts frames of 0.02 s against a
    // delay in seconds.
    void Frame() { world.Tick(0.02); }
};
} // namespace

TEST_F(LifecycleTest, BatchRunsAllCreationsThenEnablesThenStartsBeforeUpdates) {
    GameObject* a;
    {
        // The inner scope ends the batch: the callbacks it held back run when `batch` is
        // destroyed, so the trace is empty before the closing brace and full after it.
        CreationBatch batch(world);
        a = world.CreateGameObject("a");
        GameObject* b = world.CreateGameObject("b", a);
        // Inside a batch nothing runs yet.
        AddTracer(a, "a");
        AddTracer(b, "b");
        EXPECT_TRUE(Take().empty());
    }
    // Grouped by callback, not by object: b is awake before a is enabled. Start is absent because
    // it waits for the first frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
}

// One change to a started parent and child. `expected` holds the lines left when `act` returns, so
// an `act` that calls Take itself hides its own preparation from the comparison.
struct ActivationCase {
    const char* name;
    std::function<void(World&, GameObject* parent, GameObject* child)> act;
    std::vector<std::string> expected;
};

TEST_F(LifecycleTest, ActivationScenariosMatchTrace) {
    const std::vector<ActivationCase> cases = {
        {"hide parent disables both", [](World&, GameObject* p, GameObject*) { p->SetActive(false); },
         {"p.OnDisable", "c.OnDisable"}},
        {"hiding an already hidden child switches nothing",
         [](World&, GameObject* p, GameObject* c) { c->SetActive(false); Take(); p->SetActive(false); p->SetActive(true); },
         {"p.OnDisable", "p.OnEnable"}},
        {"re-show re-runs enable", [](World&, GameObject* p, GameObject*) { p->SetActive(false); p->SetActive(true); },
         {"p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable"}},
        {"same state is a no-op", [](World&, GameObject* p, GameObject*) { p->SetActive(true); }, {}},
        {"reparent under hidden object disables",
         [](World& w, GameObject*, GameObject* c) {
             // The new parent has no Tracer, so hiding it writes nothing. The one expected line
             // comes from c, which is still active itself but now has a hidden parent.
             GameObject* hidden = w.CreateGameObject("hidden");
             hidden->SetActive(false);
             c->transform().SetParent(&hidden->transform());
         },
         {"c.OnDisable"}},
        {"disable component only", [](World&, GameObject*, GameObject* c) { c->GetComponent<Tracer>()->SetEnabled(false); },
         {"c.OnDisable"}},
        {"destroy parent: disables, then destroys, at flush",
         [](World& w, GameObject* p, GameObject*) { Destroy(p); g_trace.push_back("marked"); w.Tick(0.02); },
         {"marked", "p.Update", "c.Update", "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}},
    };
    for (const ActivationCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameObject* p = world.CreateGameObject("p");
        GameObject* c = world.CreateGameObject("c", p);
        AddTracer(p, "p");
        AddTracer(c, "c");
        // Runs Start and a first Update now, so that neither turns up in the lines of the case.
        Frame();
        Take();
        tc.act(world, p, c);
        EXPECT_EQ(Take(), tc.expected);
        // The cases share one world. Clearing the scene removes this case's objects, and the Take
        // after it drops whatever their removal wrote, so the next case starts with an empty
        // trace.
        world.ClearActiveScene("Untitled", -1);
        Take();
    }
}

TEST_F(LifecycleTest, HiddenBeforeFirstFrameStartsWhenShownAndHidingInsideUpdateFinishesIt) {
    GameObject* o = world.CreateGameObject("o");
    Tracer* t = AddTracer(o, "o");
    // Awake and OnEnable have already run here, but Start has not. The hidden frame must not run
    // it; once shown, the object gets OnEnable again, then its first Start, and no second Awake.
    o->SetActive(false);
    Frame();
    Take();
    o->SetActive(true);
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"o.OnEnable", "o.Start", "o.Update"}));
    t->hideSelfInUpdate = true;
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"o.Update", "o.OnDisable", "o.UpdateContinues"}));
}

TEST_F(LifecycleTest, AwakeWaitsUntilTheObjectIsFirstShown) {
    GameObject* o = world.CreateGameObject("o");
    o->SetActive(false);
    AddTracer(o, "o");
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"o.Awake", "o.OnEnable"}));
}

TEST_F(LifecycleTest, RefsReadEmptyAfterDestroySlotReuseAndGenerationWrap) {
    GameObject* o = world.CreateGameObject("o");
    Ref<GameObject> ref(o);
    Ref<Silent> comp(o->AddComponent<Silent>());
    Destroy(o);
    EXPECT_TRUE(ref); // removal waits for the flush
    Frame();
    EXPECT_FALSE(ref);
    // Only the object was destroyed, yet the handle to its component must read empty as well.
    EXPECT_FALSE(comp);
    GameObject* reuse = world.CreateGameObject("reuse"); // likely takes the freed slot
    // A handle holds a slot index and a generation. If the new object did take the old slot, the
    // generation differs, so the old Ref must not resolve to it.
    EXPECT_FALSE(ref);
    EXPECT_EQ(Ref<GameObject>(reuse).get(), reuse);

    // Puts the next object's generation just below the top of the 32-bit range. Were the slot
    // reused after the count wrapped, a new object could in time match a handle kept from long
    // ago, so the test expects the four objects made next to take other indices.
    HandleTable::DebugSetNextGeneration(UINT32_MAX - 1);
    GameObject* last = world.CreateGameObject("last");
    Ref<GameObject> lastRef(last);
    EXPECT_EQ(lastRef.handle().generation, UINT32_MAX - 1);
    Destroy(last);
    Frame();
    EXPECT_FALSE(lastRef);
    for (int i = 0; i < 4; ++i) EXPECT_NE(world.CreateGameObject("x")->handle().index, lastRef.handle().index);
}

TEST_F(LifecycleTest, DelayedDestroyEarliestRequestWinsAndSelfDestroyInUpdateIsSafe) {
    GameObject* a = world.CreateGameObject("a");
    Ref<GameObject> ra(a);
    Destroy(a, 0.1f);
    Destroy(a, 5.0f); // never postpones
    // Four frames make 0.08 s, short of the 0.1 s asked for. Two more make 0.12 s, which passes
    // the limit clearly instead of resting on how 5 × 0.02 rounds.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_TRUE(ra);
    Frame(); Frame();
    EXPECT_FALSE(ra);

    GameObject* b = world.CreateGameObject("b");
    Tracer* t = AddTracer(b, "b");
    Frame();
    Take();
    t->destroySelfInUpdate = true;
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"b.Update", "b.StillHere", "b.OnDisable", "b.OnDestroy"}));
}

TEST_F(LifecycleTest, UnusedPhasesAreDroppedAndTimeScaleZeroStillRunsFrames) {
    GameObject* o = world.CreateGameObject("o");
    o->AddComponent<Silent>();
    AddTracer(o, "o");
    // Set before the first frame, so scaled time never leaves zero while unscaled time advances.
    // Start and both Updates must still run.
    Time::SetTimeScale(0.0f);
    Frame();
    Frame();
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_GT(Time::unscaledTime(), 0.0f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"o.Awake", "o.OnEnable", "o.Start", "o.Update", "o.Update"}));
}

namespace {
// A component whose callbacks run a test's code, for scenes that change under their own callbacks.
class Hook : public Behaviour {
public:
    std::string id;
    // An empty function is skipped. Each callback writes its line before running the function, so
    // callbacks set off from inside it appear after that line.
    std::function<void(Hook&)> onAwake, onEnable, onDisable, onDestroy;
    void Awake() override { g_trace.push_back(id + ".Awake"); if (onAwake) onAwake(*this); }
    void OnEnable() override { g_trace.push_back(id + ".OnEnable"); if (onEnable) onEnable(*this); }
    void OnDisable() override { g_trace.push_back(id + ".OnDisable"); if (onDisable) onDisable(*this); }
    void Update() override {}
    void OnDestroy() override { g_trace.push_back(id + ".OnDestroy"); if (onDestroy) onDestroy(*this); }
};

// `expected` covers arming and the one frame after it. `check` may be empty; it runs before the
// scene is cleared, while `outside` can still be inspected.
struct TeardownCase {
    const char* name;
    // Arms the hook on p (parent of c; `outside` is a live root) and destroys something.
    std::function<void(World&, Hook& p, GameObject* c, GameObject* outside)> arm;
    std::vector<std::string> expected;
    std::function<void(World&, GameObject* outside)> check;
};
} // namespace

TEST_F(LifecycleTest, CallbacksThatChangeTheSceneWhileItIsBeingRemovedLeaveNothingBroken) {
    const std::vector<TeardownCase> cases = {
        {"re-showing the dying object in its OnDisable does not enable it again",
         [](World&, Hook& p, GameObject*, GameObject*) {
             // A world that obeyed the second call would add "p.OnEnable" and perhaps another
             // "p.OnDisable" to the trace; the expected list has neither.
             p.onDisable = [](Hook& h) { h.gameObject()->SetActive(false); h.gameObject()->SetActive(true); };
             Destroy(p.gameObject());
         },
         {"p.OnDisable", "p.OnDestroy"}, {}},
        {"re-enabling a component from its own OnDisable while it is removed",
         [](World&, Hook& p, GameObject*, GameObject*) {
             // Here only the component is removed and its object lives on, so the object's own
             // state cannot be what blocks the re-enabling.
             p.onDisable = [](Hook& h) { h.SetEnabled(false); h.SetEnabled(true); };
             Destroy(&p);
         },
         {"p.OnDisable", "p.OnDestroy"}, {}},
        {"a component added to the dying object in OnDestroy never wakes",
         [](World&, Hook& p, GameObject*, GameObject*) {
             // The id is assigned after AddComponent returns. An Awake run during the add would
             // still leave a line, only without "late" in it, and the comparison would fail.
             p.onDestroy = [](Hook& h) { h.gameObject()->AddComponent<Hook>()->id = "late"; };
             Destroy(p.gameObject());
         },
         {"p.OnDisable", "p.OnDestroy"}, {}},
        {"a dying child moved out of the subtree in OnDisable is still removed",
         [](World&, Hook& p, GameObject* c, GameObject* outside) {
             // The child leaves the subtree after its removal has been decided. The check counts
             // the children of `outside` to show that c did not survive there.
             p.onDisable = [c, outside](Hook&) { c->transform().SetParent(&outside->transform()); };
             Destroy(p.gameObject());
         },
         {"p.OnDisable", "p.OnDestroy"},
         [](World&, GameObject* outside) { EXPECT_EQ(outside->transform().childCount(), 0); }},
        {"a live object put under the dying parent in OnDestroy stays out of it",
         [](World&, Hook& p, GameObject*, GameObject* outside) {
             // The reverse of the case before: `outside` was never asked to go, so it must end as
             // a root that can still be found by name.
             p.onDestroy = [outside](Hook& h) { outside->transform().SetParent(&h.transform()); };
             Destroy(p.gameObject());
         },
         {"p.OnDisable", "p.OnDestroy"},
         [](World& w, GameObject* outside) {
             EXPECT_EQ(outside->transform().parent(), nullptr);
             EXPECT_EQ(w.FindByName("outside"), outside);
         }},
        {"an object created under the dying parent in OnDestroy goes with it",
         [](World& w, Hook& p, GameObject*, GameObject*) {
             p.onDestroy = [&w](Hook& h) { w.CreateGameObject("late", h.gameObject())->AddComponent<Silent>(); };
             Destroy(p.gameObject());
         },
         {"p.OnDisable", "p.OnDestroy"},
         [](World& w, GameObject*) { EXPECT_EQ(w.FindByName("late"), nullptr); }},
        {"parent and child destroyed in one flush",
         [](World&, Hook& p, GameObject* c, GameObject*) {
             // The requests overlap, since removing p also takes c. p must still get one OnDisable
             // and one OnDestroy, and `outside` must be the only object left.
             Destroy(c);
             Destroy(p.gameObject());
             Destroy(c->GetComponent<Hook>());
         },
         {"p.OnDisable", "p.OnDestroy"},
         [](World& w, GameObject* outside) { EXPECT_EQ(w.allObjects(), std::vector<GameObject*>{outside}); }},
    };
    for (const TeardownCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameObject* outside = world.CreateGameObject("outside");
        GameObject* p = world.CreateGameObject("p");
        GameObject* c = world.CreateGameObject("c", p);
        Hook* hook = p->AddComponent<Hook>();
        hook->id = "p";
        c->AddComponent<Silent>();
        Frame();
        Take();
        tc.arm(world, *hook, c, outside);
        Frame();
        EXPECT_EQ(Take(), tc.expected);
        if (tc.check) tc.check(world, outside);
        Frame(); // nothing left behind runs on freed memory
        world.ClearActiveScene("Untitled", -1);
        EXPECT_TRUE(world.allObjects().empty());
        Take();
    }
}

TEST_F(LifecycleTest, ObjectsMadeByCallbacksDuringASceneClearAreClearedToo) {
    GameObject* o = world.CreateGameObject("o");
    Hook* hook = o->AddComponent<Hook>();
    hook->id = "o";
    // The new object appears while the scene is being emptied, so a single pass over the objects
    // present at the start would miss it.
    hook->onDestroy = [this](Hook&) { world.CreateGameObject("made in OnDestroy"); };
    world.ClearActiveScene("Next", -1);
    EXPECT_TRUE(world.allObjects().empty());
    EXPECT_TRUE(world.activeScene().rootObjects().empty());
}

TEST_F(LifecycleTest, RemovalsDueInOneFlushRunInTheOrderTheyWereAskedFor) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 12; ++i) objects.push_back(world.CreateGameObject("o" + std::to_string(i)));
    for (int i = 0; i < 12; ++i) AddTracer(objects[static_cast<size_t>(i)], std::to_string(i));
    Frame();
    Take();
    // An order unlike that of creation, so that a flush walking the object list would give 0, 2,
    // 5, 7, 11 and fail.
    for (int i : {7, 2, 11, 0, 5}) Destroy(objects[static_cast<size_t>(i)]);
    Destroy(objects[2], 3.0f); // a later, longer request changes neither the time nor the place
    Frame();
    // The same frame also writes Update and OnDisable lines, so only the OnDestroy lines are kept
    // for the comparison.
    std::vector<std::string> destroyed;
    for (const std::string& line : Take())
        if (line.ends_with(".OnDestroy")) destroyed.push_back(line);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"7.OnDestroy", "2.OnDestroy", "11.OnDestroy", "0.OnDestroy", "5.OnDestroy"}));

    // What is left keeps its order, in the object list and in the frame's updates, and a new object
    // comes after it.
    GameObject* late = world.CreateGameObject("late");
    AddTracer(late, "late");
    std::vector<GameObject*> left;
    // The twelve objects less 7, 2, 11, 0 and 5. Filling each gap with the last object would break
    // this order: once 7 is gone, removing 2 would put 10 ahead of 3.
    for (int i : {1, 3, 4, 6, 8, 9, 10}) left.push_back(objects[static_cast<size_t>(i)]);
    left.push_back(late);
    EXPECT_EQ(world.allObjects(), left);
    Frame();
    std::vector<std::string> updates;
    for (const std::string& line : Take())
        if (line.ends_with(".Update")) updates.push_back(line);
    EXPECT_EQ(updates, (std::vector<std::string>{"1.Update", "3.Update", "4.Update", "6.Update", "8.Update", "9.Update",
                                                 "10.Update", "late.Update"}));
}
