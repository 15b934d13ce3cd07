// The road graph, its lanes and cached paths, the car pool, and drivers on the road.
#include "city/city_fixture.h"

#include "platform/scene/game_object.h"

namespace {

class TrafficTest : public CityFixture {
protected:
    TrafficController* traffic = nullptr;
    std::vector<CrossPoint*> points;

    void SetUp() override {
        CityFixture::SetUp();
        MakeCityGame();
    }

    // A controller with points at the given positions; links as (from, to) index pairs.
    void MakeGraph(const std::vector<glm::vec3>& positions, const std::vector<std::pair<int, int>>& links,
                   RoadMovementType type = RoadMovementType::RightSided, int cars = 0) {
        engine::CreationBatch batch(*world);
        engine::GameObject* root = world->CreateGameObject("Traffic");
        traffic = root->AddComponent<TrafficController>();
        traffic->movementType = type;
        for (size_t i = 0; i < positions.size(); ++i) {
            engine::GameObject* p = world->CreateGameObject("P" + std::to_string(i), root);
            p->transform().SetPosition(positions[i]);
            points.push_back(p->AddComponent<CrossPoint>());
        }
        for (auto [a, b] : links) points[static_cast<size_t>(a)]->lines.emplace_back(points[static_cast<size_t>(b)]);
        if (cars > 0) {
            engine::GameObject* pool = world->CreateGameObject("Pool", root);
            traffic->carPool = pool;
            for (int i = 0; i < cars; ++i) MakeCar("Car" + std::to_string(i), pool, positions[0]);
        }
    }

    AIDriver* MakeCar(const std::string& name, engine::GameObject* parent, const glm::vec3& at) {
        engine::GameObject* car = world->CreateGameObject(name, parent);
        car->transform().SetPosition(at);
        car->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.8f, 0.8f, 1.6f));
        return car->AddComponent<AIDriver>();
    }

    // Two-way ring of four crossings 20 apart.
    void MakeRing(int cars = 0) {
        MakeGraph({{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}},
                  {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {3, 0}, {0, 3}}, RoadMovementType::RightSided, cars);
    }

    static void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};

TEST_F(TrafficTest, LaneSpotsKeepToTheRightHandLane) {
    MakeGraph({{-10, 0, 0}, {0, 0, 0}, {10, 0, 0}}, {{2, 1}, {1, 0}});
    // A car heading along -x enters at the +x side and leaves straight on at the -x side.
    ExpectNear(traffic->GetCrossroadsEntry(points[2], points[1]), {0.25f, 0, 0.125f});
    ExpectNear(traffic->GetCrossroadsExit(points[1], points[0]), {-0.25f, 0, 0.125f});
    ExpectNear(traffic->GetCrossroadsEntry(nullptr, points[1]), {0, 0, 0});
    const auto& entries = traffic->crossroadsEntries();
    ExpectNear(entries[1], {0.125f, 0, -0.25f}); // the -z side comes second

    // Left-hand traffic mirrors the lanes; centred traffic drives the middle.
    traffic->movementType = RoadMovementType::LeftSided;
    traffic->Init();
    ExpectNear(traffic->GetCrossroadsEntry(points[2], points[1]), {0.25f, 0, -0.125f});
    traffic->movementType = RoadMovementType::Centered;
    traffic->Init();
    ExpectNear(traffic->GetCrossroadsEntry(points[2], points[1]), {0.25f, 0, 0});
}

TEST_F(TrafficTest, PathShapesStraightTurnAndUTurn) {
    // 0 - 1 - 2 in a line, 3 north of 1; 4 a dead end east of 2.
    MakeGraph({{-10, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {20, 0, 0}},
              {{0, 1}, {1, 2}, {1, 3}, {2, 4}, {4, 2}});
    traffic->crossroadsCurveFactor = 0.3f;
    const RoadPath straight = traffic->GetCurve(points[0], points[1], points[2]);
    ASSERT_EQ(straight.size(), 3u);
    ExpectNear(straight[0], traffic->GetCrossroadsEntry(points[0], points[1]));
    ExpectNear(straight[1], traffic->GetCrossroadsExit(points[1], points[2]));
    ExpectNear(straight[2], traffic->GetCrossroadsEntry(points[1], points[2]));

    const RoadPath turn = traffic->GetCurve(points[0], points[1], points[3]);
    ASSERT_EQ(turn.size(), 8u); // 5 curve points + entry, exit, next entry
    ExpectNear(turn[6], traffic->GetCrossroadsExit(points[1], points[3]));
    // The curve points lie on the quadratic from entry to exit.
    for (size_t j = 1; j <= 5; ++j) {
        const glm::vec3 a = turn.front(), c = turn[6];
        EXPECT_GT(glm::length(turn[j] - a), glm::length(turn[j - 1] - a) - 1e-4f);
        EXPECT_LT(glm::length(turn[j] - c), glm::length(turn[j - 1] - c) + 1e-4f);
    }

    // The dead end's only way out leads back: a full curve even though the three are in line.
    EXPECT_EQ(traffic->GetCurve(points[2], points[4], points[2]).size(), 8u);

    engine::LogCapture log;
    EXPECT_TRUE(traffic->GetCurve(points[0], nullptr, points[2]).empty());
    EXPECT_TRUE(log.Contains("bad params in GetCurve"));
    EXPECT_FLOAT_EQ(TrafficController::EvaluateQuadratic({0, 0, 0}, {1, 0, 1}, {2, 0, 0}, 2.0f).x, 2.0f);
}

TEST_F(TrafficTest, CachedCurvesAreBuiltOnceAndShared) {
    MakeRing();
    EXPECT_FALSE(points[1]->cacheBuilt());
    const RoadPath* first = points[1]->GetCachedCurve(points[0], points[2]);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(points[1]->cacheBuilt());
    EXPECT_EQ(points[1]->GetCachedCurve(points[0], points[2]), first);
    EXPECT_EQ(*first, traffic->GetCurve(points[0], points[1], points[2]));
    ASSERT_NE(points[1]->GetCachedCurve(points[0], points[0]), nullptr); // U-turn on a two-way road

    engine::LogCapture log;
    EXPECT_EQ(points[1]->GetCachedCurve(points[3], points[2]), nullptr);
    EXPECT_TRUE(log.Contains("no curve found from P3"));
    EXPECT_EQ(points[1]->GetCachedCurve(points[0], points[3]), nullptr);
    EXPECT_TRUE(log.Contains("no curve found to P3"));
    EXPECT_EQ(points[1]->GetCachedCurve(nullptr, points[3]), nullptr);
    EXPECT_TRUE(log.Contains("bad params in GetCachedCurve"));
}

TEST_F(TrafficTest, NextPointNeverTurnsBackWhenThereIsAChoice) {
    MakeGraph({{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {-10, 0, 0}}, {{0, 1}, {0, 2}, {1, 0}});
    for (int i = 0; i < 50; ++i) EXPECT_EQ(traffic->GetNextPoint(points[0], points[1]), points[2]);
    EXPECT_EQ(traffic->GetNextPoint(points[3], points[0]), points[0]); // no way out: back
    EXPECT_EQ(traffic->GetNextPoint(points[3], nullptr), nullptr);
    EXPECT_EQ(traffic->GetNextPoint(points[1], points[0]), points[0]); // the only way is back
    const std::vector<CrossPoint*> incoming = traffic->GetIncomingLines(points[0]);
    EXPECT_EQ(incoming, std::vector<CrossPoint*>{points[1]});
    EXPECT_EQ(traffic->GetNearestPoint({7, 0, 1}), points[1]);
}

TEST_F(TrafficTest, PoolRefillsOnlyWhenACarLeavesTheRoad) {
    // 0 -> 1 -> 2 (despawn); cars spawn at 0.
    MakeGraph({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}}, {{0, 1}, {1, 2}}, RoadMovementType::RightSided, 3);
    points[0]->spawnPoint = true;
    points[2]->despawnPoint = true;
    traffic->Init();
    traffic->spawnInterval = 1000.0f;
    Frame();
    std::vector<AIDriver*> cars;
    for (const auto& d : traffic->poolCars()) cars.push_back(d.get());
    ASSERT_EQ(cars.size(), 3u);
    for (AIDriver* car : cars) EXPECT_TRUE(car->isSpawned);
    const glm::vec3 before = cars[0]->transform().position();
    traffic->SpawnCar();
    EXPECT_EQ(cars[0]->transform().position(), before);

    // Drive until one reaches the despawn point and parks at its original place.
    cars[1]->SetEnabled(false);
    cars[2]->SetEnabled(false);
    cars[0]->moveSpeed = 5.0f;
    for (int i = 0; i < 1000 && cars[0]->isSpawned; ++i) Frame();
    ASSERT_FALSE(cars[0]->isSpawned);
    ExpectNear(cars[0]->transform().position(), cars[0]->originalPosition());
    traffic->minSpeed = traffic->maxSpeed = 3.0f;
    traffic->SpawnCar();
    EXPECT_TRUE(cars[0]->isSpawned);
    EXPECT_EQ(cars[0]->from(), points[0]);
    EXPECT_EQ(cars[0]->to(), points[1]);
    EXPECT_FLOAT_EQ(cars[0]->moveSpeed, 3.0f);
}

TEST_F(TrafficTest, DriversFollowPathsThroughCrossingsEvenInLongFrames) {
    MakeRing();
    AIDriver* car = MakeCar("Car", traffic->gameObject(), {1, 0, 0});
    car->moveSpeed = 4.0f;
    Frame();
    ASSERT_TRUE(car->isSpawned);
    EXPECT_EQ(car->from(), points[0]);
    std::vector<CrossPoint*> passed;
    for (int i = 0; i < 1600; ++i) {
        CrossPoint* before = car->to();
        Frame();
        if (car->to() != before) passed.push_back(before);
        // Always on a side of the ring, within a lane's width of it.
        const glm::vec3 p = car->transform().position();
        const float off = std::min({std::abs(p.x), std::abs(p.x - 20), std::abs(p.z), std::abs(p.z - 20)});
        ASSERT_LT(off, 0.6f) << "frame " << i;
    }
    // 128 units: a crossing every 20.
    EXPECT_GE(passed.size(), 5u);
    for (size_t i = 1; i < passed.size(); ++i) EXPECT_NE(passed[i], passed[i - 1]);
    // A long frame passes whole crossings at once.
    CrossPoint* before = car->from();
    world->maxPhysicsStepsPerFrame = 1;
    world->Tick(12.0);
    EXPECT_NE(car->from(), before);
}

// A monster body as the city sees it.
class StandInMonster : public engine::Behaviour, public ICityMonster {
public:
    bool IsHumanPlayer() override { return true; }
};

class DriverDistanceTest : public TrafficTest {
protected:
    AIDriver* car = nullptr;
    AIDriver* other = nullptr;
    engine::GameObject* wall = nullptr;

    // A long straight road along +x; the car starts at x = 0.
    void SetUpRoad(bool resolveJams = true) {
        MakeGraph({{-100, 0, 0}, {100, 0, 0}}, {{0, 1}, {1, 0}});
        traffic->tryToResolveJams = resolveJams;
        traffic->crossroadsWidth = 0.0f;
        traffic->Init();
        car = MakeCar("Car", traffic->gameObject(), {-100, 0, 0});
        car->moveSpeed = 2.0f;
        Frame();
        car->transform().SetPosition(glm::vec3(0, 0, 0));
    }
    // What stands in the car's way: a wall, or a road user that will clear it.
    enum class Blocker { Wall, Car, Enemy, Monster };
    void PlaceWall(float x, bool asCar = false) { PlaceBlocker(x, asCar ? Blocker::Car : Blocker::Wall); }
    void PlaceBlocker(float x, Blocker kind) {
        engine::CreationBatch batch(*world);
        static const char* const names[] = {"Wall", "OtherCar", "Tank", "Monster"};
        wall = world->CreateGameObject(names[static_cast<int>(kind)]);
        wall->transform().SetPosition(glm::vec3(x, 0, 0));
        wall->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1.0f, 2.0f, 3.0f));
        if (kind == Blocker::Car) {
            other = wall->AddComponent<AIDriver>();
            other->SetEnabled(false); // parked
        }
        if (kind == Blocker::Enemy) wall->AddComponent<UtilityController>()->objectType = LevelTaskType::Enemies;
        if (kind == Blocker::Monster) {
            wall->SetTag("Gorlax");
            wall->AddComponent<StandInMonster>();
        }
    }
    // Runs until the next obstacle check has happened.
    void Check() { Frame(6); }
};

TEST_F(DriverDistanceTest, SlowsByDistanceAndStopsWithinMinDistance) {
    SetUpRoad();
    struct Case { float gap; float speed; };
    // Gap from the car's centre to the obstacle's near face.
    const Case cases[] = {{3.0f, 1.2f}, {4.0f, 1.6f}, {2.0f, 0.0f}, {1.5f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("gap " + std::to_string(c.gap));
        if (wall) engine::Destroy(wall);
        Frame();
        car->transform().SetPosition(glm::vec3(0, 0, 0));
        PlaceWall(c.gap + 0.5f - 0.0f);
        Frame();
        car->transform().SetPosition(glm::vec3(0, 0, 0));
        Check();
        EXPECT_NEAR(car->effectiveSpeed(), c.speed, 0.05f);
    }
}

TEST_F(DriverDistanceTest, BlockedByAWallStopsForGood) {
    SetUpRoad();
    PlaceWall(1.5f);
    engine::LogCapture log;
    Frame(80);
    EXPECT_EQ(car->stuckState(), AIDriver::StuckState::Stop);
    EXPECT_TRUE(log.Contains("Car stopped by Wall"));
    engine::Destroy(wall);
    const glm::vec3 at = car->transform().position();
    Frame(50);
    EXPECT_EQ(car->transform().position(), at);
    EXPECT_TRUE(car->isSpawned); // still on the road: the pool never reuses it
}

// Another car, an enemy vehicle or a monster in the way: the car waits or backs off and tries again,
// and drives on once the way is clear; it never stops for good behind something that will go.
TEST_F(DriverDistanceTest, JamWithARoadUserIsResolvedAndRetried) {
    SetUpRoad();
    for (Blocker kind : {Blocker::Car, Blocker::Enemy, Blocker::Monster}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const float start = car->transform().position().x;
        PlaceBlocker(start + 1.5f, kind);
        bool sawManoeuvre = false;
        for (int i = 0; i < 200; ++i) {
            Frame();
            const auto state = car->stuckState();
            EXPECT_NE(state, AIDriver::StuckState::Stop);
            if (state == AIDriver::StuckState::Sleeping || state == AIDriver::StuckState::Backing) sawManoeuvre = true;
        }
        EXPECT_TRUE(sawManoeuvre);
        EXPECT_LT(car->transform().position().x, start + 1.0f); // it did not drive through
        // Once the way is clear the car drives on.
        engine::Destroy(wall);
        Frame(100);
        EXPECT_EQ(car->stuckState(), AIDriver::StuckState::NotStuck);
        EXPECT_GT(car->transform().position().x, start + 2.0f);
    }
}

TEST_F(DriverDistanceTest, WithoutJamResolutionCarsWaitAndDriveOnWhenClear) {
    SetUpRoad(false);
    PlaceWall(1.5f);
    Frame(150);
    EXPECT_EQ(car->stuckState(), AIDriver::StuckState::NotStuck);
    EXPECT_EQ(car->effectiveSpeed(), 0.0f);
    EXPECT_GT(car->stuckTime(), 1.0f);
    engine::Destroy(wall);
    Frame(30);
    EXPECT_GT(car->transform().position().x, 0.5f);
}

TEST_F(DriverDistanceTest, SpeedModifierStopsOrSpeedsUpButObstaclesStillSlow) {
    SetUpRoad();
    car->speedModifier = 0.0f;
    Check();
    EXPECT_EQ(car->effectiveSpeed(), 0.0f);
    const glm::vec3 at = car->transform().position();
    Frame(10);
    EXPECT_EQ(car->transform().position(), at);
    car->speedModifier = 2.0f;
    Check();
    EXPECT_FLOAT_EQ(car->effectiveSpeed(), 4.0f);
    // Stopped by the sensor, an obstacle in the slowing band still lets it creep.
    car->speedModifier = 0.0f;
    PlaceWall(car->transform().position().x + 4.0f);
    Check();
    EXPECT_GT(car->effectiveSpeed(), 0.0f);
}

TEST_F(TrafficTest, CarWithoutAPathLogsOnceAndStays) {
    MakeGraph({{0, 0, 0}, {20, 0, 0}}, {{0, 1}, {1, 0}});
    AIDriver* car = MakeCar("Car", traffic->gameObject(), {0, 0, 0});
    Frame();
    ASSERT_TRUE(car->isSpawned);
    // The road it is on disappears: the next crossing's links are gone.
    points[1]->lines.clear();
    points[1]->PrepareCurveCache();
    engine::LogCapture log;
    const glm::vec3 at = car->transform().position();
    Frame(60);
    int badCurveLines = 0;
    for (const auto& line : log.lines())
        if (line.text.rfind("bad curve from ", 0) == 0) ++badCurveLines;
    EXPECT_EQ(badCurveLines, 1);
    EXPECT_EQ(car->transform().position(), at);
}

} // namespace
