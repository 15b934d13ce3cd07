#pragma once
// GameObject: a named node of a scene with a tag, a layer, an active flag, a Transform and the
// components it owns, in the order they were added.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace engine {

class Scene;
class GameObject;

// Shows or hides an object an optional reference may leave missing.
void SetActiveIfPresent(GameObject* object, bool active);

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    // A new layer counts as a change of the transform: whatever watches poses (physics) sees it.
    void SetLayer(int layer) {
        if (layer == m_layer) return;
        m_layer = layer;
        m_transform.MarkChanged();
    }
    // Helper objects made at run time (a mirror's camera) that scene and template writes leave out.
    bool dontSave() const { return m_dontSave; }
    void SetDontSave(bool dontSave) { m_dontSave = dontSave; }

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    World& world() const { return *m_world; }
    Scene* scene() const { return m_scene; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Shows or hides the object. Only a real change calls enable/disable on the affected subtree.
    void SetActive(bool active);
    // The parent's object, or nullptr at the root.
    GameObject* parentObject() const { return m_transform.parent() ? m_transform.parent()->gameObject() : nullptr; }
    // Marked for removal at the end-of-frame flush (Destroy was called and its time has come or not).
    bool isDestroyScheduled() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        detail::HandleScope sameWorld(handleSlots());
        auto component = MakeComponent<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    // By registered type name; nullptr (and a log line) when the name is unknown.
    Component* AddComponent(std::string_view typeName);

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    template <class T> T* GetComponent() const {
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    // On this object or the nearest ancestor that has one (hidden objects count unless excluded).
    template <class T> T* GetComponentInParent(bool includeInactive = true) const {
        for (const GameObject* o = this; o; o = o->m_transform.m_parent)
            if (includeInactive || o->m_activeInHierarchy)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // First in this object and its descendants, depth first in child order.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* child : m_transform.m_children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        GetComponents(out);
        for (GameObject* child : m_transform.m_children) child->GetComponentsInChildren(out, includeInactive);
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject(World* world, std::string name);
    void AttachComponent(std::unique_ptr<Component> component);

    World* m_world;
    Scene* m_scene = nullptr;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyed = false;
    bool m_dontSave = false;
    uint32_t m_worldIndex = 0; // place in the world's list of objects
    Transform m_transform{this};
    std::vector<std::unique_ptr<Component>> m_components;
};

} // namespace engine
