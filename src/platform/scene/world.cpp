#include "platform/scene/world.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/log/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/time/sequence.h"
#include "platform/time/tween.h"

namespace engine {
namespace {
// Which world is current: the one piece of process state every accessor starts from.
World* g_current = nullptr;
std::atomic<uint64_t> g_worldsMade{0}; // only ever counts up: worlds' serial numbers

// Enable-log entries kept at least (see World::enableLogEnd).
constexpr size_t kEnableLogKeep = 4096;

// Pre-order walk of a subtree.
void CollectSubtree(GameObject* root, std::vector<GameObject*>& out) {
    // Parents come before their descendants; CompactAndFree relies on this when it deletes in
    // reverse.
    out.push_back(root);
    for (GameObject* child : root->transform().children()) CollectSubtree(child, out);
}
} // namespace

World::World() {
    if (g_current) Log::Warning("A second world was created; the newest one is now current");
    m_serial = ++g_worldsMade;
    m_handles = new HandleSlots(m_serial);
    g_current = this;
    detail::g_currentHandles = m_handles;
    m_activeSceneStorage = std::make_unique<Scene>();
    m_activeScene = m_activeSceneStorage.get();
    m_activeScene->m_name = "Untitled";
    m_persistentScene.m_name = "DontDestroyOnLoad";
    m_persistentScene.m_persistent = true;
    m_sceneManager = std::make_unique<SceneManager>(*this);
    m_sequences = std::make_unique<SequenceRunner>();
    m_tweens = std::make_unique<TweenRunner>();
}

World::~World() {
    // Objects first (their OnDisable/OnDestroy may still talk to systems), then the systems.
    // Callbacks may make new objects meanwhile: repeat (bounded) until both scenes are empty.
    for (int round = 0; round < 8; ++round) {
        // A copy, because DestroyNow takes each root out of the scene's own list.
        std::vector<GameObject*> roots = m_activeScene->m_roots;
        roots.insert(roots.end(), m_persistentScene.m_roots.begin(), m_persistentScene.m_roots.end());
        if (roots.empty()) break;
        for (GameObject* root : roots) DestroyNow(root);
    }
    // The runners have to outlast the loop above: DisableComponent stops sequences and
    // CompactAndFree kills tweens through them.
    m_sequences.reset();
    m_tweens.reset();
    m_sceneManager.reset();
    m_systemIndex.clear();
    while (!m_systems.empty()) m_systems.pop_back();
    while (!m_contextOrder.empty()) { // newest first; a destructor may still reach older values
        const size_t index = m_contextOrder.back();
        m_contextOrder.pop_back();
        // The slot is copied, emptied and off the order list before its value is destroyed, so the
        // loop holds no reference into either container while the destructor runs.
        const ContextSlot slot = m_context[index];
        m_context[index] = {};
        slot.destroy(slot.value);
    }
    m_context.clear();
    // A newer world may have become current since; it stays so.
    if (g_current == this) g_current = nullptr;
    m_handles->WorldGone(); // freed now, or by the last object that outlives the world
}

World* World::Current() { return g_current; }

size_t detail::NewContextTypeIndex() {
    static std::atomic<size_t> next{0};
    return next++;
}

GameObject* World::CreateGameObject(std::string name, GameObject* parent) {
    detail::HandleScope sameWorld(m_handles);
    GameObject* object = new GameObject(this, std::move(name));
    object->m_worldIndex = static_cast<uint32_t>(m_objects.size());
    m_objects.push_back(object);
    bool orphan = false;
    if (parent && parent->m_destroyed) {
        // The parent is being removed right now (a callback of its removal made this): the new object
        // goes with it, in the same flush, instead of hanging under a freed parent.
        object->m_scene = parent->m_scene;
        parent = nullptr;
        orphan = true;
    }
    if (!object->m_scene) object->m_scene = parent ? parent->m_scene : m_activeScene;
    if (parent) {
        object->m_transform.m_parent = parent;
        parent->m_transform.Observe();   // a changed parent's next change must reach the new child
        parent->m_transform.m_children.push_back(object);
        object->m_activeInHierarchy = parent->m_activeInHierarchy;
    } else {
        object->m_scene->m_roots.push_back(object);
    }
    if (orphan) Destroy(object);
    return object;
}

// --- Components and activation ---

void World::OnComponentAttached(Component* component) {
    if (component->m_gameObject->m_destroyed) {
        // Added by a callback of its object's removal: it never wakes and is freed with the object.
        component->m_removing = component->m_destroyed = true;
        return;
    }
    if (!component->m_gameObject->m_activeInHierarchy) return; // created when first shown
    // Inside a batch components only gather, so that objects built together are complete before
    // the first Awake among them runs.
    if (m_batchDepth > 0) {
        m_batch.push_back(component);
        return;
    }
    ActivateComponents({component});
}

void World::ActivateComponents(const std::vector<Component*>& components) {
    std::vector<Ref<Component>> refs(components.begin(), components.end());
    // All creation calls, then all enable calls. Each call may change the scene: re-check every time.
    for (Ref<Component>& ref : refs) {
        Component* c = ref.get();
        if (!c || c->m_awoken || c->m_removing || c->m_gameObject->m_destroyed || !c->m_gameObject->m_activeInHierarchy)
            continue;
        c->m_awoken = true;
        for (int phase = 0; phase < 3; ++phase)
            if (c->m_phases & (1u << phase)) {
                c->m_phaseSlot[phase] = static_cast<uint32_t>(m_phaseLists[phase].size());
                m_phaseLists[phase].push_back(c);
            }
        c->Awake();
    }
    for (Ref<Component>& ref : refs) {
        Component* c = ref.get();
        if (c && c->m_awoken && c->m_enabled && !c->m_destroyed && c->m_gameObject->m_activeInHierarchy) EnableComponent(c);
    }
}

void World::EnableComponent(Component* c) {
    if (c->m_enableCalled || !c->m_awoken || !c->m_enabled || c->m_removing || c->m_gameObject->m_destroyed ||
        !c->m_gameObject->m_activeInHierarchy)
        return;
    c->m_enableCalled = true;
    ++m_enabledVersion;
    if (m_enableLog.size() >= kEnableLogKeep * 2) {
        m_enableLog.erase(m_enableLog.begin(), m_enableLog.begin() + kEnableLogKeep);
        m_enableLogBase += kEnableLogKeep;
    }
    m_enableLog.emplace_back(c);
    if (!c->m_started) m_pendingStart.emplace_back(c);
    c->OnEnable();
}

void World::DisableComponent(Component* c) {
    if (!c->m_enableCalled) return;
    c->m_enableCalled = false;
    ++m_enabledVersion;
    // Stopped before OnDisable, so this call does not touch a sequence that OnDisable itself
    // starts.
    m_sequences->StopAll(c);
    c->OnDisable();
}

void World::PropagateActive(GameObject* object) {
    const bool parentActive = !object->m_transform.m_parent || object->m_transform.m_parent->m_activeInHierarchy;
    const bool nowActive = parentActive && object->m_activeSelf;
    // Under a hidden parent, flipping the object's own flag changes nothing visible, so no
    // callback runs.
    if (nowActive == object->m_activeInHierarchy) return;

    // Objects whose state in the hierarchy actually changes: stop below children whose own flag holds them.
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Hiding A above B, where B's own flag is already off, skips B and everything below it:
        // they were hidden before and stay as they are.
        if (o != object && !o->m_activeSelf) continue;
        changed.push_back(o);
        o->m_activeInHierarchy = nowActive;
        // Pushed in reverse so that the stack pops children in sibling order, parents first.
        for (auto it = o->m_transform.m_children.rbegin(); it != o->m_transform.m_children.rend(); ++it) stack.push_back(*it);
    }
    // Gathered only after every flag is set, so the first callback already sees the whole subtree
    // in its new state.
    std::vector<Component*> components;
    for (GameObject* o : changed)
        for (auto& c : o->m_components) components.push_back(c.get());

    if (nowActive) {
        if (m_batchDepth > 0) {
            // Only showing waits for the end of a batch; hiding takes effect at once.
            m_batch.insert(m_batch.end(), components.begin(), components.end());
            return;
        }
        ActivateComponents(components); // creation for first-time ones, then enable for all
    } else {
        std::vector<Ref<Component>> refs(components.begin(), components.end());
        for (Ref<Component>& ref : refs)
            if (Component* c = ref.get()) DisableComponent(c);
    }
}

void World::BeginCreationBatch() { ++m_batchDepth; }

void World::EndCreationBatch() {
    // Batches nest: going from 2 to 1 returns here, and only the step from 1 to 0 activates. A
    // call without an open batch does nothing.
    if (m_batchDepth == 0 || --m_batchDepth > 0) return;
    std::vector<Component*> batch;
    batch.swap(m_batch);
    // Components of the batch that were hidden meanwhile wait for their object to be shown.
    ActivateComponents(batch);
}

void World::SetParentInternal(GameObject* child, GameObject* parent, int siblingIndex) {
    if (child->m_destroyed || (parent && parent->m_destroyed)) {
        // A callback of a removal in progress: the subtree being freed keeps its shape.
        Log::Warning("'" + child->m_name + "' cannot change parent while it or its new parent is being destroyed");
        return;
    }
    std::vector<GameObject*>& oldList =
        child->m_transform.m_parent ? child->m_transform.m_parent->m_transform.m_children : child->m_scene->m_roots;
    std::erase(oldList, child);
    Scene* scene = parent ? parent->m_scene : (child->m_scene ? child->m_scene : m_activeScene);
    std::vector<GameObject*>& newList = parent ? parent->m_transform.m_children : scene->m_roots;
    child->m_transform.m_parent = parent;
    if (parent) parent->m_transform.Observe();   // its next change must reach the new child
    if (siblingIndex < 0 || siblingIndex > static_cast<int>(newList.size())) newList.push_back(child);
    else newList.insert(newList.begin() + siblingIndex, child);
    if (scene != child->m_scene) {
        std::vector<GameObject*> subtree;
        CollectSubtree(child, subtree);
        for (GameObject* o : subtree) o->m_scene = scene;
    }
    PropagateActive(child);
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Scenes list only roots, so asking this for a child moves the whole tree it belongs to.
    GameObject* root = &*object;
    while (root->m_transform.m_parent) root = root->m_transform.m_parent;
    if (root->m_scene == &m_persistentScene) return;
    std::erase(root->m_scene->m_roots, root);
    m_persistentScene.m_roots.push_back(root);
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* o : subtree) o->m_scene = &m_persistentScene;
}

// --- Look-ups ---

GameObject* World::FindByName(std::string_view name) const {
    for (GameObject* o : m_objects)
        if (o && !o->m_destroyed && o->m_activeInHierarchy && o->m_name == name) return o;
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (GameObject* o : m_objects)
        if (o && !o->m_destroyed && o->m_activeInHierarchy && o->m_tag == tag) return o;
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : m_objects)
        if (o && !o->m_destroyed && o->m_activeInHierarchy && o->m_tag == tag) out.push_back(o);
    return out;
}

// --- The frame ---

void World::RunPendingStarts() {
    // Starts may create components that need starting too; bounded so a runaway chain cannot hang.
    for (int round = 0; round < 64 && !m_pendingStart.empty(); ++round) {
        std::vector<Ref<Component>> pending;
        // Swapped out first, so that components enabled by a Start land in the empty list and get
        // their turn in the next round.
        pending.swap(m_pendingStart);
        for (Ref<Component>& ref : pending) {
            Component* c = ref.get();
            if (!c || c->m_started || c->m_destroyed) continue;
            if (!c->m_enableCalled) continue; // hidden before its first frame: re-queued when shown
            // Set before the call, so a duplicate entry in the queue finds it and is skipped.
            c->m_started = true;
            c->Start();
        }
    }
}

void World::RunPhase(int phase) {
    if (m_phaseHoles[phase] > 0) CompactPhase(phase);
    std::vector<Component*>& list = m_phaseLists[phase];
    const uint8_t bit = static_cast<uint8_t>(1u << phase);
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || c->m_destroyed || !c->m_started || !c->m_enableCalled) continue;
        switch (bit) {
        case Component::kUpdate: c->Update(); break;
        case Component::kLateUpdate: c->LateUpdate(); break;
        case Component::kFixedUpdate: c->FixedUpdate(); break;
        }
    }
}

namespace {
// Adds `seconds` to a tick clock, carrying the rounding remainder; returns the ticks added.
int64_t Advance(double seconds, int64_t& ticks, double& carry) {
    // With 1000 ticks a second, say, 0.0166 s is 16.6: 17 ticks and a carry of -0.4. The next
    // 0.0166 s makes 16.2: 16 ticks and a carry of 0.2, so rounding never adds up. The cap bounds
    // what llround receives.
    const double exact = std::min(seconds, 1.0e6) * static_cast<double>(kSimTicksPerSecond) + carry;
    const int64_t whole = std::max<int64_t>(0, std::llround(exact));
    carry = exact - static_cast<double>(whole);
    ticks += whole;
    return whole;
}
} // namespace

void World::Tick(double unscaledDelta) {
    TimeState& t = m_time;
    if (!(unscaledDelta >= 0.0) || !std::isfinite(unscaledDelta)) unscaledDelta = 0.0;
    if (!(t.timeScale >= 0.0) || !std::isfinite(t.timeScale)) t.timeScale = 0.0;
    t.unscaledDelta = unscaledDelta;
    t.delta = unscaledDelta * t.timeScale;
    Advance(unscaledDelta, t.realTicks, t.realCarry);
    t.realTime = TicksToSeconds(t.realTicks);
    ++t.frameCount;

    for (auto& s : m_systems) s->FrameBegin(*this);
    RunPendingStarts();

    int64_t frameTicks = 0;
    t.accumulatorTicks += Advance(t.delta, frameTicks, t.gameCarry);
    int steps = 0;
    // The step is read again before each step: a FixedUpdate may change it (slow motion scales it).
    for (int64_t stepTicks = SecondsToTicks(t.fixedDelta); stepTicks > 0 && t.accumulatorTicks >= stepTicks;
         stepTicks = SecondsToTicks(t.fixedDelta)) {
        if (steps == maxPhysicsStepsPerFrame) {
            t.accumulatorTicks = 0; // drop the backlog rather than spiral
            break;
        }
        t.accumulatorTicks -= stepTicks;
        t.fixedTicks += stepTicks;
        t.fixedTime = TicksToSeconds(t.fixedTicks);
        t.inFixedStep = true;
        RunPendingStarts();
        RunPhase(kFixedPhase);
        for (auto& s : m_systems) s->PhysicsStep(*this, static_cast<float>(TicksToSeconds(stepTicks)));
        t.inFixedStep = false;
        ++steps;
    }

    t.gameTicks += frameTicks;
    t.gameTime = TicksToSeconds(t.gameTicks);
    RunPendingStarts();
    RunPhase(kUpdatePhase);
    m_sequences->ResumeDue(t.frameCount, t.gameTicks, t.realTicks);
    m_tweens->Advance(t.delta, t.unscaledDelta);
    for (auto& s : m_systems) s->Animate(*this, static_cast<float>(t.delta));
    RunPhase(kLateUpdatePhase);
    for (auto& s : m_systems) s->Render(*this);
    Flush();
}

// --- Destruction ---

void World::Destroy(Object* object, float delaySeconds) {
    if (!object) return;
    // Counted in game time: with a time scale of 0 a delayed removal waits, while one without
    // delay is due at the next Flush.
    const int64_t due = m_time.gameTicks + SecondsToTicks(delaySeconds);
    const bool isComponent = dynamic_cast<Component*>(object) != nullptr;
    // One entry per object. Asking for 5 seconds and then for 1 keeps the first place in the order
    // and the earlier time.
    auto [it, inserted] =
        m_pendingDestroy.try_emplace(object->handle().key(), PendingDestroy{due, isComponent, m_destroyRequests++});
    if (!inserted) it->second.due = std::min(it->second.due, due); // an earlier removal is never postponed
}

bool World::IsDestroyScheduled(const Object* object) const {
    return object && m_pendingDestroy.count(object->handle().key()) > 0;
}

void World::Flush() {
    // Callbacks may queue further removals that are due at once, so the queue is gone through
    // again. Whatever is left after the last round waits for the next Flush.
    for (int round = 0; round < 64; ++round) {
        // Removals that are due run in the order they were first asked for.
        std::vector<std::pair<uint64_t, Handle>> ordered;
        for (auto& [key, pending] : m_pendingDestroy)
            if (pending.due <= m_time.gameTicks)
                ordered.push_back({pending.order, Handle::FromKey(key)});
        if (ordered.empty()) break;
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Handle> due;
        for (auto& entry : ordered) due.push_back(entry.second);
        // The whole round leaves the map before the first removal, so callbacks can add requests
        // without disturbing the loop below.
        for (Handle h : due) m_pendingDestroy.erase(h.key());
        for (Handle h : due) {
            // Null when an earlier removal of this round took it along, as when a parent and its
            // child were both queued.
            Object* o = HandleTable::Resolve(h);
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
        }
    }
    m_sceneManager->ApplyPendingSwitch();
}

void World::DestroyNow(GameObject* object) {
    if (!object || object->m_destroyed) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    // Marked before any callback runs: CreateGameObject, OnComponentAttached and SetParentInternal
    // read this flag to keep a callback from attaching live things to the dying subtree.
    for (GameObject* o : subtree) o->m_destroyed = true;
    std::vector<Component*> components;
    for (GameObject* o : subtree)
        for (auto& c : o->m_components) components.push_back(c.get());
    // Keeps EnableComponent from bringing a component back and DestroyComponentNow from freeing it
    // while the loops below still hold its pointer.
    for (Component* c : components) c->m_removing = true;
    // Every component is disabled before the first OnDestroy, so no OnDestroy runs beside one that
    // is still enabled.
    for (Component* c : components) DisableComponent(c);
    for (Component* c : components) {
        c->m_destroyed = true;
        if (c->m_awoken) c->OnDestroy();
    }
    // Detach the subtree root from its parent or scene.
    std::vector<GameObject*>& list =
        object->m_transform.m_parent ? object->m_transform.m_parent->m_transform.m_children : object->m_scene->m_roots;
    std::erase(list, object);
    object->m_transform.m_parent = nullptr;
    CompactAndFree(subtree, components);
}

void World::DestroyComponentNow(Component* component) {
    if (!component || component->m_destroyed || component->m_removing) return;
    component->m_removing = true;
    DisableComponent(component);
    component->m_destroyed = true;
    if (component->m_awoken) component->OnDestroy();
    GameObject* owner = component->m_gameObject;
    std::vector<GameObject*> noObjects;
    std::vector<Component*> one{component};
    auto& list = owner->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == component; });
    if (it != list.end()) {
        // The object gives up ownership here, so erasing the entry does not delete the component
        // while the phase lists still point to it.
        it->release(); // freed by CompactAndFree
        list.erase(it);
    }
    CompactAndFree(noObjects, one);
}

void World::CompactAndFree(std::vector<GameObject*>& objects, std::vector<Component*>& components) {
    // Holes, not erasures: the lists are closed up once, before they are next read.
    for (Component* c : components)
        for (int phase = 0; phase < 3; ++phase) {
            uint32_t& slot = c->m_phaseSlot[phase];
            if (slot == Component::kNoSlot) continue;
            m_phaseLists[phase][slot] = nullptr;
            slot = Component::kNoSlot;
            ++m_phaseHoles[phase];
        }
    for (GameObject* o : objects) m_tweens->KillAll(o->handle());
    if (!objects.empty()) {
        for (GameObject* o : objects) {
            m_objects[o->m_worldIndex] = nullptr;
            ++m_objectHoles;
        }
        // Children before parents: a component's destructor never sees a freed parent.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) delete *it;
    } else {
        for (Component* c : components) delete c;
    }
}

void World::CompactObjects() const {
    size_t kept = 0;
    for (GameObject* o : m_objects)
        if (o) {
            o->m_worldIndex = static_cast<uint32_t>(kept);
            m_objects[kept++] = o;
        }
    m_objects.resize(kept);
    m_objectHoles = 0;
}

void World::CompactPhase(int phase) {
    std::vector<Component*>& list = m_phaseLists[phase];
    size_t kept = 0;
    for (Component* c : list)
        if (c) {
            c->m_phaseSlot[phase] = static_cast<uint32_t>(kept);
            list[kept++] = c;
        }
    list.resize(kept);
    m_phaseHoles[phase] = 0;
}

void World::ClearActiveScene(std::string newSceneName, int buildIndex) {
    // Callbacks may make new objects meanwhile: repeat (bounded) until the scene is empty.
    for (int round = 0; round < 8 && !m_activeScene->m_roots.empty(); ++round) {
        std::vector<GameObject*> roots = m_activeScene->m_roots;
        for (GameObject* root : roots) DestroyNow(root);
    }
    // Drops requests whose target went with the scene. Those for objects that still exist, such as
    // persistent ones, keep their time.
    for (auto it = m_pendingDestroy.begin(); it != m_pendingDestroy.end();) {
        if (!HandleTable::Resolve(Handle::FromKey(it->first)))
            it = m_pendingDestroy.erase(it);
        else
            ++it;
    }
    m_activeScene->m_name = std::move(newSceneName);
    m_activeScene->m_buildIndex = buildIndex;
}

// --- Free functions ---

GameObject* CreateGameObject(std::string name, GameObject* parent) {
    // Without a current world these free functions do nothing, and those that return an object
    // give null.
    World* w = World::Current();
    return w ? w->CreateGameObject(std::move(name), parent) : nullptr;
}
void Destroy(Object* object, float delaySeconds) {
    if (World* w = World::Current()) w->Destroy(object, delaySeconds);
}
void DontDestroyOnLoad(GameObject* object) {
    if (World* w = World::Current()) w->DontDestroyOnLoad(object);
}
GameObject* FindGameObject(std::string_view name) {
    World* w = World::Current();
    return w ? w->FindByName(name) : nullptr;
}
GameObject* FindWithTag(std::string_view tag) {
    World* w = World::Current();
    return w ? w->FindWithTag(tag) : nullptr;
}

} // namespace engine
