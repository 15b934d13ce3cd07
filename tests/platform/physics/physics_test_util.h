#pragma once
// Small scenes for the physics tests: a world with physics, objects with colliders and bodies, and a
// component that records every contact report it receives.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace physics_test {

using namespace engine;

// Records reports as "Enter b", "Stay b", "Exit b", "TriggerEnter b", "TriggerExit b" (b: the other
// object's name). `react` runs after recording, for handlers that change the scene.
class Recorder : public Behaviour {
public:
    std::vector<std::string> events;
    std::vector<glm::vec3> firstNormals;
    std::vector<Collider*> thisColliders;
    std::function<void(Recorder&, const std::string& what)> react;

    // Consecutive repeats folded: "Enter b, Stay b, Stay b, Exit b" -> "Enter b, Stay b, Exit b".
    std::string Folded() const {
        std::string out;
        std::string last;
        for (const std::string& e : events) {
            if (e == last) continue;
            if (!out.empty()) out += ", ";
            out += e;
            last = e;
        }
        return out;
    }
    // Only the reports about one other object, folded.
    std::string FoldedWith(const std::string& other) const {
        Recorder filtered;
        for (const std::string& e : events)
            if (e.size() > other.size() && e.compare(e.size() - other.size() - 1, std::string::npos, " " + other) == 0)
                filtered.events.push_back(e);
        return filtered.Folded();
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const std::string& e : events) n += e.rfind(what, 0) == 0 ? 1 : 0;
        return n;
    }

protected:
    void OnCollisionEnter(const Collision& c) override { Record("Enter", c); }
    void OnCollisionStay(const Collision& c) override { Record("Stay", c); }
    void OnCollisionExit(const Collision& c) override { Record("Exit", c); }
    void OnTriggerEnter(Collider* other) override { Record("TriggerEnter " + other->gameObject()->name()); }
    void OnTriggerExit(Collider* other) override { Record("TriggerExit " + other->gameObject()->name()); }

private:
    void Record(const std::string& kind, const Collision& c) {
        firstNormals.push_back(c.contacts.empty() ? glm::vec3(0.0f) : c.contacts[0].normal);
        thisColliders.push_back(c.thisCollider);
        Record(kind + " " + c.gameObject->name());
    }
    void Record(const std::string& what) {
        events.push_back(what);
        if (react) react(*this, what);
    }
};

struct PhysicsFixture : ::testing::Test {
    World world;
    PhysicsWorld* physics = nullptr;

    void SetUp() override {
        Log::SetConsoleEnabled(false);
        physics = &world.AddSystem<PhysicsWorld>(world);
    }
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) world.Tick(0.02);
    }

    GameObject* Object(const std::string& name, const glm::vec3& position, GameObject* parent = nullptr) {
        GameObject* o = world.CreateGameObject(name, parent);
        o->transform().SetPosition(position);
        return o;
    }
    BoxCollider* Box(GameObject* o, const glm::vec3& size = glm::vec3(1.0f), bool trigger = false) {
        auto* c = o->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return c;
    }
    SphereCollider* Sphere(GameObject* o, float radius = 0.5f, bool trigger = false) {
        auto* c = o->AddComponent<SphereCollider>();
        c->SetRadius(radius);
        c->SetIsTrigger(trigger);
        return c;
    }
    Rigidbody* Body(GameObject* o, RigidbodyType type = RigidbodyType::Dynamic, bool gravity = false) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetType(type);
        rb->SetUseGravity(gravity);
        return rb;
    }
    Recorder* Record(GameObject* o) { return o->AddComponent<Recorder>(); }
};

} // namespace physics_test
