#pragma once
// World: owns every scene object and all run state (the handle table, Context<T> values such as the
// asset caches, the random stream, the screen and render settings), and runs the frame. One world is
// current at a time (the game's, or a test's); the free functions below (CreateGameObject, Destroy,
// Find...) and the engine's accessors act on the current world. Two worlds share nothing.
//
// Frame order (World::Tick):
//   1. Systems' FrameBegin (input is sampled once per frame).
//   2. Pending first-frame calls (components created since the last frame).
//   3. Zero or more physics steps. Simulated time is counted in integer ticks (kSimTicksPerSecond): the
//      scaled frame time is rounded to ticks (the remainder carried to the next frame) and added to the
//      accumulator; a step runs while the accumulator holds a whole fixed step (re-read before each
//      step: it may change at run time), at most maxPhysicsStepsPerFrame per frame, after which the
//      backlog is dropped so a slow frame cannot spiral. Each step: first-frame calls still pending,
//      FixedUpdate calls (Time::deltaTime() reads the fixed step), then systems' PhysicsStep (the
//      simulation step, then its buffered contact and trigger events: exits, then enters, then stays).
//      Time scale 0: no steps.
//   4. Game time advances; first-frame calls still pending; Update calls.
//   5. Timed sequences resume (their waits are in ticks too); tweens advance.
//   6. Systems' Animate (animators: damped parameters, transitions, state hooks, animation events).
//   7. LateUpdate calls (the camera).
//   8. Systems' Render (headless: nothing).
//   9. Flush: scheduled removals whose tick has come (earliest request wins), then a deferred scene switch.
// Update, LateUpdate and FixedUpdate call only components whose type overrides them (decided when the
// component is made: Component::PhasesOf<T>).
// Creation: objects of a scene load or template instance are built inside a creation batch: all their
// Awake calls run, then all their OnEnable calls; their Start calls run at the next pending-start point.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace engine {

class SceneManager;
class TweenRunner;
class SequenceRunner;

// A loaded scene: its name and its root objects in order.
class Scene {
public:
    const std::string& name() const { return m_name; }
    int buildIndex() const { return m_buildIndex; }
    const std::vector<GameObject*>& rootObjects() const { return m_roots; }
    bool isPersistent() const { return m_persistent; }

private:
    friend class World;
    friend class SceneManager;
    std::string m_name;
    int m_buildIndex = -1;
    bool m_persistent = false;
    std::vector<GameObject*> m_roots;
};

// Engine services that hook into the frame (physics, animation, input, audio, rendering).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void FrameBegin(World&) {}
    virtual void PhysicsStep(World&, float /*fixedDelta*/) {}
    virtual void Animate(World&, float /*deltaTime*/) {}
    virtual void Render(World&) {}
};

namespace detail {
size_t NewContextTypeIndex();
// A small number per run-state type, handed out on first use: World::Context is one array index.
// Process-wide but fixed once made (a numbering of types, like the type registry).
template <class T> size_t ContextTypeIndex() {
    static const size_t index = NewContextTypeIndex();
    return index;
}
} // namespace detail

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current world; nullptr when none exists.
    static World* Current();

    // --- The frame ---
    // Runs one frame of unscaledDelta seconds of real time (see the frame order above).
    void Tick(double unscaledDelta);
    TimeState& time() { return m_time; }
    int maxPhysicsStepsPerFrame = 8;

    // --- Objects ---
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    void Destroy(Object* object, float delaySeconds = 0.0f);
    bool IsDestroyScheduled(const Object* object) const;
    void DontDestroyOnLoad(GameObject* object);
    Scene& activeScene() { return *m_activeScene; }
    Scene& persistentScene() { return m_persistentScene; }
    // Every live object in creation order.
    const std::vector<GameObject*>& allObjects() const {
        if (m_objectHoles > 0) CompactObjects();
        return m_objects;
    }

    GameObject* FindByName(std::string_view name) const;   // active objects only
    GameObject* FindWithTag(std::string_view tag) const;   // active objects only
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* o : m_objects)
            if (o && !o->m_destroyed && (includeInactive || o->activeInHierarchy()))
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* o : m_objects)
            if (o && !o->m_destroyed && (includeInactive || o->activeInHierarchy())) o->GetComponents(out);
        return out;
    }

    // Creation batch: Awake/OnEnable of everything added inside are held back and run when the
    // outermost batch ends (all creations, then all enables).
    void BeginCreationBatch();
    void EndCreationBatch();

    // --- Systems ---
    template <class T, class... Args> T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        m_systemIndex[std::type_index(typeid(T))] = system.get();
        m_systems.push_back(std::move(system));
        return ref;
    }
    template <class T> T* GetSystem() const {
        auto it = m_systemIndex.find(std::type_index(typeid(T)));
        return it == m_systemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }

    SceneManager& sceneManager() { return *m_sceneManager; }
    SequenceRunner& sequences() { return *m_sequences; }
    TweenRunner& tweens() { return *m_tweens; }

    // Removes every object of the active scene now (with their callbacks) and starts an empty one.
    void ClearActiveScene(std::string newSceneName, int buildIndex);

    // --- Run state ---
    // One value of each type per world, made (value-initialised) on first use and destroyed with the
    // world after its objects and systems, newest first. This is where state that would otherwise be
    // process-wide lives (the level run's counters, class-wide instances, caches), so two worlds share
    // nothing. A look-up is one array index. Main thread only.
    template <class T> T& Context() {
        const size_t index = detail::ContextTypeIndex<T>();
        if (index >= m_context.size()) m_context.resize(index + 1);
        ContextSlot& slot = m_context[index];
        if (!slot.value) {
            slot = ContextSlot{new T{}, [](void* p) { delete static_cast<T*>(p); }};
            m_contextOrder.push_back(index);
        }
        return *static_cast<T*>(slot.value);
    }
    // Grows whenever a component becomes or stops being active and enabled: a look-up cached at one
    // value holds until it changes.
    uint64_t enabledVersion() const { return m_enabledVersion; }
    // The components that became active and enabled, in order, so a cached look-up can check only
    // what is new since it looked. Positions count from the world's start; old entries are dropped.
    uint64_t enableLogEnd() const { return m_enableLogBase + m_enableLog.size(); }
    // Calls f(component) for every component enabled at or after `position` that still exists;
    // false (and no calls) when those entries were dropped already.
    template <class F> bool ForEachEnabledSince(uint64_t position, F&& f) const {
        if (position < m_enableLogBase) return false;
        for (size_t i = static_cast<size_t>(position - m_enableLogBase); i < m_enableLog.size(); ++i)
            if (Component* c = m_enableLog[i].get()) f(c);
        return true;
    }
    // Tells worlds apart over a process's life (an address can be reused): 1 for the first world made.
    uint64_t serial() const { return m_serial; }
    // The value if this world has made one, else nullptr.
    template <class T> T* FindContext() const {
        const size_t index = detail::ContextTypeIndex<T>();
        return index < m_context.size() ? static_cast<T*>(m_context[index].value) : nullptr;
    }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;

    void OnComponentAttached(Component* component);
    void ActivateComponents(const std::vector<Component*>& components);
    void PropagateActive(GameObject* object);
    void EnableComponent(Component* component);
    void DisableComponent(Component* component);
    void SetParentInternal(GameObject* child, GameObject* parent, int siblingIndex);
    void RunPendingStarts();
    static constexpr int kUpdatePhase = 0, kLateUpdatePhase = 1, kFixedPhase = 2; // bit 1 << phase
    void RunPhase(int phase);
    void Flush();
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void CompactAndFree(std::vector<GameObject*>& objects, std::vector<Component*>& components);
    void CompactObjects() const;
    void CompactPhase(int phase);

    TimeState m_time;
    // Creation order, owned (deleted in flush). A removal leaves a hole (nullptr) that the next
    // allObjects() closes, so removing many objects in one flush costs one pass, not one each.
    mutable std::vector<GameObject*> m_objects;
    mutable size_t m_objectHoles = 0;
    std::unique_ptr<Scene> m_activeSceneStorage;
    Scene* m_activeScene = nullptr;
    Scene m_persistentScene;

    // Phase lists (kUpdate, kLateUpdate, kFixedUpdate, in that order): a removed component leaves a
    // hole, closed before the list next runs.
    std::vector<Component*> m_phaseLists[3];
    size_t m_phaseHoles[3] = {0, 0, 0};
    std::vector<Ref<Component>> m_pendingStart;
    int m_batchDepth = 0;
    std::vector<Component*> m_batch;

    struct PendingDestroy { int64_t due; bool isComponent; uint64_t order; }; // game ticks; order: first request first
    uint64_t m_destroyRequests = 0;
    std::unordered_map<uint64_t, PendingDestroy> m_pendingDestroy;

    std::vector<std::unique_ptr<WorldSystem>> m_systems;
    std::unordered_map<std::type_index, WorldSystem*> m_systemIndex;
    std::unique_ptr<SceneManager> m_sceneManager;
    std::unique_ptr<SequenceRunner> m_sequences;
    std::unique_ptr<TweenRunner> m_tweens;

    struct ContextSlot {
        void* value = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    std::vector<ContextSlot> m_context;   // by detail::ContextTypeIndex<T>()
    std::vector<size_t> m_contextOrder;   // creation order; destroyed in reverse
    uint64_t m_enabledVersion = 0;
    std::vector<Ref<Component>> m_enableLog; // see enableLogEnd
    uint64_t m_enableLogBase = 0;
    uint64_t m_serial = 0;
    HandleSlots* m_handles = nullptr; // see HandleSlots::WorldGone
};

// The current world's run state of type T. With no world there is nothing to keep it in: callers get a
// fresh default value that lives until the next such call (reads see defaults, writes are dropped).
template <class T> T& CurrentContext() {
    if (World* w = World::Current()) return w->Context<T>();
    static thread_local std::optional<T> detached; // scratch, remade on every call: holds no state
    detached.emplace();
    return *detached;
}

// --- Free functions on the current world ---
GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
void Destroy(Object* object, float delaySeconds = 0.0f);
template <class T> void Destroy(const Ref<T>& ref, float delaySeconds = 0.0f) {
    if (T* t = ref.get()) Destroy(static_cast<Object*>(t), delaySeconds);
}
void DontDestroyOnLoad(GameObject* object);
GameObject* FindGameObject(std::string_view name);
GameObject* FindWithTag(std::string_view tag);
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    World* w = World::Current();
    return w ? w->FindObjectOfType<T>(includeInactive) : nullptr;
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    World* w = World::Current();
    return w ? w->FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}

// Holds a creation batch open for a scope.
class CreationBatch {
public:
    explicit CreationBatch(World& world) : m_world(world) { m_world.BeginCreationBatch(); }
    ~CreationBatch() { m_world.EndCreationBatch(); }
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

private:
    World& m_world;
};

} // namespace engine
