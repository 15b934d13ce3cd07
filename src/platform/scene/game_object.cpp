/*
 * Switches objects on and off and attaches components made by type name, leaving the effects of
 * both on the rest of the scene to the world.
 */
#include "platform/scene/game_object.h"

#include "platform/log/log.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"

namespace engine {

GameObject::GameObject(World* world, std::string name) : m_world(world), m_name(std::move(name)) {}
GameObject::~GameObject() = default;

void SetActiveIfPresent(GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    // Stored before the world propagates it, so the new state is what the object reports during
    // that call.
    m_activeSelf = active;
    m_world->PropagateActive(this);
}

bool GameObject::isDestroyScheduled() const { return m_world->IsDestroyScheduled(this); }

Component* GameObject::AddComponent(std::string_view typeName) {
    detail::HandleScope sameWorld(handleSlots());
    std::unique_ptr<Component> component = TypeRegistry::Create(typeName);
    if (!component) {
        Log::Error("Unknown component type '" + std::string(typeName) + "' on " + m_name);
        return nullptr;
    }
    // Taken before the move, which leaves the unique_ptr empty.
    Component* raw = component.get();
    AttachComponent(std::move(component));
    return raw;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->m_gameObject = this;
    raw->m_typeIndex = TypeRegistry::IndexOf(*raw);
    m_components.push_back(std::move(component));
    // Comes last: by now the component has its object and type index and is owned by the list.
    m_world->OnComponentAttached(raw);
}

} // namespace engine
