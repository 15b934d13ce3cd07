/*
 * Turns linked crossings into drivable paths and feeds parked cars back onto the road. Init
 * collects the points and pool cars, inverts the outgoing links into incoming lists and computes
 * the lane offsets; the path code relies on all of these. A path request reaches
 * CrossPoint::GetCachedCurve, which on first use has the controller's GetCurve build every way
 * through that crossing. Separately, Update runs a timer that calls SpawnCar.
 */
#include "city/traffic.h"

#include <algorithm>

#include "city/ai_driver.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace {
// Dereferences its argument, so callers rule out null first.
uint64_t KeyOf(const engine::Object* object) { return object->handle().key(); }

std::string NameOf(const CrossPoint* point) { return point ? point->gameObject()->name() : std::string("none"); }

// +90 degrees about world up: +x goes to -z.
glm::vec3 TurnQuarter(const glm::vec3& v) { return {v.z, v.y, -v.x}; }

// Index of the offset o with the shortest o + d. As the four offsets are equally long, that is the
// one pointing most nearly against d: for d = (10, 0, 0) it is the offset on the -x side. The
// first wins a tie.
size_t NearestSide(const std::array<glm::vec3, 4>& offsets, const glm::vec3& d) {
    size_t best = 0;
    float bestDistance = glm::dot(offsets[0] + d, offsets[0] + d);
    for (size_t i = 1; i < offsets.size(); ++i) {
        const float distance = glm::dot(offsets[i] + d, offsets[i] + d);
        if (distance < bestDistance) { best = i; bestDistance = distance; }
    }
    return best;
}
} // namespace

// --- CrossPoint ---

void CrossPoint::PrepareCurveCache() {
    // Set before the controller is looked up, so a crossing without one does not repeat the search
    // on each request; its lookups then find no curve and return nullptr.
    m_cacheBuilt = true;
    ++m_curveBuilds;
    curves.clear();
    controller = gameObject()->GetComponentInParent<TrafficController>();
    TrafficController* traffic = controller.get();
    if (!traffic) {
        engine::Log::Warning("no traffic controller above " + gameObject()->name());
        return;
    }
    incomingLines.clear();
    for (CrossPoint* f : traffic->GetIncomingLines(this)) incomingLines.emplace_back(f);
    for (const auto& fromRef : incomingLines) {
        CrossPoint* f = fromRef.get();
        if (!f) continue;
        auto& byAfter = curves[KeyOf(f)];
        for (const auto& afterRef : lines)
            if (CrossPoint* a = afterRef.get()) byAfter[KeyOf(a)] = traffic->GetCurve(f, this, a);
    }
}

const RoadPath* CrossPoint::GetCachedCurve(CrossPoint* from, CrossPoint* to) {
    if (!from || !to) {
        engine::Log::Warning("bad params in GetCachedCurve");
        return nullptr;
    }
    if (!m_cacheBuilt) PrepareCurveCache();
    auto byFrom = curves.find(KeyOf(from));
    if (byFrom == curves.end()) {
        engine::Log::Warning("no curve found from " + from->gameObject()->name());
        return nullptr;
    }
    auto path = byFrom->second.find(KeyOf(to));
    if (path == byFrom->second.end()) {
        engine::Log::Warning("no curve found to " + to->gameObject()->name());
        return nullptr;
    }
    // Points into the map itself, so it lasts until PrepareCurveCache clears curves again.
    return &path->second;
}

// --- TrafficController ---

void TrafficController::Init() {
    m_points.clear();
    for (CrossPoint* p : gameObject()->GetComponentsInChildren<CrossPoint>(true)) m_points.emplace_back(p);

    m_poolCars.clear();
    m_spawnPoints.clear();
    // Spawn points are gathered only when there is a pool; without one both lists stay empty and
    // SpawnCar returns early.
    if (engine::GameObject* pool = carPool.get()) {
        for (AIDriver* driver : pool->GetComponentsInChildren<AIDriver>(true)) {
            m_poolCars.emplace_back(driver);
            driver->SetEnabled(true);
            driver->Despawn();
            // A pooled car's first drive (from its nearest crossing, at its start) is a spawn too.
            driver->moveSpeed = RandomSpeed();
        }
        for (const auto& p : m_points)
            if (p && p->spawnPoint) m_spawnPoints.push_back(p);
    }

    m_incomingLines.clear();
    // Gives every point an entry, even an empty one, so that GetIncomingLines warns only about
    // points this controller does not know, not about those nobody links to.
    for (const auto& p : m_points)
        if (p) m_incomingLines[KeyOf(p.get())];
    for (const auto& pRef : m_points) {
        CrossPoint* p = pRef.get();
        if (!p) continue;
        for (const auto& qRef : p->lines) {
            CrossPoint* q = qRef.get();
            if (!q) continue;
            auto& incoming = m_incomingLines[KeyOf(q)];
            if (std::find(incoming.begin(), incoming.end(), pRef) == incoming.end()) incoming.push_back(pRef);
        }
    }
    PrepareCrossroadsData();
}

// Computes the offsets for the +x side and turns them a quarter at a time for the other three.
// With width 0.5, no extra offsets and RightSided, the entry is (0.25, 0, 0.125) and the exit
// (0.25, 0, -0.125); the next entry is (0.125, 0, -0.25). Centered leaves entry and exit on the
// same spot.
void TrafficController::PrepareCrossroadsData() {
    const float along = crossroadsWidth * 0.5f + crossroadsEntryOffset;
    const float side = crossroadsWidth * 0.25f + crossroadsRouteOffset;
    float entryZ = 0.0f, exitZ = 0.0f;
    if (movementType == RoadMovementType::LeftSided) { entryZ = -side; exitZ = side; }
    if (movementType == RoadMovementType::RightSided) { entryZ = side; exitZ = -side; }
    glm::vec3 entry(along, 0.0f, entryZ), exit(along, 0.0f, exitZ);
    for (size_t i = 0; i < 4; ++i) {
        m_crossroadsEntries[i] = entry;
        m_crossroadsExits[i] = exit;
        entry = TurnQuarter(entry);
        exit = TurnQuarter(exit);
    }
}

CrossPoint* TrafficController::GetNearestPoint(const glm::vec3& position) const {
    CrossPoint* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& pRef : m_points) {
        CrossPoint* p = pRef.get();
        if (!p) continue;
        const glm::vec3 d = p->transform().position() - position;
        const float distance = glm::dot(d, d);
        if (!best || distance < bestDistance) { best = p; bestDistance = distance; }
    }
    return best;
}

CrossPoint* TrafficController::GetNextPoint(CrossPoint* point, CrossPoint* prev, bool isForward) const {
    std::vector<CrossPoint*> candidates;
    if (point) {
        if (isForward) {
            for (const auto& q : point->lines)
                if (q) candidates.push_back(q.get());
        } else {
            candidates = GetIncomingLines(point);
        }
    }
    if (candidates.empty()) return prev;
    const int count = static_cast<int>(candidates.size());
    CrossPoint* draw = candidates[static_cast<size_t>(engine::Random::Range(0, count))];
    while (count > 1 && draw == prev) draw = candidates[static_cast<size_t>(engine::Random::Range(0, count))];
    return draw;
}

std::vector<CrossPoint*> TrafficController::GetIncomingLines(CrossPoint* pt) const {
    std::vector<CrossPoint*> out;
    auto it = pt ? m_incomingLines.find(KeyOf(pt)) : m_incomingLines.end();
    if (it == m_incomingLines.end()) {
        engine::Log::Warning("no incoming lines for " + NameOf(pt));
        return out;
    }
    for (const auto& p : it->second)
        if (p) out.push_back(p.get());
    return out;
}

glm::vec3 TrafficController::GetCrossroadsEntry(CrossPoint* fromPt, CrossPoint* toPt) const {
    if (!toPt) return glm::vec3(0.0f);
    const glm::vec3 to = toPt->transform().position();
    if (!fromPt) return to;
    // d runs along the direction of travel, so NearestSide picks the side facing fromPt, where the
    // car arrives.
    const glm::vec3 d = to - fromPt->transform().position();
    return to + m_crossroadsEntries[NearestSide(m_crossroadsEntries, d)];
}

glm::vec3 TrafficController::GetCrossroadsExit(CrossPoint* fromPt, CrossPoint* toPt) const {
    if (!fromPt) return toPt ? toPt->transform().position() : glm::vec3(0.0f);
    const glm::vec3 from = fromPt->transform().position();
    if (!toPt) return from;
    // Here d runs from the next point back to this one, so the side picked faces toPt, where the
    // car leaves.
    const glm::vec3 d = from - toPt->transform().position();
    return from + m_crossroadsExits[NearestSide(m_crossroadsExits, d)];
}

glm::vec3 TrafficController::EvaluateQuadratic(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return glm::mix(glm::mix(a, b, t), glm::mix(b, c, t), t);
}

RoadPath TrafficController::GetCurve(CrossPoint* from, CrossPoint* to, CrossPoint* after) const {
    if (!from || !to || !after) {
        engine::Log::Warning("bad params in GetCurve");
        return {};
    }
    const glm::vec3 a = GetCrossroadsEntry(from, to);
    const glm::vec3 c = GetCrossroadsExit(to, after);
    const glm::vec3 d = GetCrossroadsEntry(to, after);
    float k = 0.0f;
    if (movementType == RoadMovementType::LeftSided) k = -crossroadsCurveFactor;
    if (movementType == RoadMovementType::RightSided) k = crossroadsCurveFactor;
    const glm::vec3 fromPos = from->transform().position();
    const glm::vec3 toPos = to->transform().position();
    const glm::vec3 afterPos = after->transform().position();
    const glm::vec3 sideways = glm::cross(a - c, glm::vec3(0.0f, 1.0f, 0.0f));
    const float sidewaysLength = glm::length(sideways);
    // The curve's control point is the crossing's centre, shifted by k at right angles to the line
    // from exit to entry. On a U-turn with Centered lanes a equals c, and the length check avoids
    // dividing by zero.
    const glm::vec3 b = toPos + (sidewaysLength > 0.0f ? sideways / sidewaysLength : glm::vec3(0.0f)) * k;

    // The cross product of the two legs vanishes when they are in line. Legs (10, 0, 0) and (0, 0,
    // 10) give a squared length of 10000, so a curve. A U-turn gives zero as well, hence its own
    // test. The limit of 1 applies to the product of the leg lengths, not to an angle alone.
    const glm::vec3 bend = glm::cross(toPos - fromPos, afterPos - toPos);
    const bool uTurn = afterPos == fromPos;
    const bool straight = !uTurn && glm::dot(bend, bend) < 1.0f;
    const int n = std::clamp(crossroadsCurveSize, 0, 50);
    RoadPath path;
    path.reserve(straight ? 3 : static_cast<size_t>(n) + 3);
    path.push_back(a);
    if (!straight)
        for (int j = 1; j <= n; ++j)
            path.push_back(EvaluateQuadratic(a, b, c, static_cast<float>(j) / static_cast<float>(n + 1)));
    path.push_back(c);
    path.push_back(d);
    return path;
}

void TrafficController::Update() {
    timeSinceLastSpawn += engine::Time::deltaTime();
    if (timeSinceLastSpawn > spawnInterval) {
        // Restarting from zero drops any time over the interval, so a long frame brings one car,
        // not several.
        timeSinceLastSpawn = 0.0f;
        SpawnCar();
    }
}

void TrafficController::SpawnCar() {
    AIDriver* parked = nullptr;
    for (const auto& driver : m_poolCars)
        if (AIDriver* d = driver.get(); d && !d->isSpawned) { parked = d; break; }
    if (!parked || m_spawnPoints.empty()) return;
    CrossPoint* point = m_spawnPoints[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_spawnPoints.size())))].get();
    if (!point) return;
    parked->Spawn(point);
    // Draws a new speed for this drive, replacing the one left from the car's previous drive.
    parked->moveSpeed = RandomSpeed();
}

// A maxSpeed below minSpeed narrows the range to minSpeed instead of reversing it.
float TrafficController::RandomSpeed() const { return engine::Random::Range(minSpeed, std::max(minSpeed, maxSpeed)); }
