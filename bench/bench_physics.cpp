// One physics step of a city-sized world through our layer, next to the same world stepped through
// Bullet directly, so the cost of the layer shows as a ratio.
//
// The world: ~1000 static buildings on a grid and a ground plane, 100 loose pieces, 50 transform-driven
// bodies walking small circles next to buildings (they push into walls), 20 trigger shots flying
// across the city. "Settled": the pieces have come to rest. "Active": the pieces are thrown up every
// 100 steps, so most of them are awake.
//
// Our step: poses in for everything that moved, the Bullet step, poses out, contact buffer, pair diff
// and dispatch to a counting component on every walker, shot and piece. The direct step does the same
// moves by hand, steps, reads back the awake bodies and counts the touching contact points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <time.h>

#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kColumns = 40, kRows = 25; // 1000 buildings
constexpr int kPieces = 100, kWalkers = 50, kShots = 20;
// Six simulated seconds before timing begins, in which the active variant has already thrown its
// pieces at steps 100, 200 and 300.
constexpr int kWarmUpSteps = 300;

// The same city for both sides.
struct CityPlan {
    struct Building { glm::vec3 position, size; };
    std::vector<Building> buildings;
    std::vector<glm::vec3> pieces;
    std::vector<glm::vec3> walkerCentres;
    std::vector<glm::vec3> shotStarts;

    // The constant seed gives both cities the same plan. Draws are taken in a fixed order, 1000
    // building heights and then two numbers per piece, so changing the number of buildings also
    // moves the pieces.
    CityPlan() {
        uint32_t seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly, so dividing by 2^24 gives a value from 0 up
            // to but not including 1.
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < kColumns; ++i)
            for (int j = 0; j < kRows; ++j) {
                const float h = 4.0f + next() * 16.0f;
                // The centre sits at half the height so that the base rests on y = 0. Sides of 6
                // on a grid of 10 leave streets 4 wide, such as x from 3 to 7 between the first
                // two columns.
                buildings.push_back({{i * 10.0f, h * 0.5f, j * 10.0f}, {6.0f, h, 6.0f}});
            }
        // Twenty pieces per row, dropped where streets cross. Piece 23 falls in column 3, row 1: x
        // = 35 give or take 1, z = 15.
        for (int k = 0; k < kPieces; ++k)
            pieces.push_back({5.0f + (k % 20) * 10.0f + next() * 2.0f - 1.0f, 1.0f + next() * 4.0f, 5.0f + (k / 20) * 10.0f});
        // Each centre has z = 3 or 93, the face of a building row, so a circle of radius 3 takes
        // the walker into the wall and out again.
        for (int k = 0; k < kWalkers; ++k)
            walkerCentres.push_back({(k % 25) * 15.0f + 3.0f, 1.0f, (k / 25) * 90.0f + 3.0f});
        // x = 20k + 2 lies within a building's width and height 2 is below the lowest roof at 4,
        // so the shots pass through buildings.
        for (int k = 0; k < kShots; ++k) shotStarts.push_back({k * 20.0f + 2.0f, 2.0f, -10.0f});
    }
};

// Built on the first call, which a city's constructor makes before timing starts, and shared by
// later cities.
const CityPlan& Plan() {
    static const CityPlan plan;
    return plan;
}

glm::vec3 WalkerPosition(const glm::vec3& centre, int step, int k) {
    const float a = step * 0.04f + k;
    return centre + glm::vec3(std::cos(a) * 3.0f, 0.0f, std::sin(a) * 3.0f);
}

// Ten units per simulated second. After about 1350 steps the offset wraps from 270 to 0 and the
// shot jumps back from z = 260, past the last building row, to its start.
glm::vec3 ShotPosition(const glm::vec3& start, int step) {
    return start + glm::vec3(0.0f, 0.0f, std::fmod(step * 0.2f, 270.0f));
}

glm::vec3 Throw(int k) { return {std::sin(k * 1.7f) * 2.0f, 6.0f, std::cos(k * 1.3f) * 2.0f}; }

// --- Through our layer ---

class ContactCounter : public Behaviour {
public:
    int count = 0;

protected:
    void OnCollisionEnter(const Collision&) override { ++count; }
    void OnCollisionStay(const Collision&) override { ++count; }
    void OnCollisionExit(const Collision&) override { ++count; }
    void OnTriggerEnter(Collider*) override { ++count; }
    void OnTriggerExit(Collider*) override { ++count; }
};

// Builds the planned city from game objects. The pointers kept here serve to move and push them;
// the struct deletes none of them itself.
struct OurCity {
    World world;
    PhysicsWorld* physics;
    std::vector<GameObject*> walkers, shots;
    std::vector<Rigidbody*> pieces;
    int step = 0;

    OurCity() {
        Log::SetConsoleEnabled(false);
        physics = &world.AddSystem<PhysicsWorld>(world);
        const CityPlan& plan = Plan();
        world.CreateGameObject("ground")->AddComponent<TerrainCollider>();
        GameObject* city = world.CreateGameObject("city");
        for (const auto& b : plan.buildings) {
            GameObject* o = world.CreateGameObject("building", city);
            o->transform().SetPosition(b.position);
            o->AddComponent<BoxCollider>()->SetSize(b.size);
        }
        for (const glm::vec3& p : plan.pieces) {
            GameObject* o = world.CreateGameObject("piece", city);
            o->transform().SetPosition(p);
            o->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.6f));
            auto* rb = o->AddComponent<Rigidbody>();
            rb->SetLoosePiece(true);
            o->AddComponent<ContactCounter>();
            pieces.push_back(rb);
        }
        // walkers[k] must stay the walker of centre k, because Step pairs the two lists by index;
        // the same holds for the shots.
        for (size_t k = 0; k < plan.walkerCentres.size(); ++k) {
            GameObject* o = world.CreateGameObject("walker");
            o->transform().SetPosition(WalkerPosition(plan.walkerCentres[k], 0, static_cast<int>(k)));
            auto* capsule = o->AddComponent<CapsuleCollider>();
            capsule->SetRadius(0.5f);
            capsule->SetHeight(2.0f);
            auto* rb = o->AddComponent<Rigidbody>();
            rb->SetType(RigidbodyType::TransformDriven);
            rb->SetUseGravity(false);
            rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
            o->AddComponent<ContactCounter>();
            walkers.push_back(o);
        }
        for (const glm::vec3& s : plan.shotStarts) {
            GameObject* o = world.CreateGameObject("shot");
            o->transform().SetPosition(s);
            auto* sphere = o->AddComponent<SphereCollider>();
            sphere->SetRadius(0.3f);
            sphere->SetIsTrigger(true);
            o->AddComponent<ContactCounter>();
            shots.push_back(o);
        }
    }
    // Moves and throws go in before the physics step, so that this step already sees them.
    // PhysicsStep is called directly rather than through world.Tick, which leaves the rest of a
    // frame out of the time.
    void Step(bool active) {
        ++step;
        const CityPlan& plan = Plan();
        for (size_t k = 0; k < walkers.size(); ++k)
            walkers[k]->transform().SetPosition(WalkerPosition(plan.walkerCentres[k], step, static_cast<int>(k)));
        for (size_t k = 0; k < shots.size(); ++k) shots[k]->transform().SetPosition(ShotPosition(plan.shotStarts[k], step));
        if (active && step % 100 == 0)
            for (size_t k = 0; k < pieces.size(); ++k) pieces[k]->AddForce(Throw(static_cast<int>(k)), ForceMode::VelocityChange);
        physics->PhysicsStep(world, kStep);
    }
};

// --- Straight through Bullet ---

struct RawCity {
    // Declaration order matters: the dispatcher and the world take pointers to members above them,
    // and members are destroyed in reverse, so the world goes before the parts it uses.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
    // Bullet keeps plain pointers to shapes and objects, so these lists own them. The shapes are
    // declared before the objects and therefore outlive them.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics, shots;
    std::vector<std::unique_ptr<btRigidBody>> pieces, walkers;
    std::vector<btTransform> readBack;
    int step = 0;
    int touching = 0;

    // Groups: statics never meet statics; everything else meets everything.
    static constexpr int kStatic = 1, kMoving = 2;

    RawCity() {
        const CityPlan& plan = Plan();
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        // With this off Bullet refreshes the bounds of active objects only, which spares it a
        // thousand sleeping buildings in each step.
        dynamics.setForceUpdateAllAabbs(false);
        dynamics.getSolverInfo().m_erp2 = 0.8f;
        // Penetrating contacts then go through the split impulse pass, which pushes bodies apart
        // without adding to their velocity; the 0.8 above aims to take out 80 percent of the
        // overlap per step.
        dynamics.getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
        AddStatic(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0), btVector3(0, 0, 0));
        for (const auto& b : plan.buildings)
            AddStatic(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f),
                      btVector3(b.position.x, b.position.y, b.position.z));
        // One shape serves all the pieces, so its inertia is worked out once: a cube of side 0.6
        // and mass 1 gets 0.06 about each axis.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.3f, 0.3f, 0.3f)));
        btCollisionShape* pieceShape = shapes.back().get();
        btVector3 inertia;
        pieceShape->calculateLocalInertia(1.0f, inertia);
        for (const glm::vec3& p : plan.pieces) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, pieceShape, inertia);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            // Bullet multiplies the spin by (1 - damping)^dt, so this value becomes a decay of
            // exp(-0.05 dt): about 5 percent of the spin is lost per second.
            info.m_angularDamping = 1.0f - std::exp(-0.05f);
            pieces.push_back(std::make_unique<btRigidBody>(info));
            dynamics.addRigidBody(pieces.back().get(), kMoving, kStatic | kMoving);
        }
        // Bullet measures capsule height between the centres of the two caps: 1.0 plus two radii
        // of 0.5 makes the total height of 2 that OurCity sets.
        shapes.push_back(std::make_unique<btCapsuleShape>(0.5f, 1.0f));
        btCollisionShape* walkerShape = shapes.back().get();
        walkerShape->calculateLocalInertia(1.0f, inertia);
        for (size_t k = 0; k < plan.walkerCentres.size(); ++k) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, walkerShape, inertia);
            const glm::vec3 p = WalkerPosition(plan.walkerCentres[k], 0, static_cast<int>(k));
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            walkers.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody& w = *walkers.back();
            // Must be set before addRigidBody, which otherwise gives the body the world's gravity.
            w.setFlags(w.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            w.setAngularFactor(0);
            // Step zeroes the walkers' velocities, and Bullet would put such a still body to sleep
            // after a while.
            w.forceActivationState(DISABLE_DEACTIVATION);
            dynamics.addRigidBody(&w, kMoving, kStatic | kMoving);
            w.setGravity(btVector3(0, 0, 0));
        }
        shapes.push_back(std::make_unique<btSphereShape>(0.3f));
        for (const glm::vec3& s : plan.shotStarts) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(s.x, s.y, s.z)));
            // With no contact response, contact points are still found but nothing is pushed, as
            // for a trigger.
            o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Bullet skips a pair when neither object is active. The buildings sleep, so a shot
            // has to stay active for its contacts with them to be computed.
            o->forceActivationState(DISABLE_DEACTIVATION);
            dynamics.addCollisionObject(o.get(), kMoving, kStatic | kMoving);
            shots.push_back(std::move(o));
        }
        readBack.resize(pieces.size() + walkers.size());
    }
    // The object lists are declared after the world and so are destroyed first. Taking the objects
    // out here keeps the world's destructor from touching freed memory.
    ~RawCity() {
        for (auto& o : shots) dynamics.removeCollisionObject(o.get());
        for (auto& b : walkers) dynamics.removeRigidBody(b.get());
        for (auto& b : pieces) dynamics.removeRigidBody(b.get());
        for (auto& o : statics) dynamics.removeCollisionObject(o.get());
    }
    void AddStatic(std::unique_ptr<btCollisionShape> shape, const btVector3& at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape.get());
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Bullet makes a pair only if each side's group is in the other's mask: static with static
        // gives 1 & 2 = 0, static with moving passes both ways.
        dynamics.addCollisionObject(o.get(), kStatic, kMoving);
        o->forceActivationState(ISLAND_SLEEPING);
        shapes.push_back(std::move(shape));
        statics.push_back(std::move(o));
    }
    void Step(bool active) {
        ++step;
        const CityPlan& plan = Plan();
        for (size_t k = 0; k < walkers.size(); ++k) {
            const glm::vec3 p = WalkerPosition(plan.walkerCentres[k], step, static_cast<int>(k));
            btRigidBody& w = *walkers[k];
            const btTransform t(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            w.setWorldTransform(t);
            w.setInterpolationWorldTransform(t);
            // Any speed that contacts gave the walker in the last step is dropped, so it starts
            // from the planned place at rest.
            w.setLinearVelocity(btVector3(0, 0, 0));
            w.setAngularVelocity(btVector3(0, 0, 0));
        }
        for (size_t k = 0; k < shots.size(); ++k) {
            const glm::vec3 p = ShotPosition(plan.shotStarts[k], step);
            shots[k]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            dynamics.updateSingleAabb(shots[k].get());
        }
        if (active && step % 100 == 0)
            for (size_t k = 0; k < pieces.size(); ++k) {
                const glm::vec3 v = Throw(static_cast<int>(k));
                // Setting a velocity does not wake a sleeping Bullet body, so without this the
                // settled pieces would stay where they are.
                pieces[k]->activate(true);
                pieces[k]->setLinearVelocity(pieces[k]->getLinearVelocity() + btVector3(v.x, v.y, v.z));
            }
        // Time passed and fixed step are equal, so Bullet runs exactly one substep and carries no
        // remainder over.
        dynamics.stepSimulation(kStep, 1, kStep);
        // Awake pieces are packed to the front and the walkers follow; sleeping pieces have not
        // moved and are left out. Entries from n on keep older values.
        size_t n = 0;
        for (auto& b : pieces)
            if (b->isActive()) readBack[n++] = b->getWorldTransform();
        for (auto& b : walkers) readBack[n++] = b->getWorldTransform();
        // Counts points, not pairs. Bullet also keeps points that are slightly apart, so the
        // distance decides: a gap of 0.005 counts, one of 0.015 does not.
        touching = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) touching += m->getContactPoint(j).getDistance() < 0.01f ? 1 : 0;
        }
    }
};

// City needs a default constructor and Step(bool). Building and warm-up run before the timed loop,
// and the city's step counter goes on from 300, so an active run throws next at step 400.
template <class City> void StepCity(benchmark::State& state, bool active) {
    auto city = std::make_unique<City>();
    for (int i = 0; i < kWarmUpSteps; ++i) city->Step(active);
    for (auto _ : state) city->Step(active);
    state.SetItemsProcessed(state.iterations());
}

void BM_PhysicsStep_OurLayer_Settled(benchmark::State& s) { StepCity<OurCity>(s, false); }
void BM_PhysicsStep_Bullet_Settled(benchmark::State& s) { StepCity<RawCity>(s, false); }
void BM_PhysicsStep_OurLayer_Active(benchmark::State& s) { StepCity<OurCity>(s, true); }
void BM_PhysicsStep_Bullet_Active(benchmark::State& s) { StepCity<RawCity>(s, true); }
BENCHMARK(BM_PhysicsStep_OurLayer_Settled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_Bullet_Settled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_OurLayer_Active)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_Bullet_Active)->Unit(benchmark::kMicrosecond);

// The turret's target search and the flame's ray, in the same city.
void BM_OverlapSphere50(benchmark::State& state) {
    OurCity city;
    // Nothing steps the world inside the timed loop, so each query sees the city as these five
    // steps left it.
    for (int i = 0; i < 5; ++i) city.Step(false);
    Collider* buffer[50];
    int found = 0;
    float x = 0.0f;
    for (auto _ : state) {
        x = std::fmod(x + 7.3f, 390.0f);
        // A radius of 15 reaches three building rows and at most four columns, so about 12
        // buildings at most, well under the 50 slots. Walkers, pieces and shots are farther off in
        // z.
        found += city.physics->OverlapSphereNonAlloc({x, 2.0f, 120.0f}, 15.0f, buffer, 50, LayerMasks::All,
                                                     QueryTriggerInteraction::UseGlobal);
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OverlapSphere50)->Unit(benchmark::kMicrosecond);

// Rays start left of the city and run along x at height 3, below the lowest roof. z = 9.3 meets a
// building of the first column, while z = 3.1 runs down a street, so short and long rays mix.
void BM_RaycastAcrossTheCity(benchmark::State& state) {
    OurCity city;
    for (int i = 0; i < 5; ++i) city.Step(false);
    RaycastHit hit;
    int hits = 0;
    float z = 0.0f;
    for (auto _ : state) {
        z = std::fmod(z + 3.1f, 240.0f);
        hits += city.physics->Raycast({-20.0f, 3.0f, z}, {1, 0, 0}, hit, Physics::kInfinity, LayerMasks::All,
                                      QueryTriggerInteraction::Ignore)
                    ? 1
                    : 0;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RaycastAcrossTheCity)->Unit(benchmark::kMicrosecond);

// Only the difference between two calls on the same thread means anything. Work done on other
// threads is not in it.
double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Clearing loose pieces: range(0) pieces lie in touching piles on the ground (every piece in
// contact pairs with its neighbours and the ground); all are destroyed at once and the frame that
// removes them, with the next physics step, is timed. usPerPiece should stay flat from 100 to 1600
// pieces: removing one costs the same however many others there are.
static void BM_ClearLoosePieces(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int count = static_cast<int>(state.range(0));
    double seconds = 0.0;
    for (auto _ : state) {
        // The pieces are gone after one clearing, so each iteration builds a new world; only the
        // span between the two clock readings is reported.
        World world;
        PhysicsWorld& physics = world.AddSystem<PhysicsWorld>(world);
        world.CreateGameObject("ground")->AddComponent<TerrainCollider>();
        std::vector<GameObject*> pieces;
        // Piece 163 is the last of pile 40, counted from 0, which opens the second row: x = 0.55,
        // y = 0.9, z = 2. Boxes in a pile overlap by 0.05 sideways, while neighbouring piles keep
        // a gap of 0.85.
        for (int k = 0; k < count; ++k) {
            GameObject* o = world.CreateGameObject("piece");
            // Piles of four pieces, 0.3 apart, on a grid.
            o->transform().SetPosition({(k / 4 % 40) * 2.0f + (k % 2) * 0.55f, 0.3f + (k % 4 / 2) * 0.6f, (k / 160) * 2.0f});
            o->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.6f));
            o->AddComponent<Rigidbody>()->SetLoosePiece(true);
            pieces.push_back(o);
        }
        for (int i = 0; i < 10; ++i) world.Tick(kStep);
        state.counters["touchingPairs"] = physics.stats().touchingPairs;
        // The thread's CPU time: on a shared machine the wall clock also counts waits for a core.
        const double start = ThreadCpuSeconds();
        for (GameObject* o : pieces) world.Destroy(o);
        world.Tick(kStep);
        const double s = ThreadCpuSeconds() - start;
        state.SetIterationTime(s);
        seconds += s;
    }
    // For example, 0.08 seconds over 5 rounds of 1600 pieces is 10 microseconds per piece.
    state.counters["usPerPiece"] = seconds * 1e6 / (static_cast<double>(count) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ClearLoosePieces)->Arg(100)->Arg(1600)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Side by side with another engine (bench/godot_peer, run by scripts/bench_peer.sh): the physics
// counts of the busiest shipped level (14): 131 static boxes, 14 transform-driven cars driving
// rounds, 2 monster bodies walking, 2 trigger volumes, 18 loose pieces. range(0) = 0: the pieces
// lie still; 1: smashing, the pieces are thrown up every second next to a walking monster. Our whole
// headless frame (world.Tick at 60 frames a second: pose sync, fixed steps, contact reports to a
// component on every moving object), median of the thread's CPU time per frame.
struct PeerCounts {
    static constexpr int kStatics = 131, kCars = 14, kMonsters = 2, kTriggers = 2, kPieces = 18;
};
// A ring of radius 45 driven at 0.45 units per frame. At 0.45 radians apart, 14 cars span 5.85 of
// the 6.28 radians, so the last one does not run into the first.
glm::vec3 PeerCarPosition(int k, int frame) {
    const float a = static_cast<float>(frame) * 0.01f + static_cast<float>(k) * 0.45f;
    return {60.0f + std::cos(a) * 45.0f, 0.75f, 60.0f + std::sin(a) * 45.0f};
}
// 3.14 puts the second monster opposite the first. The circle of radius 4 reaches z = 64 and so
// crosses the pieces, which are laid out at z = 63.
glm::vec3 PeerMonsterPosition(int k, int frame) {
    const float a = static_cast<float>(frame) * 0.004f + static_cast<float>(k) * 3.14f;
    return {60.0f + std::cos(a) * 4.0f, 1.5f, 60.0f + std::sin(a) * 4.0f};
}
static void BM_PeerCounts(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const bool smashing = state.range(0) == 1;
    World world;
    world.AddSystem<PhysicsWorld>(world);
    world.CreateGameObject("ground")->AddComponent<TerrainCollider>();
    for (int i = 0; i < PeerCounts::kStatics; ++i) {   // a 12 x 11 grid of buildings, one left out
        GameObject* o = world.CreateGameObject("building");
        o->transform().SetPosition({static_cast<float>(i % 12) * 10.0f + 5.0f, 4.0f, static_cast<float>(i / 12) * 10.0f + 5.0f});
        o->AddComponent<BoxCollider>()->SetSize({6.0f, 8.0f, 6.0f});
    }
    std::vector<GameObject*> cars, monsters;
    for (int k = 0; k < PeerCounts::kCars; ++k) {
        GameObject* o = world.CreateGameObject("car");
        o->transform().SetPosition(PeerCarPosition(k, 0));
        o->AddComponent<BoxCollider>()->SetSize({2.0f, 1.5f, 4.0f});
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetType(RigidbodyType::Kinematic);
        o->AddComponent<ContactCounter>();
        cars.push_back(o);
    }
    for (int k = 0; k < PeerCounts::kMonsters; ++k) {
        GameObject* o = world.CreateGameObject("monster");
        o->transform().SetPosition(PeerMonsterPosition(k, 0));
        auto* capsule = o->AddComponent<CapsuleCollider>();
        capsule->SetRadius(1.0f);
        capsule->SetHeight(3.0f);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetType(RigidbodyType::TransformDriven);
        rb->SetUseGravity(false);
        rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
        o->AddComponent<ContactCounter>();
        monsters.push_back(o);
    }
    for (int k = 0; k < PeerCounts::kTriggers; ++k) {
        GameObject* o = world.CreateGameObject("trigger");
        o->transform().SetPosition({30.0f + 60.0f * static_cast<float>(k), 2.0f, 60.0f});
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize({8.0f, 4.0f, 8.0f});
        box->SetIsTrigger(true);
        o->AddComponent<ContactCounter>();
    }
    std::vector<Rigidbody*> pieces;
    for (int k = 0; k < PeerCounts::kPieces; ++k) {
        GameObject* o = world.CreateGameObject("piece");
        // Three layers of six. Piece 7 starts at x = 58.2, y = 1.6; boxes of side 1 start 0.2
        // apart sideways and 0.1 apart in height.
        o->transform().SetPosition({57.0f + static_cast<float>(k % 6) * 1.2f, 0.5f + static_cast<float>(k / 6) * 1.1f, 63.0f});
        o->AddComponent<BoxCollider>()->SetSize(glm::vec3(1.0f));
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetLoosePiece(true);
        o->AddComponent<ContactCounter>();
        pieces.push_back(rb);
    }
    int frame = 0;
    // Plays one frame for the warm-up and the timed loop alike, which share the frame counter.
    // Cars drive in both variants; monsters stay at their frame 0 place unless smashing.
    auto tick = [&] {
        ++frame;
        for (size_t k = 0; k < cars.size(); ++k) cars[k]->transform().SetPosition(PeerCarPosition(static_cast<int>(k), frame));
        for (size_t k = 0; k < monsters.size(); ++k)
            monsters[k]->transform().SetPosition(PeerMonsterPosition(static_cast<int>(k), smashing ? frame : 0));
        // Once per simulated second. Frame 600, the last of the warm-up, is such a frame, so
        // timing starts with the pieces just thrown.
        if (smashing && frame % 60 == 0)
            for (size_t k = 0; k < pieces.size(); ++k) pieces[k]->AddForce(Throw(static_cast<int>(k)), ForceMode::VelocityChange);
        world.Tick(1.0 / 60.0);
    };
    for (int i = 0; i < 600; ++i) tick();   // the pieces settle (or start flying)
    std::vector<double> us;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        tick();
        const double s = ThreadCpuSeconds() - start;
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
    }
    std::sort(us.begin(), us.end());
    // The middle entry after sorting, index 1500 of 3000. A few slow frames barely move it, while
    // they would pull up a mean.
    state.counters["medianUs"] = us.empty() ? 0.0 : us[us.size() / 2];
    state.counters["awakeBodies"] = PhysicsWorld::Of(world)->stats().awakeBodies;
}
BENCHMARK(BM_PeerCounts)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
