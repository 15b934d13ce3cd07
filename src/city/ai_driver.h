#pragma once
// AIDriver: drives its car along the road network's cached paths, one crossing at a time, choosing a
// random next crossing at each. It looks ahead ten times a second, slows for what is in front, stops
// close to it, and frees itself from a jam with a road user that will clear the way (another car, a
// monster, an enemy vehicle) by waiting or backing off for up to a second; blocked by anything else
// for over a second it stops for good. The monster's proximity
// sensor writes speedModifier (1 normal, 0 stop, 2 flee). A wrecked car's prop disables the driver.
#include "city/city_targets.h"
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/physics/layers.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "city/traffic.h"

class AIDriver : public engine::Behaviour, public IProximityCar {
public:
    void SetSpeedModifier(float modifier) override { speedModifier = modifier; }
    enum class StuckState { NotStuck = 0, Sleeping = 1, Backing = 2, Stop = 3 };

    static constexpr float checkCollisionsThreshold = 0.1f;

    float moveSpeed = 1.0f;
    float carMinDistance = 2.0f;
    float carSlowdownDistance = 5.0f;
    uint32_t collisionMask = engine::LayerMasks::All;
    bool isSpawned = false;
    float speedModifier = 1.0f;

    // Puts the car on the road at `point`. Ignored before the driver's first frame.
    void Spawn(CrossPoint* point);
    // Parks the car at its original position. Ignored before the driver's first frame.
    void Despawn();

    float effectiveSpeed() const { return m_effectiveSpeed; }
    StuckState stuckState() const { return m_stuckState; }
    float stuckTime() const { return m_stuckTime; }
    CrossPoint* from() const { return m_from.get(); }
    CrossPoint* to() const { return m_to.get(); }
    CrossPoint* after() const { return m_after.get(); }
    int pointIdx() const { return m_pointIdx; }
    const glm::vec3& originalPosition() const { return m_originalPosition; }

protected:
    void Start() override;
    void Update() override;

private:
    void ResolveJam(float dt);
    void CheckObstacles(float dt);
    // Advances the car by `distance` along its path; false when it left the road or has no path.
    bool CalcNextTransform(float distance, glm::vec3& position, glm::vec3& facing);
    void ReportBadCurve();
    // The path through m_to from m_from towards m_after, looked up again only when one of them changed
    // or m_to built its paths again.
    const RoadPath* CurrentPath();

    float m_effectiveSpeed = 0.0f;
    engine::Ref<CrossPoint> m_from, m_to, m_after;
    engine::Ref<TrafficController> controller;
    int m_pointIdx = 0;
    glm::vec3 m_originalPosition{0.0f};
    StuckState m_stuckState = StuckState::NotStuck;
    float m_stuckTime = 0.0f;
    float m_timeSinceLastCollisionCheck = 0.0f;
    bool isStartCalled = false;
    bool m_badCurveLogged = false; // one line per lost path, not one per frame
    struct KeptPath {
        engine::Handle from, to, after;
        uint32_t builds = 0;
        const RoadPath* path = nullptr;
    } m_keptPath;
};
