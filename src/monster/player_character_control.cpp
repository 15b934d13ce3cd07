#include "monster/player_character_control.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "city/play_area.h"
#include "monster/player_collider_script.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

namespace {
constexpr float kParameterDampTime = 0.1f;

// The monsters of the current world that walk: at most the player's and the boss.
struct WalkingMonsters {
    std::vector<engine::Ref<PlayerCharacterControl>> list;
    std::vector<engine::Ref<PlayArea>> areas; // the play areas that keep them in
    double areasFoundAt = -1.0;
};

WalkingMonsters& Walking() { return engine::CurrentContext<WalkingMonsters>(); }
} // namespace

void PlayerCharacterControl::OnEnable() { Walking().list.emplace_back(this); }

void PlayerCharacterControl::OnDisable() {
    std::erase_if(Walking().list, [this](const engine::Ref<PlayerCharacterControl>& r) { return !r || r.get() == this; });
}

float PlayerCharacterControl::BodyRadius() const {
    const engine::CapsuleCollider* capsule = m_body.get();
    if (!capsule || !capsule->enabledSelf()) return 0.0f;
    const glm::vec3 scale = glm::abs(transform().lossyScale());
    return capsule->radius() * std::max(scale.x, scale.z);
}

void PlayerCharacterControl::KeepApartFromOtherMonsters() {
    const float mine = BodyRadius();
    if (mine <= 0.0f) return;
    engine::Transform& t = transform();
    for (const engine::Ref<PlayerCharacterControl>& ref : Walking().list) {
        const PlayerCharacterControl* other = ref.get();
        if (!other || other == this || !other->isActiveAndEnabled()) continue;
        const float apart = mine + other->BodyRadius() - kBodyContactDepth;
        if (apart <= mine) continue; // the other has no body to keep away from
        const glm::vec3 centre = other->transform().position();
        glm::vec3 away = t.position() - centre;
        away.y = 0.0f;
        const float distance = glm::length(away);
        if (distance >= apart) continue;
        // Standing on the same spot: step back along this monster's own heading.
        glm::vec3 back = -t.forward();
        back.y = 0.0f;
        const glm::vec3 direction = distance > 1e-4f ? away / distance
                                    : glm::length(back) > 1e-4f ? glm::normalize(back) : glm::vec3(0.0f, 0.0f, -1.0f);
        // Out to where the bodies touch, but never past an edge of the play area: the area would put
        // it back into the other. Held at the edge, the other monster's own step keeps them apart.
        t.SetPosition(InsidePlayAreas(glm::vec3(centre.x, t.position().y, centre.z) + direction * apart));
    }
}

glm::vec3 PlayerCharacterControl::InsidePlayAreas(glm::vec3 position) const {
    WalkingMonsters& walking = Walking();
    const double now = engine::Time::time();
    // The arena's walls bring an area of their own when they go up: looked for again each second.
    if (walking.areasFoundAt < 0.0 || now - walking.areasFoundAt >= 1.0 || now < walking.areasFoundAt) {
        walking.areasFoundAt = now;
        walking.areas.clear();
        for (PlayArea* area : engine::FindObjectsOfType<PlayArea>()) walking.areas.emplace_back(area);
    }
    for (const engine::Ref<PlayArea>& ref : walking.areas)
        if (const PlayArea* area = ref.get(); area && area->isActiveAndEnabled()) position = area->Keep(position);
    return position;
}

void PlayerCharacterControl::Start() {
    engine::GameObject* self = gameObject();
    m_Animator = engine::Ref<engine::Animator>(self->GetComponent<engine::Animator>());
    m_Rigidbody = engine::Ref<engine::Rigidbody>(self->GetComponent<engine::Rigidbody>());
    m_body = engine::Ref<engine::CapsuleCollider>(self->GetComponent<engine::CapsuleCollider>());
    if (engine::Rigidbody* body = m_Rigidbody.get())
        body->SetConstraints(body->constraints() | engine::RigidbodyConstraints::FreezeRotation);
    if (const PlayerColliderScript* monster = self->GetComponent<PlayerColliderScript>())
        settings = monster->settingsRecord().movementSettings;
    m_isStarted = true;
}

void PlayerCharacterControl::Update() {
    if (preIgnitionTime > 0.0f) preIgnitionTime -= engine::Time::deltaTime();
}

void PlayerCharacterControl::Move(const glm::vec3& move, bool rageOn, float turnSpeed) {
    if (!m_isStarted) return;
    engine::Transform& t = transform();
    // Direction only, in the monster's own frame, with its vertical part dropped: Move never climbs.
    glm::vec3 local = t.InverseTransformDirection(move);
    local.y = 0.0f;
    m_TurnAmount = local.x;
    m_ForwardAmount = std::max(local.z, 0.0f);
    if (rageOn) m_ForwardAmount = settings.rageSpeed;
    if (isPerformingAttackAnim) m_ForwardAmount = 0.0f;

    const float step = engine::Time::deltaTime();
    // Positive turns right: clockwise seen from above, which is a positive angle about +y here.
    if (!rotationStopped) t.Rotate(glm::vec3(0.0f, 1.0f, 0.0f), m_TurnAmount * turnSpeed * step, engine::Space::Self);
    if (!forwardMovementStopped) {
        t.SetPosition(t.position() + t.forward() * (m_ForwardAmount * walkScale * step));
        KeepApartFromOtherMonsters();
    }

    // Written even while held still, so a frozen cast keeps the walk animation of the input.
    if (engine::Animator* animator = m_Animator.get()) {
        animator->SetFloat("Forward", m_ForwardAmount, kParameterDampTime, step);
        animator->SetFloat("Turn", m_TurnAmount, kParameterDampTime, step);
        animator->SetFloat("PreIgnitionTime", preIgnitionTime);
    }
}

// Clears the attack flag as well as both stops, which UnfreezeMovement does not; preIgnitionTime
// keeps running.
void PlayerCharacterControl::ResetState() {
    isPerformingAttackAnim = false;
    forwardMovementStopped = false;
    rotationStopped = false;
}

void PlayerCharacterControl::FreezeMovement() {
    forwardMovementStopped = true;
    rotationStopped = true;
}

void PlayerCharacterControl::UnfreezeMovement() {
    forwardMovementStopped = false;
    rotationStopped = false;
}
