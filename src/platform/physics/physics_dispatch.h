#pragma once
// PhysicsDispatch: turns the contact manifolds of one physics step into reports for game code.
//
// Collect (right after the Bullet step) reads every manifold point closer than the contact offset,
// maps it to the two colliders it joins (a body's compound child included), groups the points per
// collider pair (one entry per manifold, points kept in manifold order) and compares the set of
// touching pairs with the previous step:
//   new pair -> enter, pair still touching -> stay (only while either side is awake; a settled pile
//   of debris costs nothing), pair gone -> exit. A pair with a trigger gets trigger enter / exit only.
// Deliver then calls, in order exits, enters, stays (each in pair order), the handlers of every active
// and enabled component on each collider's object, and on its body's object when the body sits on a
// parent. Each side sees the other party in its report.
//
// Delivery holds only Refs and re-checks before every call: a handler may destroy or hide either
// object, disable a collider or a component, or add new ones. An event whose colliders are both still
// registered when it comes up is delivered to both sides (so the monster still hears of a prop that
// broke itself on the same contact); an event of a collider disabled earlier in the dispatch is dropped.
// A collider that leaves the world ends its pairs silently: no exit report.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/collision.h"
#include "platform/scene/handle.h"

namespace engine {

class Collider;
class Component;
struct PhysicsWorldImpl;

class PhysicsDispatch {
public:
    void Collect(PhysicsWorldImpl& impl);
    void Deliver();
    // The collider with this serial left the world: its pairs end without a report.
    void Forget(int serial);
    void Clear();

    int touchingPairs() const;
    int lastEvents() const { return m_delivered; }
    bool delivering() const { return m_delivering; }

private:
    enum class EventType : uint8_t { Exit, Enter, Stay };
    struct RawPoint {
        glm::vec3 point{0.0f};
        glm::vec3 normalTowardsA{0.0f};
        float separation = 0.0f;
        glm::vec3 relativeVelocity{0.0f}; // b minus a
    };
    // One touching manifold: its pair and its points in m_raw (none for settled pairs and triggers,
    // which only need to be known as touching).
    struct Touch {
        uint64_t key = 0;
        uint32_t sequence = 0;
        Collider* a = nullptr; // lower serial
        Collider* b = nullptr;
        bool trigger = false;
        bool awake = false;
        uint32_t firstRaw = 0, rawCount = 0;
    };
    struct Pair {
        uint64_t key;
        Ref<Collider> a, b;
        bool trigger;
        bool awake;
        uint32_t firstTouch, touchCount; // in m_manifolds (this step's pairs only)
    };
    struct Event {
        EventType type;
        bool trigger;
        Ref<Collider> a, b;
        uint32_t pointsA = 0, pointsB = 0, pointCount = 0; // ranges in m_points
        glm::vec3 relativeVelocity{0.0f};                  // b minus a
    };

    void AddEvent(EventType type, const Pair& pair, bool withPoints);
    void DeliverSide(const Event& e, bool sideA);
    static void Call(Component* c, const Event& e, const Collision* collision, Collider* other);

    bool Forgotten(const Pair& pair) const;

    std::vector<RawPoint> m_raw;
    std::vector<Touch> m_manifolds;
    std::unordered_set<uint32_t> m_forgotten; // serials whose pairs end silently at the next Collect
    std::vector<Pair> m_current, m_previous;
    std::vector<Event> m_events[3]; // by EventType, delivered in that order
    std::vector<ContactPoint> m_points;
    std::vector<Ref<Component>> m_receivers;
    bool m_delivering = false;
    int m_delivered = 0;
};

} // namespace engine
