/*
 * Checks which monster the selector shows for a saved selection, and how the proximity sensor sets
 * the speed of cars around that monster. Each test builds a selector with a chosen number of
 * children, stores the selection as a child index, and then asks the selector or runs a tick. The
 * sensor tests place cars under the sensor's object and read back the last speed modifier each was
 * given. Table tests rebuild the world for each row and must clear the list of monsters
 * themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "core/core_types.h"
#include "core/persistent_data_manager.h"
#include "look/look_types.h"
#include "monster/monster_seams.h"
#include "monster/monster_selector.h"
#include "monster/monster_types.h"
#include "monster/player_collider_script.h"
#include "platform/app/engine_setup.h"
#include "platform/io/data_folder.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace {
class TestCar : public engine::Behaviour, public IProximityCar {
public:
    // The cases expect 0, 1 or 2, so a value of -1 shows that the sensor has not reached this car
    // at all.
    float speedModifier = -1.0f;
    void SetSpeedModifier(float modifier) override { speedModifier = modifier; }
};

// A bare world: the saved state and a selector with plain monster children (a body each).
class SelectorTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::World> world;
    std::filesystem::path dir;
    PersistentDataManager* data = nullptr;
    MonsterSelector* selector = nullptr;
    // The world owns these objects and TearDown does not empty the list. A test that rebuilds the
    // world clears it by hand, otherwise index 0 would still point at a destroyed monster.
    std::vector<engine::GameObject*> monsters;

    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        engine::RegisterEngineTypes();
        RegisterCoreTypes();
        RegisterMonsterTypes();
        RegisterLookTypes(); // the monster and camera templates carry the look
        dir = std::filesystem::temp_directory_path() / ("stomp_selector_" + std::to_string(::getpid()));
        // The folder name depends on the process alone, so tests in one run share it. Removing it
        // first keeps the saved state of an earlier test out of this one.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::SetPersistentDataPath(dir.string());
        world = std::make_unique<engine::World>();
        data = world->CreateGameObject("GameManager")->AddComponent<PersistentDataManager>();
    }
    void TearDown() override {
        // The world goes first, so components are destroyed while the data path is still set and
        // its folder still exists.
        world.reset();
        engine::SetPersistentDataPath("");
        std::filesystem::remove_all(dir);
    }
    void MakeSelector(int children) {
        // The batch stays open until the function returns, so the selector and its children are
        // created as one group, although the selector is added before any child exists. The order
        // of creation is the index that the saved selection refers to.
        engine::CreationBatch batch(*world);
        engine::GameObject* object = world->CreateGameObject("MonsterSelector");
        selector = object->AddComponent<MonsterSelector>();
        for (int i = 0; i < children; ++i) {
            engine::GameObject* monster = world->CreateGameObject("Monster" + std::to_string(i), object);
            monster->AddComponent<PlayerColliderScript>();
            monsters.push_back(monster);
        }
    }
};
} // namespace

TEST_F(SelectorTest, TheSavedSelectionIsShownAndABadOneFallsBackToTheFirst) {
    struct Case { int saved; int shown; bool warned; };
    // Six children make 0 to 5 the valid indices. 3 is shown as saved, while 9 and -1 each lie
    // outside one end, fall back to 0, log the warning and have the saved value corrected to 0.
    for (const Case c : {Case{3, 3, false}, Case{9, 0, true}, Case{-1, 0, true}}) {
        SCOPED_TRACE(c.saved);
        TearDown();
        monsters.clear();
        SetUp();
        MakeSelector(6);
        data->selectedMonster = c.saved;
        engine::LogCapture log;
        // No tick has run since the selection was stored, so this call itself has to read the save
        // and switch the children. The log capture is opened before it to catch the warning.
        ASSERT_EQ(MonsterSelector::Player(), monsters[static_cast<size_t>(c.shown)]);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(monsters[static_cast<size_t>(i)]->activeSelf(), i == c.shown);
        EXPECT_EQ(MonsterSelector::GetColliderScript(), monsters[static_cast<size_t>(c.shown)]->GetComponent<PlayerColliderScript>());
        EXPECT_EQ(data->selectedMonster, c.shown);
        bool warned = false;
        for (const auto& line : log.lines()) warned = warned || line.text == "Bad player offset, resetting to default";
        EXPECT_EQ(warned, c.warned);
        // The seams the folders below ask answer with the same monster.
        EXPECT_EQ(selector->PlayerBody(), static_cast<IMonsterBodyStatus*>(MonsterSelector::GetColliderScript()));
    }
}

// The tick puts selection 1 into force first, so showing monster 2 proves that UpdateActivePlayer
// reads the save again. Once its object is inactive, the selector reports a null player and logs
// why, although its children still exist.
TEST_F(SelectorTest, AHiddenSelectorHasNoPlayerAndReselectionFollowsTheSave) {
    MakeSelector(3);
    data->selectedMonster = 1;
    world->Tick(0.02);
    data->selectedMonster = 2;
    selector->UpdateActivePlayer();
    EXPECT_EQ(MonsterSelector::Player(), monsters[2]);
    float height = 0.0f;
    EXPECT_TRUE(selector->PlayerMonsterHeight(height));
    selector->gameObject()->SetActive(false);
    engine::LogCapture log;
    EXPECT_EQ(MonsterSelector::Player(), nullptr);
    // This has to stop the test when nothing was logged, because back() on an empty list is
    // undefined.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text, "Player is not alive");
}

// Cars 1 unit from the sensing point, pointing at it, away from it or side-on, for two sector widths.
TEST_F(SelectorTest, CarsAheadStopAndCarsBehindFleeWithinTheSector) {
    struct Case { float sector; float headingDegrees; float modifier; };
    // Heading 0 points at the sensing point; 180 away from it; 90 side-on.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f}, {0.0f, 80.0f, 0.0f}, {0.0f, 90.0f, 1.0f}, {0.0f, 100.0f, 2.0f}, {0.0f, 180.0f, 2.0f},
        {0.7f, 45.0f, 0.0f}, {0.7f, 46.0f, 1.0f}, {0.7f, 134.0f, 1.0f}, {0.7f, 135.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sector " << c.sector << " heading " << c.headingDegrees);
        TearDown();
        monsters.clear();
        SetUp();
        MakeSelector(1);
        data->selectedMonster = 0;
        engine::GameObject* sensorObject = world->CreateGameObject("Traffic");
        auto* sensor = sensorObject->AddComponent<MonsterProximitySensor>();
        sensor->sector = c.sector;
        engine::GameObject* carObject = world->CreateGameObject("Car", sensorObject);
        auto* car = carObject->AddComponent<TestCar>();
        // The monster at the origin facing +z: the sensing point is (0, 0, 1). The car sits 1 unit
        // to its -x side; heading 0 faces +x, towards the point.
        carObject->transform().SetPosition({-1, 0, 1});
        // A yaw of 90 degrees faces +x, so heading 0 points at the sensing point. Heading 180
        // gives a yaw of -90, which faces -x, away from it.
        carObject->transform().SetEulerAngles({0, 90.0f - c.headingDegrees, 0});
        world->Tick(0.02);
        sensor->CheckCars();
        EXPECT_FLOAT_EQ(car->speedModifier, c.modifier);
    }
}

TEST_F(SelectorTest, ACarOutOfRangeOrDisabledAtTheCheck) {
    MakeSelector(1);
    data->selectedMonster = 0;
    engine::GameObject* sensorObject = world->CreateGameObject("Traffic");
    auto* sensor = sensorObject->AddComponent<MonsterProximitySensor>();
    auto* near = world->CreateGameObject("Near", sensorObject)->AddComponent<TestCar>();
    near->transform().SetPosition({0, 0, 2}); // facing +z, away from the point behind it: flees
    auto* far = world->CreateGameObject("Far", sensorObject)->AddComponent<TestCar>();
    // This car is 9 units from the sensing point at z = 1, out of range, so it gets the normal
    // modifier of 1 although it faces the same way as the near one.
    far->transform().SetPosition({0, 0, 10});
    world->Tick(0.02);
    sensor->CheckCars();
    EXPECT_FLOAT_EQ(near->speedModifier, 2.0f);
    EXPECT_FLOAT_EQ(far->speedModifier, 1.0f);
    near->SetEnabled(false);
    // At this distance an enabled car would be set back to 1, so the 2 that remains shows that the
    // check passed over it.
    near->transform().SetPosition({0, 0, 50});
    sensor->CheckCars();
    EXPECT_FLOAT_EQ(near->speedModifier, 2.0f); // disabled during the check: keeps what it had
    // The check runs by itself every half second.
    far->transform().SetPosition({0, 0, 2});
    // 30 ticks of 0.02 s make 0.6 s, enough for at least one check by the sensor's own timer. The
    // far car now stands 1 unit ahead of the point, facing away, and so flees.
    for (int i = 0; i < 30; ++i) world->Tick(0.02);
    EXPECT_FLOAT_EQ(far->speedModifier, 2.0f);
}
