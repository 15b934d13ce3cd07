#pragma once
// The road network of the city's traffic: crossing points linked one way to the points a car may
// drive to next, under one TrafficController. From that graph and a few lane settings the controller
// derives every crossing's lane entry and exit spots and, per way through a crossing, a path (a
// quadratic curve through the crossing, then the straight road to the next crossing's entry). Paths
// are built on first use and cached per crossing; every car shares them. The controller also keeps a
// fixed pool of cars and puts a parked one back on the road at a spawn point at a fixed interval;
// every drive of a pooled car, the first from its start too, gets a speed from the controller's range.
//
// Crossings are assumed square and aligned with the world axes: the four sides are +x, -z, -x, +z.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/handle.h"

class AIDriver;
class TrafficController;

enum class RoadMovementType { Centered = 0, LeftSided = 1, RightSided = 2 };

using RoadPath = std::vector<glm::vec3>;

class CrossPoint : public engine::Behaviour {
public:
    std::vector<engine::Ref<CrossPoint>> lines; // outgoing links, each point at most once
    bool spawnPoint = false;
    bool despawnPoint = false;

    // Builds every path through this crossing (arriving from each incoming point, leaving to each
    // outgoing one, U-turns included).
    void PrepareCurveCache();
    // The path through this crossing from `from` towards `to`; nullptr (and a log line) when either
    // is none or no such way exists. Builds the cache on first use.
    const RoadPath* GetCachedCurve(CrossPoint* from, CrossPoint* to);
    bool cacheBuilt() const { return m_cacheBuilt; }
    // Grows each time the paths are built again: a path pointer taken at one value stays good.
    uint32_t curveBuilds() const { return m_curveBuilds; }

private:
    std::vector<engine::Ref<CrossPoint>> incomingLines;
    engine::Ref<TrafficController> controller;
    // curves[from][after], keyed by handle
    std::unordered_map<uint64_t, std::unordered_map<uint64_t, RoadPath>> curves;
    bool m_cacheBuilt = false;
    uint32_t m_curveBuilds = 0;
};

class TrafficController : public engine::Behaviour {
public:
    RoadMovementType movementType = RoadMovementType::Centered;
    float crossroadsCurveFactor = 0.0f;
    int crossroadsCurveSize = 5;     // 0..50
    float crossroadsWidth = 0.5f;    // 0..10
    float crossroadsEntryOffset = 0.0f;
    float crossroadsRouteOffset = 0.0f;
    engine::Ref<engine::GameObject> carPool;
    float spawnInterval = 1.0f;
    float minSpeed = 1.0f;           // 0..10
    float maxSpeed = 2.0f;           // 0..10
    bool tryToResolveJams = true;

    // Builds the point list, the car pool, the incoming lines and the crossing offsets. Runs at creation.
    void Init();
    // The nearest point (the first of equally near ones); nullptr without points.
    CrossPoint* GetNearestPoint(const glm::vec3& position) const;
    // A random next point after `point` (never back to `prev` when there is another choice); `prev`
    // when there is no candidate.
    CrossPoint* GetNextPoint(CrossPoint* point, CrossPoint* prev, bool isForward = true) const;
    std::vector<CrossPoint*> GetIncomingLines(CrossPoint* pt) const;
    glm::vec3 GetCrossroadsEntry(CrossPoint* fromPt, CrossPoint* toPt) const;
    glm::vec3 GetCrossroadsExit(CrossPoint* fromPt, CrossPoint* toPt) const;
    // The path of a car arriving at `to` from `from` and leaving towards `after`; empty when a
    // point is missing (logged).
    RoadPath GetCurve(CrossPoint* from, CrossPoint* to, CrossPoint* after) const;
    static glm::vec3 EvaluateQuadratic(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t);
    void SpawnCar();

    const std::vector<engine::Ref<CrossPoint>>& points() const { return m_points; }
    const std::vector<engine::Ref<AIDriver>>& poolCars() const { return m_poolCars; }
    const std::array<glm::vec3, 4>& crossroadsEntries() const { return m_crossroadsEntries; }
    const std::array<glm::vec3, 4>& crossroadsExits() const { return m_crossroadsExits; }

protected:
    void Awake() override { Init(); }
    void Update() override;

private:
    void PrepareCrossroadsData();
    float RandomSpeed() const;

    float timeSinceLastSpawn = 0.0f;
    std::vector<engine::Ref<CrossPoint>> m_points;
    std::vector<engine::Ref<AIDriver>> m_poolCars;
    std::vector<engine::Ref<CrossPoint>> m_spawnPoints;
    std::unordered_map<uint64_t, std::vector<engine::Ref<CrossPoint>>> m_incomingLines;
    std::array<glm::vec3, 4> m_crossroadsEntries{};
    std::array<glm::vec3, 4> m_crossroadsExits{};
};

STOMP_ENUM_NAMES(RoadMovementType, "Centered", "LeftSided", "RightSided");
