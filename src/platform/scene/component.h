#pragma once
// Component: behaviour attached to a GameObject. Override only the calls you need; the world keeps
// one list per phase and drops a component from a phase the first time it finds the call not
// overridden, so an unused phase costs nothing after the first frame.
#include <cstdint>
#include <string_view>

#include "platform/scene/object.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
class Sequence;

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
    virtual void Update();
    // Every frame after all updates, timed sequences and animators.
    virtual void LateUpdate();
    // Every physics step, before the simulation step; Time::deltaTime() reads the fixed step here.
    virtual void FixedUpdate();
    // Removal at the end-of-frame flush (after OnDisable). Only for components that got Awake.
    virtual void OnDestroy() {}
    // Contact reports, dispatched after the physics step, never from inside the simulation.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}

    void SetEnabledInternal(bool enabled);

private:
    friend class World;
    friend class GameObject;
    friend class PhysicsDispatch;
    friend class SceneFileAccess;

    enum PhaseBit : uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enableCalled = false;
    bool m_started = false;
    bool m_destroyed = false;
    bool m_removing = false; // its removal has begun: OnDisable/OnDestroy are running, nothing re-enables it
    uint8_t m_unusedPhases = 0;
    uint16_t m_typeIndex = UINT16_MAX;
};

// A component whose enabled flag game code may switch.
class Behaviour : public Component {
public:
    bool enabled() const { return enabledSelf(); }
    void SetEnabled(bool enabled) { SetEnabledInternal(enabled); }
};

} // namespace engine
