// The city's shipped templates: they build without a complaint, round-trip through the scene
// format, and every destructible is put together the way its component expects (stages with
// falling thresholds down to 0, broken looks made of loose pieces that clear themselves away).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "city/ai_driver.h"
#include "city/city_types.h"
#include "city/destructibles.h"
#include "core/core_types.h"
#include "platform/app/engine_setup.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/assets.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"

namespace {

// Collects the template names by the start of their file name, without the extension. None of the
// prefixes begins with another, so a name is added at most once: "CarModelVan" matches "CarModel"
// only.
std::vector<std::string> CityTemplates() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(STOMP_ASSETS_DIR) + "/templates")) {
        const std::string name = entry.path().stem().string();
        for (const char* prefix : {"Building", "Prop", "TrafficCar", "CarModel", "Tree"})
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    // Directory order is unspecified; sorting keeps the order of the run, and so of its failures,
    // the same everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a new world with physics but no game managers. Types are registered before
// anything is instantiated, and the asset cache is emptied so that no template loaded under an
// earlier directory is reused.
class CityTemplatesTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::World> world;
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        engine::RegisterEngineTypes();
        RegisterCoreTypes();
        RegisterCityTypes();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
        engine::Assets::ClearCache();
        world = std::make_unique<engine::World>();
        engine::PhysicsWorld::Install(*world);
    }
    void TearDown() override { world.reset(); }

    // Checks one broken look: hidden at first, and made of at least two bodies that are marked
    // loose and carry the script that clears them away. The null assertion returns from this
    // helper only, so the calling test carries on with its other checks.
    static void ExpectLoosePieces(engine::GameObject* broken) {
        ASSERT_NE(broken, nullptr);
        EXPECT_FALSE(broken->activeSelf());
        // The broken look is expected to be hidden, so the search has to include inactive objects;
        // otherwise it would find no pieces.
        const auto bodies = broken->GetComponentsInChildren<engine::Rigidbody>(true);
        EXPECT_GE(bodies.size(), 2u);
        for (engine::Rigidbody* body : bodies) {
            EXPECT_TRUE(body->loosePiece()) << body->gameObject()->name();
            EXPECT_NE(body->gameObject()->GetComponent<BrickColliderScript>(), nullptr) << body->gameObject()->name();
        }
    }
};

// Instantiates the templates one at a time, checks the parts that a building or prop component
// relies on, and removes each before the next. Trees and car models have neither component as a
// rule of the checks: for a template without one, only the clean build is tested.
TEST_F(CityTemplatesTest, EveryTemplateBuildsCleanlyAndDestructiblesAreWellFormed) {
    const std::vector<std::string> names = CityTemplates();
    // Without a minimum, an empty or wrong directory would let the loop pass without checking
    // anything.
    ASSERT_GE(names.size(), 20u);
    int tall = 0, low = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A capture per pass ties its lines to the template named in the trace.
        engine::LogCapture log;
        engine::GameObject* root = engine::Instantiate(engine::TemplateRef{name});
        ASSERT_NE(root, nullptr);
        for (const engine::LogLine& line : log.lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;

        if (auto* building = root->GetComponent<BuildingController>()) {
            EXPECT_EQ(root->tag(), "Building");
            EXPECT_NE(root->GetComponent<engine::BoxCollider>(), nullptr);
            const auto& stages = building->buildingParts;
            EXPECT_GE(stages.size(), 2u);
            EXPECT_LE(stages.size(), 4u);
            for (size_t i = 0; i < stages.size(); ++i) {
                EXPECT_TRUE(stages[i].buildingMesh && stages[i].buildingFX);
                ExpectLoosePieces(stages[i].brokenMesh.get());
                if (i > 0) {
                    // Strictly falling, so two stages can't share a threshold: 0.7, 0.3, 0 passes
                    // and 0.5, 0.5, 0 fails.
                    EXPECT_LT(stages[i].hpTrigger, stages[i - 1].hpTrigger);
                }
            }
            // A last threshold of 0 keeps the final stage standing until the hit points are used
            // up.
            EXPECT_FLOAT_EQ(stages.back().hpTrigger, 0.0f);
            (stages.size() >= 3 ? tall : low) += 1;
        }
        if (auto* prop = root->GetComponent<UtilityController>()) {
            EXPECT_TRUE(prop->buildingMesh && prop->buildingFX);
            ExpectLoosePieces(prop->brokenMesh.get());
            // A prop may have any kind of collider, while a building needs a box.
            EXPECT_NE(root->GetComponent<engine::Collider>(), nullptr);
            if (name != "PropContainer") {
                // A prop with no type would count towards no task; the container is the one
                // exception allowed here.
                EXPECT_NE(prop->objectType, LevelTaskType::None);
            }
        }
        engine::Destroy(root);
        // A tick of zero seconds lets the world process the removal without moving its clock, so
        // templates don't pile up.
        world->Tick(0.0);
    }
    // Three or more stages make a building tall and two make it low; the set must offer both
    // kinds.
    EXPECT_GE(tall, 2);
    EXPECT_GE(low, 2);
}

// Saves a fresh copy, builds a second object from that text and saves again. Comparing the whole
// text catches a lost field, a changed value or a different order, and ordered_json keeps the keys
// in the order they were written.
TEST_F(CityTemplatesTest, DestructibleTemplatesRoundTrip) {
    for (const std::string& name : CityTemplates()) {
        if (name.rfind("Building", 0) != 0 && name.rfind("Prop", 0) != 0) continue;
        if (name == "PropContainer") continue; // its liveries are drawn anew by every copy
        SCOPED_TRACE(name);
        engine::GameObject* root = engine::Instantiate(engine::TemplateRef{name});
        ASSERT_NE(root, nullptr);
        const std::string first = engine::SaveObjectsText({root});
        std::vector<engine::GameObject*> roots;
        // The first copy is still in the world here, so loading must not depend on it being gone.
        ASSERT_TRUE(engine::BuildFromDocument(*world, nlohmann::ordered_json::parse(first), name, nullptr, &roots));
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(engine::SaveObjectsText(roots), first);
        engine::Destroy(root);
        engine::Destroy(roots[0]);
        world->Tick(0.0);
    }
}

// Every city type with fields away from their defaults: save -> load -> save is stable. Objects
// start hidden, so nothing runs that would change them.
TEST_F(CityTemplatesTest, EveryCityTypeRoundTrips) {
    // Numbers in reference fields are ids within this document and may point at objects or
    // components. The two CrossPoints name each other (4 lists 7, 7 lists 4), so one of the links
    // points forward to something not yet read. ContainerRandomizer and FreeModeHider are given
    // without fields, so only their type is exercised.
    const char* text = R"({"format_version": 1, "objects": [
      {"id": 1, "name": "Road", "active": false, "components": [
        {"type": "TrafficController", "id": 2, "fields": {"movementType": "LeftSided", "crossroadsCurveFactor": 0.5,
          "crossroadsCurveSize": 7, "crossroadsWidth": 3.0, "crossroadsEntryOffset": 0.25, "crossroadsRouteOffset": 0.5,
          "carPool": 5, "spawnInterval": 2.5, "minSpeed": 1.5, "maxSpeed": 3.5, "tryToResolveJams": false}}],
       "children": [
        {"id": 3, "name": "A", "components": [{"type": "CrossPoint", "id": 4, "fields": {"lines": [7], "spawnPoint": true}}]},
        {"id": 5, "name": "Pool", "children": [{"id": 8, "name": "Car", "components": [
          {"type": "AIDriver", "id": 9, "fields": {"moveSpeed": 3.0, "carMinDistance": 1.5, "carSlowdownDistance": 6.0,
            "collisionMask": 256}}]}]},
        {"id": 6, "name": "B", "components": [{"type": "CrossPoint", "id": 7, "fields": {"lines": [4], "despawnPoint": true}}]}]},
      {"id": 10, "name": "Dressing", "active": false, "components": [
        {"type": "MeshRenderer", "id": 11},
        {"type": "CarRandomizer", "id": 12, "fields": {"carTemplates": ["CarModelVan"]}},
        {"type": "CarColorRandomizer", "id": 13, "fields": {"carMesh": 11, "colors": [[1, 0, 0, 1], [0, 0, 1, 1]]}},
        {"type": "ContainerRandomizer", "id": 14},
        {"type": "TemplateRandomizer", "id": 15, "fields": {"templates": ["TreeRound", "TreeTall"]}},
        {"type": "MultipleObjectsEnabler", "id": 16, "fields": {"objects": [1]}},
        {"type": "FreeModeHider", "id": 17},
        {"type": "CheatModeEnabler", "id": 18, "fields": {"requiredPresses": 4}},
        {"type": "UVScroller", "id": 19, "fields": {"scrollSpeed": 0.25, "rend": 11}},
        {"type": "RandomRotator", "id": 20, "fields": {"useScale": true}},
        {"type": "TimedDisable", "id": 21, "fields": {"time": 2.5}},
        {"type": "AnimationScript", "id": 22, "fields": {"isAnimated": true, "isRotating": true, "isFloating": true,
          "isScaling": true, "rotationAngle": [0, 90, 0], "rotationSpeed": 2.0, "floatSpeed": 0.01, "floatRate": 1.0,
          "startScale": [1, 1, 1], "endScale": [2, 2, 2], "scaleSpeed": 0.5, "scaleRate": 1.5}},
        {"type": "MirrorReflection", "id": 23, "fields": {"m_DisablePixelLights": false, "m_TextureSize": 128,
          "m_ClipPlaneOffset": 0.1, "m_ReflectLayers": 15}},
        {"type": "ArenaWallsTrigger", "id": 24, "fields": {"toEnable": [1], "toDisable": [10]}},
        {"type": "BrickColliderScript", "id": 25, "fields": {"killHeight": -5.0, "maxLifetime": 6.0}}]}]})";
    engine::LogCapture log;
    std::vector<engine::GameObject*> roots;
    ASSERT_TRUE(engine::BuildFromDocument(*world, nlohmann::ordered_json::parse(text), "types", nullptr, &roots));
    for (const engine::LogLine& line : log.lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    const std::string first = engine::SaveObjectsText(roots);
    // Comparing two saves can't notice a field dropped by the first load, since it would be absent
    // from both. These names, taken from several of the types, must therefore appear in the first
    // save.
    for (const char* field : {"crossroadsCurveSize", "despawnPoint", "collisionMask", "colors", "requiredPresses",
                              "endScale", "m_ReflectLayers", "toDisable", "maxLifetime"})
        EXPECT_NE(first.find(field), std::string::npos) << field;
    std::vector<engine::GameObject*> again;
    ASSERT_TRUE(engine::BuildFromDocument(*world, nlohmann::ordered_json::parse(first), "again", nullptr, &again));
    // The reloaded objects live beside the first set, and must still save to the same text.
    EXPECT_EQ(engine::SaveObjectsText(again), first);
}

} // namespace
