#pragma once
// Component: behaviour attached to a GameObject. Override only the calls you need: the world keeps one
// list per frame phase (Update, LateUpdate, FixedUpdate), and a component joins a list only when its
// type overrides that call, decided at compile time when it is added (AddComponent<T>, or by name
// through the type registry). An unused phase costs nothing; an override that chains to the base
// call stays in its list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/scene/object.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
class Sequence;

class Component;
// Makes a component of type T with its frame phases decided (every component is made here).
template <class T, class... Args> std::unique_ptr<T> MakeComponent(Args&&... args);

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return m_gameObject; }
    Transform& transform() const;
    // Registered type name ("" for types never registered).
    std::string_view typeName() const;

    // Enabled flag of the component itself; only Behaviour lets code change it.
    bool enabledSelf() const { return m_enabled; }
    // Active in the hierarchy and enabled: its lifecycle calls are live.
    bool isActiveAndEnabled() const { return m_enableCalled; }
    bool hasStarted() const { return m_started; }

    // Timed sequences. A sequence belongs to this component: it stops (its frame is destroyed, which runs
    // the destructors of its locals) when the component is disabled, hidden or destroyed. Starting runs the
    // first step at once, up to its first wait. Refused with a warning when the component is not active.
    void StartSequence(Sequence sequence);
    void StopAllSequences();

protected:
    Component();

    // --- Lifecycle. Each comment says what already holds when the call runs. ---
    // Creation: once, when the object is first active in the hierarchy. Within one scene load or template
    // instance every creation call runs before any enable call of that batch.
    virtual void Awake() {}
    // The component became active and enabled (creation, showing the object, enabling the component).
    virtual void OnEnable() {}
    // The component stops being active and enabled (hidden, disabled, or about to be destroyed).
    virtual void OnDisable() {}
    // First frame: once, before the component's first physics step or frame update; after the enable
    // calls of everything created with it. A component hidden before its first frame starts when shown.
    virtual void Start() {}
    // Every frame, scaled frame time (0 while game time is stopped; the frame still runs).
    virtual void Update() {}
    // Every frame after all updates, timed sequences and animators.
    virtual void LateUpdate() {}
    // Every physics step, before the simulation step; Time::deltaTime() reads the fixed step here.
    virtual void FixedUpdate() {}
    // Removal at the end-of-frame flush (after OnDisable). Only for components that got Awake.
    virtual void OnDestroy() {}
    // Contact reports, dispatched after the physics step, never from inside the simulation.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}

    void SetEnabledInternal(bool enabled);
    void MarkAsRenderer() { m_isRenderer = true; }

public:
    enum PhaseBit : uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };
    static constexpr uint8_t kAllPhases = kUpdate | kLateUpdate | kFixedUpdate;
    // The phases type T overrides. A call redeclared with access this class cannot see (private or
    // protected in T) counts as overridden: it can only be an override.
    template <class T> static constexpr uint8_t PhasesOf() {
        static_assert(std::is_base_of_v<Component, T>);
        uint8_t phases = 0;
        if constexpr (!requires { &T::Update; }) phases |= kUpdate;
        else if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) phases |= kUpdate;
        if constexpr (!requires { &T::LateUpdate; }) phases |= kLateUpdate;
        else if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) phases |= kLateUpdate;
        if constexpr (!requires { &T::FixedUpdate; }) phases |= kFixedUpdate;
        else if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) phases |= kFixedUpdate;
        return phases;
    }
    // The phase lists this component is in.
    uint8_t phases() const { return m_phases; }
    // A renderer (set by engine::Renderer): lets the camera pass find an object's renderers
    // without a cast per component.
    bool isRenderer() const { return m_isRenderer; }

private:
    friend class World;
    friend class GameObject;
    friend class PhysicsDispatch;
    friend class SceneFileAccess;
    template <class T, class... Args> friend std::unique_ptr<T> MakeComponent(Args&&... args);

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enableCalled = false;
    bool m_started = false;
    bool m_destroyed = false;
    bool m_removing = false; // its removal has begun: OnDisable/OnDestroy are running, nothing re-enables it
    bool m_isRenderer = false;
    uint8_t m_phases = kAllPhases; // set by MakeComponent
    uint16_t m_typeIndex = UINT16_MAX;
    uint32_t m_phaseSlot[3] = {kNoSlot, kNoSlot, kNoSlot}; // place in the world's phase lists (kUpdate, kLateUpdate, kFixedUpdate)
    static constexpr uint32_t kNoSlot = UINT32_MAX;
};

namespace detail {
// What dynamic_cast<T*> gives for components of one concrete type is always the same offset (or
// nothing), so it is worked out once per concrete type and looked up after that: a failing
// dynamic_cast walks the class tree comparing type names. Per thread, so no locking.
template <class T> struct ComponentCastTable {
    static constexpr size_t kSize = 128; // a power of two
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    inline static thread_local const std::type_info* types[kSize] = {};
    inline static thread_local std::ptrdiff_t offsets[kSize] = {};
};
} // namespace detail

// dynamic_cast<T*>(component), the same answer, without the class-tree walk after the first time a
// concrete type is seen.
template <class T> T* ComponentCast(Component* component) {
    if (!component) return nullptr;
    using Table = detail::ComponentCastTable<std::remove_cv_t<T>>;
    const std::type_info* type = &typeid(*component);
    size_t slot = (reinterpret_cast<uintptr_t>(type) >> 4) & (Table::kSize - 1);
    for (int probe = 0; probe < 8; ++probe, slot = (slot + 1) & (Table::kSize - 1)) {
        const std::type_info* seen = Table::types[slot];
        if (seen == type) {
            const std::ptrdiff_t offset = Table::offsets[slot];
            return offset == Table::kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(component) + offset);
        }
        if (!seen) {
            T* cast = dynamic_cast<T*>(component);
            Table::types[slot] = type;
            Table::offsets[slot] = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(component) : Table::kNotA;
            return cast;
        }
    }
    return dynamic_cast<T*>(component);
}

template <class T, class... Args> std::unique_ptr<T> MakeComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    component->m_phases = Component::PhasesOf<T>();
    return component;
}

// A component whose enabled flag game code may switch.
class Behaviour : public Component {
public:
    bool enabled() const { return enabledSelf(); }
    void SetEnabled(bool enabled) { SetEnabledInternal(enabled); }
};

} // namespace engine
