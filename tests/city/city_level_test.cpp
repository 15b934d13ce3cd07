// The shipped levels in the whole game, as a player meets them: each opens on its landmark, cars come
// and go at the controller's speeds and react to the monster, the monster cannot leave the city, it
// wades in the city's water, and a boss level's arena closes round both monsters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "app/game_setup.h"
#include "city/ai_driver.h"
#include "city/destructibles.h"
#include "city/play_area.h"
#include "core/level_session.h"
#include "enemies/boss_manager.h"
#include "monster/camera_controller.h"
#include "monster/monster_selector.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "sound/sound_manager.h"
#include "support/shipped_levels.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// One shipped level, started the way the map starts it, in its own world and data folder.
class ShippedLevelRun {
public:
    ShippedLevelRun(int level, const std::string& mode) {
        engine::Log::SetConsoleEnabled(false);
        m_dir = std::filesystem::temp_directory_path() /
                ("stomp_city_level_" + std::to_string(::getpid()) + "_" + std::to_string(level) + mode);
        std::filesystem::remove_all(m_dir);
        engine::LaunchOptions options;
        options.headless = true;
        options.dataDir = m_dir.string();
        options.level = level;
        options.mode = mode;
        options.seed = 3;
        ConfigureGame(options);
        StartGame(world, options);
        const std::string scene = test_support::ShippedLevelScenes().at(static_cast<size_t>(level - 1));
        for (int i = 0; i < 600 && world.activeScene().name() != scene; ++i) world.Tick(kFrame);
        loaded = world.activeScene().name() == scene;
        world.Tick(kFrame);
    }
    ~ShippedLevelRun() {
        SoundManager::ResetRunState();
        std::filesystem::remove_all(m_dir);
    }
    void RunFor(double seconds) {
        for (double t = 0.0; t < seconds; t += kFrame) world.Tick(kFrame);
    }
    engine::GameObject* Monster() { return MonsterSelector::Player(); }

    engine::World world;
    bool loaded = false;

private:
    std::filesystem::path m_dir;
};

std::vector<int> LevelNumbers(bool bossOnly = false) {
    std::vector<int> numbers;
    const auto levels = test_support::ShippedLevels();
    for (size_t i = 0; i < levels.size(); ++i)
        if (!bossOnly || levels[i].bossMode) numbers.push_back(static_cast<int>(i) + 1);
    return numbers;
}

// The rectangle the level's buildings (and boats) stand in.
struct Box {
    glm::vec2 lo{1e9f}, hi{-1e9f};
    void Add(const glm::vec3& p) {
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
    float Outside(const glm::vec3& p) const {
        return std::max({lo.x - p.x, p.x - hi.x, lo.y - p.z, p.z - hi.y, 0.0f});
    }
};

class EveryShippedLevel : public ::testing::TestWithParam<int> {};

// Nobody steers for five minutes: the monster runs on ahead and the edge of the city turns it along,
// never out past the last buildings into the countryside.
TEST_P(EveryShippedLevel, TheMonsterStaysInTheCityWithNobodySteering) {
    ShippedLevelRun run(GetParam(), "free");
    ASSERT_TRUE(run.loaded);
    Box city;
    for (BuildingController* b : run.world.FindObjectsOfType<BuildingController>()) city.Add(b->transform().position());
    // The city's water is the city's too: its boats, and the buoys that mark how far a monster wades.
    for (UtilityController* p : run.world.FindObjectsOfType<UtilityController>())
        if (p->objectType == LevelTaskType::Boats) city.Add(p->transform().position());
    for (engine::Renderer* r : run.world.FindObjectsOfType<engine::Renderer>())
        if (r->gameObject()->name().rfind("Buoy_", 0) == 0) city.Add(r->transform().position());
    engine::GameObject* monster = run.Monster();
    ASSERT_NE(monster, nullptr);
    float farthest = 0.0f, walked = 0.0f;
    glm::vec3 last = monster->transform().position();
    for (double t = 0.0; t < 300.0; t += 1.0) {
        run.RunFor(1.0);
        const glm::vec3 at = monster->transform().position();
        walked += glm::length(at - last);
        last = at;
        farthest = std::max(farthest, city.Outside(at));
    }
    EXPECT_GT(walked, 30.0f); // it did walk, into the edge
    // At most the outer buildings' half block, the rim street and the verge to the hedge: the edge
    // stays tight round the city, no long empty walk along it.
    EXPECT_LT(farthest, 20.0f);
}

// Each level opens on its landmark: the monster starts clear of every building and prop, and in the
// camera's first shot the top of a landmark building is in the picture with nothing of the city in
// front of it.
TEST_P(EveryShippedLevel, TheLevelOpensOnItsLandmarkFromAStartClearOfTheCity) {
    ShippedLevelRun run(GetParam(), "normal");
    ASSERT_TRUE(run.loaded);
    engine::GameObject* monster = run.Monster();
    ASSERT_NE(monster, nullptr);
    const glm::vec3 start = monster->transform().position();
    auto clearOf = [&](engine::Component* c) {
        const engine::Collider* collider = c->gameObject()->GetComponent<engine::Collider>();
        if (!collider || !collider->enabled()) return;
        const engine::Bounds b = collider->bounds();
        const float room = 1.0f; // about the monster's own radius
        EXPECT_FALSE(start.x > b.min().x - room && start.x < b.max().x + room && start.z > b.min().z - room &&
                     start.z < b.max().z + room)
            << "the monster starts inside " << c->gameObject()->name();
    };
    for (BuildingController* b : run.world.FindObjectsOfType<BuildingController>()) clearOf(b);
    for (UtilityController* p : run.world.FindObjectsOfType<UtilityController>())
        if (p->transform().position().y > -1.0f) clearOf(p); // parked traffic waits below ground

    engine::GameObject* landmark = run.world.FindByName("Landmark");
    ASSERT_NE(landmark, nullptr);
    const auto* rig = run.world.FindObjectOfType<CameraController>();
    ASSERT_NE(rig, nullptr);
    const engine::Camera* camera = rig->gameObject()->GetComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    const glm::vec3 eye = camera->transform().position();
    std::vector<std::string> seen;
    for (BuildingController* b : landmark->GetComponentsInChildren<BuildingController>()) {
        const engine::Bounds box = b->gameObject()->GetComponent<engine::Collider>()->bounds();
        const glm::vec3 top = box.center + glm::vec3(0.0f, box.extents.y * 0.6f, 0.0f);
        const glm::vec3 onScreen = camera->WorldToScreenPoint(top);
        if (onScreen.z <= 0.0f || onScreen.x < 0.0f || onScreen.y < 0.0f ||
            onScreen.x > static_cast<float>(camera->pixelWidth()) || onScreen.y > static_cast<float>(camera->pixelHeight()))
            continue;
        // The city in front of it: a building or prop of its own that the look from the eye goes through.
        bool hidden = false;
        for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(eye, glm::normalize(top - eye), glm::length(top - eye),
                                                                       engine::LayerMasks::DefaultRaycast,
                                                                       engine::QueryTriggerInteraction::Ignore)) {
            const engine::GameObject* in = hit.collider->gameObject();
            const bool city = in->GetComponentInParent<BuildingController>() || in->GetComponentInParent<UtilityController>();
            if (city && !in->transform().IsChildOf(&landmark->transform())) hidden = true;
        }
        if (!hidden) seen.push_back(b->gameObject()->name());
    }
    EXPECT_FALSE(seen.empty()) << "no landmark building shows in the opening shot";
}

// The landmark is a real part of the city: everything of it with a collider stands on the ground (or
// the water's bed), and its buildings come down under the monster's blows and count for the level.
TEST_P(EveryShippedLevel, ItsLandmarkStandsOnTheGroundAndItsBuildingsComeDownAndCount) {
    ShippedLevelRun run(GetParam(), "normal");
    ASSERT_TRUE(run.loaded);
    engine::GameObject* landmark = run.world.FindByName("Landmark");
    ASSERT_NE(landmark, nullptr);
    for (engine::Collider* c : landmark->GetComponentsInChildren<engine::Collider>()) {
        if (c->gameObject()->GetComponent<engine::Rigidbody>()) continue; // loose pieces, not yet fallen
        EXPECT_LT(c->bounds().min().y, 0.6f) << c->gameObject()->name() << " floats";
    }
    const std::vector<BuildingController*> buildings = landmark->GetComponentsInChildren<BuildingController>();
    ASSERT_FALSE(buildings.empty());
    const int before = LevelManager::Instance()->GetStat(LevelTaskType::Buildings);
    for (BuildingController* b : buildings) {
        b->HandleUpdate(1.0f, glm::vec3(1, 0, 0));
        EXPECT_FALSE(b->IsAlive()) << b->gameObject()->name();
        EXPECT_TRUE(b->IsStageBroken(b->buildingParts.size() - 1)) << b->gameObject()->name();
    }
    run.RunFor(0.5);
    EXPECT_EQ(LevelManager::Instance()->GetStat(LevelTaskType::Buildings), before + static_cast<int>(buildings.size()));
}

// Traffic: no two cars start on one spot, every car drives at the controller's speeds, and cars leave
// the city and come back.
TEST_P(EveryShippedLevel, CarsStartApartDriveAtTheControllersSpeedsAndComeAndGo) {
    ShippedLevelRun run(GetParam(), "normal");
    ASSERT_TRUE(run.loaded);
    const std::vector<AIDriver*> cars = run.world.FindObjectsOfType<AIDriver>();
    ASSERT_FALSE(cars.empty());
    const TrafficController* traffic = cars.front()->gameObject()->GetComponentInParent<TrafficController>();
    ASSERT_NE(traffic, nullptr);
    std::set<const CrossPoint*> starts;
    for (AIDriver* car : cars) {
        EXPECT_TRUE(starts.insert(car->from()).second) << car->gameObject()->name() << " starts where another does";
        EXPECT_GE(car->moveSpeed, traffic->minSpeed);
        EXPECT_LE(car->moveSpeed, traffic->maxSpeed);
    }
    std::vector<engine::Ref<AIDriver>> refs(cars.begin(), cars.end());
    int left = 0, cameBack = 0;
    std::vector<bool> wasParked(refs.size(), false);
    for (int second = 0; second < 90; ++second) {
        run.RunFor(1.0);
        for (size_t i = 0; i < refs.size(); ++i) {
            AIDriver* car = refs[i].get();
            if (!car) continue;
            if (!car->isSpawned && !wasParked[i]) ++left;
            if (car->isSpawned && wasParked[i]) ++cameBack;
            wasParked[i] = !car->isSpawned;
            if (car->isSpawned) {
                EXPECT_GE(car->moveSpeed, traffic->minSpeed);
                EXPECT_LE(car->moveSpeed, traffic->maxSpeed);
            }
        }
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(cameBack, 0);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, EveryShippedLevel, ::testing::ValuesIn(LevelNumbers()));

// The first car on a straight stretch, its position and heading, or nullptr.
AIDriver* CarOnTheRoad(ShippedLevelRun& run) {
    for (AIDriver* car : run.world.FindObjectsOfType<AIDriver>()) {
        const glm::vec3 p = car->transform().position();
        if (car->isSpawned && car->stuckState() == AIDriver::StuckState::NotStuck && p.y > -0.5f &&
            car->effectiveSpeed() > 1.0f)
            return car;
    }
    return nullptr;
}

// The monster steps onto the road in front of a car: it stops. It steps in behind one: it speeds off.
TEST(CityLevel, ACarAheadOfTheMonsterStopsAndOneBehindSpeedsOff) {
    ShippedLevelRun run(1, "free");
    ASSERT_TRUE(run.loaded);
    run.RunFor(25.0); // the cars come in from the tunnels
    engine::GameObject* monster = run.Monster();
    ASSERT_NE(monster, nullptr);
    for (bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "monster ahead" : "monster behind");
        AIDriver* car = CarOnTheRoad(run);
        ASSERT_NE(car, nullptr);
        const engine::Transform& t = car->transform();
        // Ahead: facing the car, a few units up the road. Behind: just behind it, facing the same way.
        // The monster would walk on; it is held on its spot the way a player stands still.
        glm::vec3 spot = t.position() + t.forward() * (ahead ? 6.0f : -4.0f);
        spot.y = monster->transform().position().y;
        const glm::vec3 facing = t.forward() * (ahead ? -1.0f : 1.0f);
        auto hold = [&](double seconds) {
            for (double s = 0.0; s < seconds; s += kFrame) {
                monster->transform().SetPosition(spot);
                monster->transform().LookAt(spot + facing);
                run.world.Tick(kFrame);
            }
        };
        hold(1.2);
        if (ahead) {
            EXPECT_EQ(car->speedModifier, 0.0f);
            const glm::vec3 before = car->transform().position();
            hold(0.5);
            EXPECT_LT(glm::length(car->transform().position() - before), 0.3f);
        } else {
            EXPECT_EQ(car->speedModifier, 2.0f);
            EXPECT_GT(car->effectiveSpeed(), car->moveSpeed * 1.5f);
        }
        monster->transform().SetPosition({0.0f, monster->transform().position().y, 0.0f});
        run.RunFor(1.0);
    }
}

// Where the city has water the monster wades: its feet go below the water footsteps' line.
TEST(CityLevel, TheMonsterWadesInTheCitysWater) {
    int tried = 0;
    for (int level : LevelNumbers()) {
        ShippedLevelRun run(level, "free");
        ASSERT_TRUE(run.loaded);
        const std::vector<WaterArea*> water = run.world.FindObjectsOfType<WaterArea>();
        const std::vector<PlayArea*> areas = run.world.FindObjectsOfType<PlayArea>();
        if (water.empty()) continue;
        SCOPED_TRACE("level " + std::to_string(level));
        ++tried;
        ASSERT_EQ(areas.size(), 1u);
        engine::GameObject* monster = run.Monster();
        ASSERT_NE(monster, nullptr);
        // A point of the water inside the play area, well in from the shore.
        const PlayArea& area = *areas.front();
        glm::vec3 spot(0.0f);
        bool found = false;
        for (float x = -200.0f; x <= 200.0f && !found; x += 2.0f)
            for (float z = -200.0f; z <= 200.0f && !found; z += 2.0f) {
                const glm::vec3 p(x, 0.0f, z);
                if (area.Contains(p) && area.GroundHeight(x, z) < -0.7f) {
                    spot = p;
                    found = true;
                }
            }
        ASSERT_TRUE(found);
        // Held on the spot (it would walk on), its height left to the ground under it.
        for (double t = 0.0; t < 2.0; t += kFrame) {
            monster->transform().SetPosition({spot.x, monster->transform().position().y, spot.z});
            run.world.Tick(kFrame);
        }
        EXPECT_LT(monster->transform().position().y, SoundManager::kWaterHeight);
        // Back on land it stands on the ground again.
        for (double t = 0.0; t < 2.0; t += kFrame) {
            monster->transform().SetPosition({0.0f, monster->transform().position().y, 0.0f});
            run.world.Tick(kFrame);
        }
        EXPECT_NEAR(monster->transform().position().y, 0.0f, 1e-3f);
    }
    EXPECT_GT(tried, 0);
}

class BossLevel : public ::testing::TestWithParam<int> {};

// The boss walking into its arena alone closes nothing, nor does the player before the city's tasks
// are done; the player walking in after them closes the walls, the boss is brought in with them, and
// both stay inside while they fight.
TEST_P(BossLevel, TheArenaClosesRoundBothMonstersWhenThePlayerWalksIn) {
    ShippedLevelRun run(GetParam(), "normal");
    ASSERT_TRUE(run.loaded);
    std::vector<ArenaWallsTrigger*> triggers = run.world.FindObjectsOfType<ArenaWallsTrigger>();
    ASSERT_EQ(triggers.size(), 1u);
    ArenaWallsTrigger* trigger = triggers.front();
    ASSERT_EQ(trigger->toEnable.size(), 1u);
    engine::GameObject* walls = trigger->toEnable.front().get();
    ASSERT_NE(walls, nullptr);
    PlayerColliderScript* boss = BossManager::ActiveBoss();
    ASSERT_NE(boss, nullptr);
    engine::GameObject* monster = run.Monster();
    ASSERT_NE(monster, nullptr);
    const glm::vec3 centre = trigger->transform().position();

    boss->transform().SetPosition({centre.x, boss->transform().position().y, centre.z});
    run.RunFor(1.0);
    EXPECT_FALSE(walls->activeSelf());

    // The boss leaves; the player walks in from the arena's edge, first before the tasks are done.
    boss->transform().SetPosition({centre.x + 60.0f, boss->transform().position().y, centre.z});
    run.RunFor(1.0);
    auto walkIn = [&] {
        monster->transform().SetPosition({centre.x + 40.0f, monster->transform().position().y, centre.z - 40.0f});
        run.RunFor(0.5);
        monster->transform().SetPosition({centre.x, monster->transform().position().y, centre.z - 3.0f});
        run.RunFor(0.5);
    };
    walkIn();
    EXPECT_FALSE(walls->activeSelf()) << "closed before the city's tasks were done";
    // The city's tasks: buildings and props broken until every task but the boss's is done.
    LevelManager* session = LevelManager::Instance();
    ASSERT_NE(session, nullptr);
    for (BuildingController* b : run.world.FindObjectsOfType<BuildingController>()) {
        if (session->IsLevelTasksDone(LevelTaskType::Boss)) break;
        while (b->IsAlive()) b->HandleUpdate(1.0f, glm::vec3(1, 0, 0));
    }
    for (UtilityController* p : run.world.FindObjectsOfType<UtilityController>()) {
        if (session->IsLevelTasksDone(LevelTaskType::Boss)) break;
        if (p->objectType != LevelTaskType::HpBox) p->HandleUpdate(glm::vec3(1, 0, 0));
    }
    run.RunFor(0.5);
    ASSERT_TRUE(session->IsLevelTasksDone(LevelTaskType::Boss));
    walkIn();
    EXPECT_TRUE(walls->activeSelf());
    PlayArea* arena = walls->GetComponentInChildren<PlayArea>(true);
    ASSERT_NE(arena, nullptr);
    for (int second = 0; second < 30; ++second) {
        run.RunFor(1.0);
        EXPECT_TRUE(arena->Contains(monster->transform().position())) << "second " << second;
        if (boss->hpAmount > 0.0f) {
            EXPECT_TRUE(arena->Contains(boss->transform().position())) << "second " << second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, BossLevel, ::testing::ValuesIn(LevelNumbers(true)));

} // namespace
