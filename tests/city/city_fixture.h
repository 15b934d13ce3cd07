#pragma once
// A small city in code: the game-manager object with a sound manager (null audio), one level whose
// day time the test picks, a physics world with a "Terrain" ground, and builders for buildings with
// stages of loose pieces, props and stand-in monsters. The bonus spawner and the monster body are
// stand-ins answering the city's seams.
#include <string>
#include <utility>
#include <vector>

#include "../sound/sound_fixture.h"
#include "city/ai_driver.h"
#include "city/city_seams.h"
#include "city/city_types.h"
#include "city/destructibles.h"
#include "city/traffic.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/physics_world.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/time/random.h"

// Spawns nothing: each request is kept in call order with its type and position, and the list
// grows for as long as the object lives.
class FakeBonusSpawner : public engine::Behaviour, public IBonusDropper {
public:
    std::vector<std::pair<LevelTaskType, glm::vec3>> drops;
    void SpawnAllBonuses(LevelTaskType taskType, const glm::vec3& position) override { drops.emplace_back(taskType, position); }
};

// A test can flip the flag at any time to make the same body answer as the player or as another
// monster.
class FakeCityMonster : public engine::Behaviour, public ICityMonster {
public:
    bool human = true;
    bool IsHumanPlayer() override { return human; }
};

// Index i means the same stage in all four lists and in the controller's buildingParts;
// pieces[i][k] is piece k of stage i. These are plain pointers, so they are not cleared when the
// world destroys an object.
struct CityTestBuilding {
    BuildingController* controller = nullptr;
    std::vector<engine::GameObject*> meshes, broken, fx;
    std::vector<std::vector<engine::Rigidbody*>> pieces;
};

class CityFixture : public SoundFixture {
protected:
    engine::PhysicsWorld* physics = nullptr;
    // Stays null when MakeCityGame is told to leave the spawner out, so such a test must not read
    // drops through it.
    FakeBonusSpawner* bonuses = nullptr;
    SoundManager* sound = nullptr;

    // The base runs first because the world that the physics is installed into is not made here.
    // The fixed seed makes random choices repeat from run to run.
    void SetUp() override {
        SoundFixture::SetUp();
        engine::RegisterPhysicsTypes();
        engine::RegisterRenderTypes();
        RegisterCityTypes();
        engine::Random::InitState(7);
        physics = &engine::PhysicsWorld::Install(*world);
    }

    // The managers with one level of the given day time, a bonus spawner and the ground.
    void MakeCityGame(DayNightTime dayTime = DayNightTime::Day, bool withBonusSpawner = true) {
        // The pieces join into one JSON object, for night {"scene": "S", "unlocked": true,
        // "dayTime": "Night"}; any value but Night is written as Day.
        WriteAsset("L0", std::string(R"({"scene": "S", "unlocked": true, "dayTime": ")") +
                             (dayTime == DayNightTime::Night ? "Night" : "Day") + R"("})");
        WriteAsset("M0", "{}");
        ManagerSetup setup;
        setup.levels = {"L0"};
        // One monster asset listed twice gives two entries to select from.
        setup.monsters = {"M0", "M0"};
        sound = MakeGame(setup, GameSounds());
        if (withBonusSpawner) bonuses = world->CreateGameObject("BonusSpawner")->AddComponent<FakeBonusSpawner>();
        engine::GameObject* ground = world->CreateGameObject("Ground");
        ground->SetTag("Terrain");
        ground->AddComponent<engine::TerrainCollider>();
        Frame();
        Data().selectedMonster = 1;
    }

    // Every call makes a new material, so changing one mesh's values leaves the others alone. Both
    // start at 0.5, which leaves room to see them rise or fall.
    static engine::MaterialPtr LitMaterial() {
        auto material = std::make_shared<engine::Material>("CityLit");
        material->SetFloat("_EmissionStrength", 0.5f);
        material->SetFloat("_LightMapPower", 0.5f);
        return material;
    }

    // The position is relative to the parent, so pieces move with their building.
    engine::GameObject* MakePiece(const char* name, engine::GameObject* parent, const glm::vec3& local) {
        engine::GameObject* piece = world->CreateGameObject(name, parent);
        piece->transform().SetLocalPosition(local);
        piece->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.4f));
        piece->AddComponent<engine::Rigidbody>();
        piece->AddComponent<BrickColliderScript>();
        return piece;
    }

    // A building at `position` with one stage per threshold, each with `piecesPerStage` loose pieces.
    CityTestBuilding MakeBuilding(std::vector<float> thresholds, const glm::vec3& position = {0, 0, 0},
                              int piecesPerStage = 2) {
        // The batch lasts until the function returns, so the whole building, thresholds included,
        // is put together inside it.
        engine::CreationBatch batch(*world);
        CityTestBuilding b;
        engine::GameObject* root = world->CreateGameObject("Building");
        root->SetTag("Building");
        root->transform().SetPosition(position);
        auto* box = root->AddComponent<engine::BoxCollider>();
        box->SetSize(glm::vec3(2.0f, 4.0f, 2.0f));
        // Half the height of 4 as the centre puts the box from y 0 to 4, standing on the given
        // position instead of half sunk.
        box->SetCenter(glm::vec3(0.0f, 2.0f, 0.0f));
        b.controller = root->AddComponent<BuildingController>();
        for (size_t i = 0; i < thresholds.size(); ++i) {
            const std::string n = std::to_string(i);
            engine::GameObject* mesh = world->CreateGameObject("Mesh" + n, root);
            mesh->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MakePrimitive(engine::PrimitiveType::Cube));
            mesh->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(LitMaterial());
            engine::GameObject* broken = world->CreateGameObject("Broken" + n, root);
            std::vector<engine::Rigidbody*> pieces;
            // Pieces sit 1 apart in x and each stage 1.5 higher: piece 1 of stage 1 is at (1, 2.5,
            // 0). With boxes 0.4 wide they start without touching.
            for (int k = 0; k < piecesPerStage; ++k)
                pieces.push_back(MakePiece(("Piece" + n + "_" + std::to_string(k)).c_str(), broken,
                                           glm::vec3(static_cast<float>(k), 1.0f + 1.5f * static_cast<float>(i), 0.0f))
                                     ->GetComponent<engine::Rigidbody>());
            engine::GameObject* fx = world->CreateGameObject("FX" + n, root);
            // Thresholds go in as the caller ordered them, unsorted.
            b.controller->buildingParts.push_back({mesh, broken, fx, thresholds[i]});
            b.meshes.push_back(mesh);
            b.broken.push_back(broken);
            b.fx.push_back(fx);
            b.pieces.push_back(pieces);
        }
        return b;
    }

    // A stand-in monster: a transform-driven body tagged "Gorlax", facing +z.
    engine::GameObject* MakeMonster(const glm::vec3& position, bool withBody = true) {
        engine::GameObject* monster = world->CreateGameObject("Monster");
        monster->SetTag("Gorlax");
        monster->transform().SetPosition(position);
        monster->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1.0f));
        auto* body = monster->AddComponent<engine::Rigidbody>();
        body->SetType(engine::RigidbodyType::TransformDriven);
        body->SetUseGravity(false);
        // Without this component the object still has its tag, box and rigidbody, but nothing on
        // it answers as an ICityMonster.
        if (withBody) monster->AddComponent<FakeCityMonster>();
        return monster;
    }

    int Stat(LevelTaskType type) { return Session().GetStat(type); }
    int Plays(const std::string& clip) { return backend->CountPlays(clip); }
    // Adds up both crash clips, so a check holds whichever of them was played.
    int BuildingCrashPlays() { return Plays("Building_Crash0") + Plays("Building_Crash1"); }
};
