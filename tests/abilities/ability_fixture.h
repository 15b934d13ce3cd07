#pragma once
// A level for the ability tests: the monster fixture's managers, HUD and monsters, plus solid stand-in
// buildings, enemy vehicles and ground for the ability objects to hit.
#include <string>
#include <vector>

#include "abilities/ability_types.h"
#include "city/destructibles.h"
#include "monster/monster_fixture.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_system.h"
#include "platform/physics/collider.h"
#include "platform/scene/world.h"

class AbilityFixture : public MonsterFixture {
public:
    // A building with a box collider of `size` whose centre is at `position`.
    TestBuilding* MakeSolidBuilding(const std::string& name, const glm::vec3& position, float hitPoints = 3.0f,
                                    const glm::vec3& size = glm::vec3(1.0f)) {
        TestBuilding* building = MakeBuilding(name, hitPoints);
        building->transform().SetPosition(position);
        building->gameObject()->AddComponent<engine::BoxCollider>()->SetSize(size);
        return building;
    }
    // A prop tagged "Utility" of the given task type (Enemies: an enemy vehicle), started.
    UtilityController* MakeProp(const std::string& name, const glm::vec3& position, LevelTaskType type) {
        engine::GameObject* object = world->CreateGameObject(name);
        object->SetTag("Utility");
        object->transform().SetPosition(position);
        object->AddComponent<engine::BoxCollider>();
        auto* prop = object->AddComponent<UtilityController>();
        prop->objectType = type;
        return prop;
    }
    engine::GameObject* MakeGround() {
        engine::GameObject* ground = world->CreateGameObject("Ground");
        ground->SetTag("Terrain");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
        return ground;
    }
    // Active objects of the scene with this name (copies made from templates or objects).
    int CountActive(const std::string& name) {
        int n = 0;
        for (engine::GameObject* root : world->activeScene().rootObjects()) n += CountIn(*root, name);
        return n;
    }
    static int CountIn(const engine::GameObject& object, const std::string& name) {
        if (!object.activeInHierarchy()) return 0;
        int n = object.name() == name ? 1 : 0;
        for (engine::GameObject* child : object.transform().children()) n += CountIn(*child, name);
        return n;
    }
    engine::NullAudioBackend& Audio() {
        return *world->GetSystem<engine::AudioSystem>()->backendAs<engine::NullAudioBackend>();
    }

protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        RegisterAbilityTypes();
    }
};
