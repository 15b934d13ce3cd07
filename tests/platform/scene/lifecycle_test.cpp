#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/time/sequence.h"

using namespace engine;

namespace {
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

class Silent : public Component {};

Tracer* AddTracer(GameObject* o, std::string id) {
    return o->AddComponent<Tracer>(std::move(id));
}

std::vector<std::string> Take() {
    std::vector<std::string> t;
    t.swap(g_trace);
    return t;
}

struct LifecycleTest : ::testing::Test {
    World world;
    void SetUp() override { g_trace.clear(); }
    void Frame() { world.Tick(0.02); }
};
} // namespace

TEST_F(LifecycleTest, BatchRunsAllCreationsThenEnablesThenStartsBeforeUpdates) {
    GameObject* a;
    {
        CreationBatch batch(world);
        a = world.CreateGameObject("a");
        GameObject* b = world.CreateGameObject("b", a);
        // Inside a batch nothing runs yet.
        AddTracer(a, "a");
        AddTracer(b, "b");
        EXPECT_TRUE(Take().empty());
    }
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
}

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
        Frame();
        Take();
        tc.act(world, p, c);
        EXPECT_EQ(Take(), tc.expected);
        world.ClearActiveScene("Untitled", -1);
        Take();
    }
}

TEST_F(LifecycleTest, HiddenBeforeFirstFrameStartsWhenShownAndHidingInsideUpdateFinishesIt) {
    GameObject* o = world.CreateGameObject("o");
    Tracer* t = AddTracer(o, "o");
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
    EXPECT_FALSE(comp);
    GameObject* reuse = world.CreateGameObject("reuse"); // likely takes the freed slot
    EXPECT_FALSE(ref);
    EXPECT_EQ(Ref<GameObject>(reuse).get(), reuse);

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
    Time::SetTimeScale(0.0f);
    Frame();
    Frame();
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_GT(Time::unscaledTime(), 0.0f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"o.Awake", "o.OnEnable", "o.Start", "o.Update", "o.Update"}));
}
