/*
 * Varies how a level looks by drawing models, colours and texture shifts at random, and switches
 * objects for free mode and cheat mode. The random parts work in place on their own object or its
 * children, and an empty list leaves things as they were. Spawned models are marked as not saved,
 * so a scene write does not pick up one run's draw.
 */
#include "city/scene_dressing.h"

#include "core/game_manager.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "platform/log/log.h"
#include "platform/render/mesh.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"

namespace {
// The list must not be empty, so callers check first. The upper bound is exclusive: three entries
// give index 0, 1 or 2.
template <class T> const T& PickUniform(const std::vector<T>& list) {
    return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}
} // namespace

void CarRandomizer::Awake() {
    if (carTemplates.empty()) return; // keep the placeholder rather than leave the car without a body
    // Comes before the new model is made, so that child 0 is still the placeholder.
    if (transform().childCount() > 0) engine::Destroy(transform().GetChild(0)->gameObject());
    // Made at run time: scene writes keep the authored placeholder, not the model drawn this run.
    if (engine::GameObject* model = engine::Instantiate(PickUniform(carTemplates), gameObject())) model->SetDontSave(true);
}

void CarColorRandomizer::Awake() {
    engine::Renderer* renderer = carMesh.get();
    if (colors.empty() || !renderer) return;
    const engine::Color& color = PickUniform(colors);
    engine::MaterialPropertyBlock block;
    // Reads the existing overrides first, so that setting the block back changes the two colours
    // and keeps the rest.
    renderer->GetPropertyBlock(block);
    block.SetColor("_Color", color);
    block.SetColor("_MainColor", color);
    renderer->SetPropertyBlock(block);
}

void ContainerRandomizer::Awake() {
    float offset = 0.0f;
    const std::vector<engine::MeshFilter*> filters = gameObject()->GetComponentsInChildren<engine::MeshFilter>(true);
    for (size_t i = 0; i < filters.size(); ++i) {
        // The draw comes before the mesh check, so a filter without a mesh still uses one. A draw
        // of 3 shifts v by 0.5, and index 1 reuses the shift of index 0.
        if (i != 1) offset = static_cast<float>(engine::Random::Range(0, 7)) / 6.0f;
        engine::Mesh* mesh = filters[i]->mesh();
        if (!mesh) continue;
        std::vector<glm::vec2> uv = mesh->uv();
        for (glm::vec2& coordinate : uv) coordinate.y += offset;
        mesh->SetUVs(std::move(uv));
    }
}

void TemplateRandomizer::InstantiateRandomTemplate() {
    if (templates.empty()) return;
    if (engine::GameObject* made = engine::Instantiate(PickUniform(templates), gameObject())) made->SetDontSave(true);
}

void MultipleObjectsEnabler::Enable(bool on) {
    for (const auto& object : objects) engine::SetActiveIfPresent(object.get(), on);
}

void FreeModeHider::Start() {
    if (LevelDataClass::levelMode() == LevelModeEnum::free) gameObject()->SetActive(false);
}

void CheatModeEnabler::OnCheatButton() {
    // Tests for equality, so with 10 required the tenth press acts and the eleventh does nothing.
    if (++m_pressCount != requiredPresses) return;
    if (GameManager* game = GameManager::Instance()) game->cheatMode = true;
    engine::Log::Info("Cheat Mode enabled");
    if (PersistentDataManager* data = PersistentDataManager::Instance())
        for (auto& level : data->levelData) level.unlocked = true;
    // The map screen lives in the screens folder; it is refreshed through its registered operation.
    std::vector<engine::Ref<engine::Component>> screens;
    if (engine::World* world = engine::World::Current())
        for (engine::GameObject* object : world->allObjects()) {
            if (!object->activeInHierarchy()) continue;
            for (const auto& component : object->components())
                if (component->typeName() == "UIMapScreen" && component->isActiveAndEnabled())
                    screens.emplace_back(component.get());
        }
    // Runs after the walk has finished, so an UpdateUI that adds or removes objects cannot disturb
    // the loop over the world's objects.
    for (const auto& screen : screens)
        if (engine::Component* c = screen.get()) engine::TypeRegistry::Invoke(*c, "UpdateUI");
}
