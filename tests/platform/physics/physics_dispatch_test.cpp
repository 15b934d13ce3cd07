// Contact and trigger reports: which pairs report, in which order, and delivery that survives handlers
// changing the scene.
#include <gtest/gtest.h>

#include "physics_test_util.h"

using namespace engine;
using namespace physics_test;

namespace {

// One pair of objects: built, moved towards each other for 30 steps, pulled apart, stepped 10 more.
struct PairCase {
    const char* name;
    // Both objects arrive at the origin without components. The recorders are added after this has
    // run.
    std::function<void(PhysicsFixture&, GameObject* a, GameObject* b)> build;
    // Null when gravity or a starting velocity does the moving, or when nothing is to move.
    std::function<void(GameObject* a, GameObject* b)> approach; // every step of the first phase
    std::string expectA, expectB; // reports about the other one, folded
};

// gtest finds this by its name and prints the case's name in a failure instead of the raw bytes of
// the struct.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

// World space, so an object's own rotation doesn't bend its path.
void MoveX(GameObject* o, float dx) { o->transform().Translate(glm::vec3(dx, 0, 0), Space::World); }

// Cases with a body or a moving trigger report to both sides. The last two have neither, and
// expect silence even though their shapes overlap.
const PairCase kPairCases[] = {
    {"DynamicBodyLandsOnStaticBox",
     [](PhysicsFixture& f, GameObject* a, GameObject* b) {
         a->transform().SetPosition({0, 1.2f, 0});
         f.Box(a);
         f.Body(a, RigidbodyType::Dynamic, true);
         f.Box(b);
     },
     nullptr, "Enter b, Stay b, Exit b", "Enter a, Stay a, Exit a"},
    {"DynamicBodyLandsOnDynamicBody",
     [](PhysicsFixture& f, GameObject* a, GameObject* b) {
         // The ground carries b, so that a lands on a body that is itself dynamic. Contacts with
         // the ground don't disturb the result, as the reports are filtered by the other object's
         // name.
         GameObject* ground = f.Object("ground", {0, -0.5f, 0});
         f.Box(ground, {10, 1, 10});
         b->transform().SetPosition({0, 0.5f, 0});
         f.Box(b);
         f.Body(b, RigidbodyType::Dynamic, true);
         a->transform().SetPosition({0, 1.7f, 0});
         f.Box(a);
         f.Body(a, RigidbodyType::Dynamic, true);
     },
     nullptr, "Enter b, Stay b, Exit b", "Enter a, Stay a, Exit a"},
    {"KinematicBodyPassesThroughStaticBox",
     [](PhysicsFixture& f, GameObject* a, GameObject* b) {
         a->transform().SetPosition({-1.6f, 0, 0});
         f.Box(a);
         f.Body(a, RigidbodyType::Kinematic);
         f.Box(b);
     },
     [](GameObject* a, GameObject*) { MoveX(a, 0.05f); }, "Enter b, Stay b, Exit b", "Enter a, Stay a, Exit a"},
    {"TransformDrivenBodyPushesIntoStaticBox",
     [](PhysicsFixture& f, GameObject* a, GameObject* b) {
         a->transform().SetPosition({-1.6f, 0, 0});
         f.Box(a);
         f.Body(a, RigidbodyType::TransformDriven)->SetFreezeRotation(true);
         f.Box(b);
     },
     [](GameObject* a, GameObject*) { MoveX(a, 0.05f); }, "Enter b, Stay b, Exit b", "Enter a, Stay a, Exit a"},
    {"DynamicBodyCrossesStaticTrigger",
     [](PhysicsFixture& f, GameObject* a, GameObject* b) {
         a->transform().SetPosition({-1.2f, 0, 0});
         f.Sphere(a);
         // At 1 unit a second a covers 0.6 in the 30 steps, from -1.2 to -0.6. It is still at the
         // near side of b when the test lifts it away, and that lift causes the exit.
         f.Body(a)->SetVelocity({1, 0, 0});
         f.Box(b, glm::vec3(1.0f), true);
     },
     nullptr, "TriggerEnter b, TriggerExit b", "TriggerEnter a, TriggerExit a"},
    {"MovingTriggerReachesSleepingBody",
     [](PhysicsFixture& f, GameObject* a, GameObject* b) {
         a->transform().SetPosition({-1.6f, 0, 0});
         f.Box(a, glm::vec3(1.0f), true);
         f.Sphere(b);
         // The sleeping body doesn't move and the trigger has no body of its own, so the trigger's
         // movement alone must bring the pair to notice.
         f.Body(b)->Sleep();
     },
     [](GameObject* a, GameObject*) { MoveX(a, 0.05f); }, "TriggerEnter b, TriggerExit b", "TriggerEnter a, TriggerExit a"},
    {"MovingTriggerReachesStaticBox",
     [](PhysicsFixture& f, GameObject* a, GameObject* b) {
         a->transform().SetPosition({-1.6f, 0, 0});
         f.Sphere(a, 0.5f, true);
         f.Box(b);
     },
     [](GameObject* a, GameObject*) { MoveX(a, 0.05f); }, "TriggerEnter b, TriggerExit b", "TriggerEnter a, TriggerExit a"},
    {"GrowingTriggerReachesStaticBox",
     [](PhysicsFixture& f, GameObject* a, GameObject* b) {
         f.Sphere(a, 0.5f, true);
         b->transform().SetPosition({2.0f, 0, 0});
         f.Box(b);
     },
     [](GameObject* a, GameObject*) { a->transform().SetLocalScale(a->transform().localScale() * 1.05f); },
     "TriggerEnter b, TriggerExit b", "TriggerEnter a, TriggerExit a"},
    {"StaticColliderMovedIntoStaticColliderReportsNothing",
     [](PhysicsFixture& f, GameObject* a, GameObject* b) {
         a->transform().SetPosition({-1.6f, 0, 0});
         f.Box(a);
         f.Box(b);
     },
     [](GameObject* a, GameObject*) { MoveX(a, 0.05f); }, "", ""},
    {"StaticTriggerOverStaticColliderReportsNothing",
     [](PhysicsFixture& f, GameObject* a, GameObject* b) {
         f.Box(a, glm::vec3(2.0f), true);
         f.Box(b);
     },
     nullptr, "", ""},
};

// PhysicsFixture is already a gtest fixture, so just the parameter part is added.
struct PairContactTest : PhysicsFixture, ::testing::WithParamInterface<PairCase> {};

TEST_P(PairContactTest, ReportsEnterStayExitOncePerPair) {
    const PairCase& c = GetParam();
    GameObject* a = Object("a", glm::vec3(0.0f));
    GameObject* b = Object("b", glm::vec3(0.0f));
    c.build(*this, a, b);
    Recorder* ra = Record(a);
    Recorder* rb = Record(b);
    for (int i = 0; i < 30; ++i) {
        if (c.approach) c.approach(a, b);
        Step();
    }
    // Far out of reach of b, so any open contact or overlap must end within the next steps.
    a->transform().SetPosition({0, 50, 0});
    Step(10);
    // A run of equal reports shows as one entry in the folded text. That keeps the expectation
    // free of step counts but could hide a doubled enter or exit, hence the counts below.
    EXPECT_EQ(ra->FoldedWith("b"), c.expectA);
    EXPECT_EQ(rb->FoldedWith("a"), c.expectB);
    // Each side hears of each enter and exit exactly once.
    EXPECT_EQ(ra->Count("Enter b") + ra->Count("TriggerEnter b"), c.expectA.empty() ? 0 : 1);
    EXPECT_EQ(rb->Count("Exit a") + rb->Count("TriggerExit a"), c.expectB.empty() ? 0 : 1);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Pairs, PairContactTest, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A component that walks its object along world x every physics step, as the monster's movement does.
class Walker : public Behaviour {
public:
    float speed = 2.5f;

protected:
    // A physics step lasts 0.02 s, so the default speed gives 0.05 per step.
    void FixedUpdate() override { transform().Translate(glm::vec3(speed * Time::deltaTime(), 0, 0), Space::World); }
};

using ContactTest = PhysicsFixture;

TEST_F(ContactTest, TransformDrivenBodyIsStoppedByAWallAndKeepsReporting) {
    GameObject* wall = Object("wall", {3, 1, 0});
    Box(wall, {1, 2, 4});
    GameObject* monster = Object("monster", {0, 1, 0});
    auto* capsule = monster->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2.0f);
    Rigidbody* rb = Body(monster, RigidbodyType::TransformDriven);
    rb->SetFreezeRotation(true);
    // The object is turned while the walk stays along world x, so a solver that turned the body or
    // mixed up the axes would be noticed.
    monster->transform().SetRotation(QuatFromEuler({0, 90, 0}));
    const glm::quat heading = monster->transform().rotation();
    auto* walker = monster->AddComponent<Walker>();
    Recorder* rec = Record(monster);

    Step(100); // unhindered it would reach x = 5
    const float x = monster->transform().position().x;
    // The wall's near face is at 3 - 0.5 = 2.5 and the capsule's radius is 0.5, so it should stand
    // at x = 2. The 0.05 allows for one step's walk into the wall before it is pushed back.
    EXPECT_LT(x, 2.5f - 0.5f + 0.05f);
    EXPECT_GT(x, 1.9f);
    EXPECT_NEAR(monster->transform().position().y, 1.0f, 1e-4f);
    EXPECT_EQ(monster->transform().rotation(), heading); // the body never turns it
    EXPECT_EQ(rec->Folded(), "Enter wall, Stay wall");
    // At 0.05 per step the monster needs 40 steps to reach x = 2, which leaves about 60 steps of
    // touching.
    EXPECT_GT(rec->Count("Stay wall"), 50);
    EXPECT_LT(rec->firstNormals.back().x, -0.9f); // pointing from the wall towards the monster
    EXPECT_LT(std::abs(rb->velocity().x), 1e-3f + 3.0f);

    walker->speed = -2.5f;
    // 20 steps back make 1 unit, enough to break the contact.
    Step(20);
    EXPECT_EQ(rec->Folded(), "Enter wall, Stay wall, Exit wall");

    // A transform write by game code is taken at the next step.
    monster->transform().SetPosition({-20, 1, 0});
    // Must be zero before the step, or the walker would add its own movement to the position just
    // written and the exact comparison below would fail.
    walker->speed = 0.0f;
    Step();
    RaycastHit hit;
    // The ray asks the physics side, so it proves that the collider moved along and not just the
    // transform.
    ASSERT_TRUE(Physics::Raycast({-20, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject(), monster);
    EXPECT_EQ(monster->transform().position(), glm::vec3(-20, 1, 0));
}

TEST_F(ContactTest, TriggerOfAStandingBodyFindsStaticCollidersButNotItsOwnBody) {
    // A fire-breathing monster stands still (frozen while it casts) and shows its flame cone.
    GameObject* building = Object("building", {0, 1, 3});
    Box(building, {2, 2, 2});
    Recorder* buildingRec = Record(building);
    GameObject* monster = Object("monster", {0, 1, 0});
    monster->AddComponent<CapsuleCollider>();
    Body(monster, RigidbodyType::TransformDriven)->SetFreezeRotation(true);
    Recorder* monsterRec = Record(monster);
    GameObject* flames = Object("flames", {0, 1, 1.5f}, monster);
    // In z the flames reach from 0 to 3 and the building from 2 to 4, so they overlap. They also
    // cover the monster's own capsule at z = 0, and that pair must stay silent.
    Box(flames, {1, 1, 3}, true);
    Recorder* flamesRec = Record(flames);
    // Hidden before the first step, so the later enter comes from showing the trigger inside the
    // building, with nothing moving.
    flames->SetActive(false);
    Step(5);
    flames->SetActive(true);
    Step(5);
    EXPECT_EQ(flamesRec->Folded(), "TriggerEnter building");
    EXPECT_EQ(monsterRec->Folded(), "TriggerEnter building") << "the body's object hears of its trigger too";
    EXPECT_EQ(buildingRec->Folded(), "TriggerEnter flames");
    flames->SetActive(false);
    Step(2);
    EXPECT_EQ(buildingRec->Folded(), "TriggerEnter flames") << "hidden: no exit report";
}

TEST_F(ContactTest, CollisionReportNamesTheOtherPartyAndItsBody) {
    GameObject* ground = Object("ground", {0, -0.5f, 0});
    Box(ground, {10, 1, 10});
    Recorder* groundRec = Record(ground);
    GameObject* body = Object("body", {0, 1.0f, 0});
    Rigidbody* rb = Body(body, RigidbodyType::Dynamic, true);
    Recorder* bodyRec = Record(body);
    GameObject* part = Object("part", {0, 0.6f, 0}, body);
    BoxCollider* partBox = Box(part);
    Recorder* partRec = Record(part);
    Recorder* disabled = Record(part);
    // It sits on the same object as an enabled recorder, so the one difference between them is the
    // switch.
    disabled->SetEnabled(false);

    struct Probe : Behaviour {
        Collision last;
        int calls = 0;
        void OnCollisionEnter(const Collision& c) override {
            last = c;
            // The copy is kept after the callback has returned; its contacts are emptied, and the
            // checks below use just the parties.
            last.contacts = {};
            ++calls;
        }
    };
    auto* probe = ground->AddComponent<Probe>();
    Step(25);
    EXPECT_EQ(groundRec->Folded(), "Enter part, Stay part");
    EXPECT_EQ(partRec->Folded(), "Enter ground, Stay ground");
    EXPECT_EQ(bodyRec->Folded(), "Enter ground, Stay ground"); // the body's object hears of its child's contact
    EXPECT_TRUE(disabled->events.empty());
    ASSERT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->last.collider, partBox);
    // The part that owns the collider, although the body sits on its parent.
    EXPECT_EQ(probe->last.gameObject, part);
    EXPECT_EQ(probe->last.rigidbody, rb);
    // Unlike gameObject, this leads to the object with the body, so a handler that moves the other
    // party by it moves the whole body and not one part.
    EXPECT_EQ(probe->last.transform(), &body->transform());
    EXPECT_EQ(groundRec->thisColliders.front(), ground->GetComponent<BoxCollider>());
    EXPECT_LT(groundRec->firstNormals.front().y, -0.9f) << "normal points from the part down into the ground";
    EXPECT_GT(partRec->firstNormals.front().y, 0.9f);
}

TEST_F(ContactTest, CompoundBodyReportsTheChildThatTouches) {
    GameObject* block = Object("block", {2, -0.5f, 0});
    Box(block);
    Recorder* blockRec = Record(block);
    GameObject* body = Object("body", {0, 0.6f, 0});
    // Held on one side only, the body would tip over the block; with its rotation frozen it stays
    // level and the right part keeps the contact.
    Body(body, RigidbodyType::Dynamic, true)->SetConstraints(RigidbodyConstraints::FreezeRotation);
    Recorder* bodyRec = Record(body);
    GameObject* left = Object("left", {-2, 0.6f, 0}, body);
    Box(left);
    GameObject* right = Object("right", {2, 0.6f, 0}, body);
    BoxCollider* rightBox = Box(right);
    Step(20);
    EXPECT_EQ(blockRec->Folded(), "Enter right, Stay right");
    ASSERT_FALSE(bodyRec->thisColliders.empty());
    EXPECT_EQ(bodyRec->thisColliders.front(), rightBox);
    // The block's top is at y = 0 and the right part is 1 high at the body's own height, so it
    // rests at 0.5 after falling 0.1.
    EXPECT_NEAR(body->transform().position().y, 0.5f, 0.05f); // resting on the block through its right part
}

TEST_F(ContactTest, LayerMatrixDecidesContactsAndTriggers) {
    struct Case {
        const char* name;
        int fallerLayer, floorLayer;
        bool ignore89;
        bool floorIsTrigger;
        bool expectReport;
    };
    const Case cases[] = {
        {"same layer", 8, 8, true, false, true},
        {"ignored pair", 8, 9, true, false, false},
        {"other pair still collides", 8, 10, true, false, true},
        {"ignored pair with a trigger", 8, 9, true, true, false},
        {"pair allowed again", 8, 9, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own per case, so a layer setting or a leftover object can't reach the
        // next one.
        World w;
        auto& p = w.AddSystem<PhysicsWorld>(w);
        p.IgnoreLayerCollision(8, 9, c.ignore89);
        GameObject* floor = w.CreateGameObject("floor");
        floor->SetLayer(c.floorLayer);
        auto* box = floor->AddComponent<BoxCollider>();
        box->SetSize({4, 1, 4});
        box->SetIsTrigger(c.floorIsTrigger);
        GameObject* faller = w.CreateGameObject("faller");
        faller->SetLayer(c.fallerLayer);
        faller->transform().SetPosition({0, 1.2f, 0});
        faller->AddComponent<SphereCollider>();
        faller->AddComponent<Rigidbody>();
        Recorder* rec = faller->AddComponent<Recorder>();
        // 40 steps are 0.8 s, in which a free fall covers about 3.1: from 1.2 to about -1.9,
        // clearly below the 0 that the check uses.
        for (int i = 0; i < 40; ++i) w.Tick(0.02);
        EXPECT_EQ(!rec->events.empty(), c.expectReport);
        const bool fellThrough = faller->transform().position().y < 0.0f;
        // A trigger doesn't hold the faller up whether it reports or not, so reports and falling
        // through are judged apart.
        EXPECT_EQ(fellThrough, c.floorIsTrigger || !c.expectReport);
    }
}

TEST_F(ContactTest, DisabledColliderReportsNothingAndReEnablingStartsAfresh) {
    GameObject* floor = Object("floor", {0, 0, 0});
    BoxCollider* box = Box(floor, {4, 1, 4});
    Recorder* floorRec = Record(floor);
    GameObject* crate = Object("crate", {0, 1.0f, 0});
    Box(crate);
    Body(crate); // no gravity: it rests where it is put
    Recorder* crateRec = Record(crate);
    // The floor's top is at 0.5 and the crate is 1 high, so they would just touch at y = 1. The
    // 0.005 of overlap makes the contact certain, as no gravity presses the crate down.
    crate->transform().SetPosition({0, 0.995f, 0});
    Step(3);
    EXPECT_EQ(crateRec->Folded(), "Enter floor, Stay floor");

    box->SetEnabled(false);
    Step(5);
    EXPECT_EQ(crateRec->Folded(), "Enter floor, Stay floor") << "no exit for a collider switched off";
    EXPECT_EQ(floorRec->Folded(), "Enter crate, Stay crate");

    box->SetEnabled(true);
    // Puts the small overlap back in case the crate has shifted; without gravity nothing else
    // would bring it into touch.
    crate->transform().SetPosition({0, 0.995f, 0});
    Step(2);
    // The second enter follows with no exit between, so code that pairs enters with exits can't
    // rely on the count when colliders are switched off.
    EXPECT_EQ(crateRec->Folded(), "Enter floor, Stay floor, Enter floor, Stay floor");

    // Off and on again between two steps, touching all along: the old contact ended silently and
    // a new one starts (on either side of the pair).
    for (Collider* c : std::initializer_list<Collider*>{box, crate->GetComponent<BoxCollider>()}) {
        crateRec->events.clear();
        c->SetEnabled(false);
        c->SetEnabled(true);
        // The switch is off and on again before physics steps, so looking at the state at the step
        // alone would miss it and the old contact would seem to go on.
        Step(2);
        EXPECT_EQ(crateRec->Folded(), "Enter floor, Stay floor");
    }

    // Disabled before anything touches it: the crate falls through and nobody hears of it.
    GameObject* shelf = Object("shelf", {10, 0, 0});
    Box(shelf, {4, 1, 4})->SetEnabled(false);
    Recorder* shelfRec = Record(shelf);
    GameObject* faller = Object("faller", {10, 1.2f, 0});
    Sphere(faller);
    Body(faller, RigidbodyType::Dynamic, true);
    // Long enough to fall from 1.2 to about -1.9, past the shelf.
    Step(40);
    EXPECT_TRUE(shelfRec->events.empty());
    EXPECT_LT(faller->transform().position().y, -1.0f);
}

TEST_F(ContactTest, SettledPairsStopReportingStayButDoNotExit) {
    GameObject* floor = Object("floor", {0, -0.5f, 0});
    Box(floor, {10, 1, 10});
    GameObject* crate = Object("crate", {0, 0.6f, 0});
    Box(crate);
    Rigidbody* rb = Body(crate, RigidbodyType::Dynamic, true);
    Recorder* rec = Record(crate);
    Step(200);
    // The rest of the test means nothing while the body is awake, so it stops here if 4 seconds
    // were not enough to settle.
    ASSERT_TRUE(rb->IsSleeping());
    const int stays = rec->Count("Stay");
    Step(20);
    EXPECT_EQ(rec->Count("Stay"), stays);
    EXPECT_EQ(rec->Folded(), "Enter floor, Stay floor");
    // The push wakes the body, and the stays go on for the contact that was there all along.
    rb->AddForce({0, 0, 50});
    Step(2);
    EXPECT_GT(rec->Count("Stay"), stays);
}

// --- Handlers that change the scene ---

struct HandlerTest : PhysicsFixture {
    GameObject *a = nullptr, *b = nullptr;
    Recorder *ra = nullptr, *rb = nullptr;
    // a falls onto b; a is created first, so its side hears each report first.
    void Build() {
        // The gap to b is 1.05 - 0.5 - 0.5 = 0.05, which takes about 0.1 s or 5 steps to fall, so
        // the contact comes well within the 10 steps most of these tests run.
        a = Object("a", {0, 1.05f, 0});
        Box(a);
        Body(a, RigidbodyType::Dynamic, true);
        ra = Record(a);
        b = Object("b", {0, 0, 0});
        Box(b, {4, 1, 4});
        rb = Record(b);
    }
};

TEST_F(HandlerTest, HandlerDestroysItsOwnObject) {
    Build();
    // Runs in the middle of the delivery, before b has had its side of the same report.
    ra->react = [](Recorder& self, const std::string& what) {
        if (what == "Enter b") Destroy(self.gameObject());
    };
    // The raw pointer would dangle after the destruction; the Ref turns false instead and can be
    // asked.
    const Ref<GameObject> aRef(a);
    Step(10);
    EXPECT_FALSE(aRef);
    EXPECT_EQ(rb->Folded(), "Enter a") << "the other side still hears of the contact, and no exit follows";
    // No exit is reported, yet the pair must be forgotten, or it would stay behind with a dead
    // object.
    EXPECT_EQ(physics->stats().touchingPairs, 0);
}

TEST_F(HandlerTest, HandlerDestroysTheOtherObject) {
    Build();
    ra->react = [this](Recorder&, const std::string& what) {
        if (what == "Enter b") Destroy(b);
    };
    const Ref<GameObject> bRef(b);
    // Contact comes after about 0.1 s. The remaining 0.5 s let a fall about 1.2 from its height of
    // 1, which takes it below 0.
    Step(30);
    EXPECT_FALSE(bRef);
    EXPECT_EQ(ra->Folded(), "Enter b");
    EXPECT_LT(a->transform().position().y, 0.0f) << "a falls on once the floor is gone";
}

TEST_F(HandlerTest, HandlerHidesTheOtherObject) {
    Build();
    ra->react = [this](Recorder&, const std::string& what) {
        // The handler of a comes first, so b is already hidden when its own side of the report is
        // due.
        if (what == "Enter b") b->SetActive(false);
    };
    Step(10);
    EXPECT_EQ(ra->Folded(), "Enter b");
    EXPECT_TRUE(rb->events.empty()) << "a hidden object's components hear nothing";
}

TEST_F(HandlerTest, ColliderDisabledByAHandlerStillCompletesTheReportInHand) {
    Build();
    GameObject* c = Object("c", {0, 0, 3});
    Box(c, {4, 1, 2});
    Recorder* rc = Record(c);
    a->transform().SetPosition({0, 1.05f, 1.5f}); // lands on b and c in the same step
    ra->react = [this](Recorder&, const std::string& what) {
        // Just the collider goes off and its object stays active, so b still gets its half of the
        // report, unlike when b itself is hidden.
        if (what == "Enter b") a->GetComponent<BoxCollider>()->SetEnabled(false);
    };
    Step(10);
    EXPECT_EQ(ra->Folded(), "Enter b");
    EXPECT_EQ(rb->Folded(), "Enter a") << "b is told of the contact that a's handler reacted to";
    EXPECT_TRUE(rc->events.empty()) << "a's later report with c is dropped: its collider is off";
}

} // namespace

// Within one step the reports go out as all exits, then all enters, then all stays, whatever order the
// pairs have (a handler that reacts to an exit sees the enters of the same step after it).
TEST_F(ContactTest, OneStepDeliversExitsThenEntersThenStays) {
    GameObject* hub = Object("hub", {0, 0, 0});
    Box(hub);
    Body(hub, RigidbodyType::Kinematic);
    Recorder* rec = Record(hub);
    // Made first, so each pair's own order would put them before the others.
    GameObject* arriving = Object("arriving", {0, 0, 10});
    Box(arriving);
    GameObject* staying = Object("staying", {-0.9f, 0, 0});
    // Overlaps the hub by 0.1, far more than the 0.001 jiggle, so this contact holds throughout.
    Box(staying);
    GameObject* leaving = Object("leaving", {0.9f, 0, 0});
    Box(leaving);
    float jiggle = 0.001f;
    for (int i = 0; i < 3; ++i) {
        MoveX(hub, jiggle = -jiggle); // a moving body keeps reporting its stays
        Step();
    }
    ASSERT_EQ(rec->Count("Enter leaving"), 1);
    ASSERT_GE(rec->Count("Stay staying"), 1);
    // Drops the enters and stays of the setup, so the list below holds the reports of a single
    // step.
    rec->events.clear();
    leaving->transform().SetPosition({0, 0, -10});
    arriving->transform().SetPosition({0, 0.9f, 0});
    // The hub has to move in this step too, or the stay might be missing from the list.
    MoveX(hub, jiggle = -jiggle);
    Step();
    // Compares the raw list and not the folded one, so a doubled report would fail as well as a
    // wrong order.
    EXPECT_EQ(rec->events, (std::vector<std::string>{"Exit leaving", "Enter arriving", "Stay staying"}));
}
