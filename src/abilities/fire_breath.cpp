/*
 * Restarts a monster's flame object, passes its contacts to the owner's body and slows the world
 * while the player's monster casts. Showing the flames sets their pitch first and then decides on
 * slow motion, so the body's fire-breath timer must already be running by then. One flag tells
 * whether the slowdown is in force, another whether this showing has to undo it. During a rage a
 * separate component on the monster shows and hides its ability object by the rage time left.
 */
#include "abilities/fire_breath.h"

#include "abilities/ability_targets.h"
#include "core/remote_settings.h"
#include "core/upgrades.h"
#include "monster/player_collider_script.h"
#include "platform/anim/animator.h"
#include "platform/physics/physics.h"
#include "platform/time/time.h"

// ---- SpecialAbilityActivator ----

void SpecialAbilityActivator::OnEnable() {
    m_frameSkipCount = 1;
    engine::GameObject* ability = specialAbility.get();
    if (ability && ability->activeSelf()) ability->SetActive(false);
}

// The first update only takes the count from 1 to 0; the second shows the ability. Hiding this
// object last lets its next showing run OnEnable again.
void SpecialAbilityActivator::Update() {
    if (m_frameSkipCount > 0) {
        --m_frameSkipCount;
        return;
    }
    engine::SetActiveIfPresent(specialAbility.get(), true);
    gameObject()->SetActive(false);
}

// ---- FireBreath ----

PlayerColliderScript* FireBreath::Owner() {
    if (!playerColliderScript) playerColliderScript = engine::Ref<PlayerColliderScript>(OwnerBody(*gameObject()));
    return playerColliderScript.get();
}

bool FireBreath::SlowsTime() {
    // Returning here also keeps a factor of 0 from reaching the division in SlowScale.
    if (slowMoFactor <= 1) return false;
    PlayerColliderScript* owner = Owner();
    // The cast sets the fire-breath timer before it shows the flames; a rage's flames run without it.
    return owner && owner->IsHumanPlayer() && owner->FirebreathTime() > 0.0f;
}

void FireBreath::SetOwnerAnimationSpeed(float speed) {
    PlayerColliderScript* owner = Owner();
    if (!owner) return;
    if (auto* animator = owner->gameObject()->GetComponent<engine::Animator>()) animator->speed = speed;
}

// The tilt starts from the recorded pitch, not the current one, so repeated calls don't add up. An
// authored pitch of 10 with an upgrade of 91 gives 91 - 81 + 10 = 20 degrees.
void FireBreath::RefreshFirebreathForce() {
    if (!m_isInitialAngleSet) {
        m_angle = transform().localEulerAngles().x;
        m_isInitialAngleSet = true;
    }
    const UpgradesManager* upgrades = UpgradesManager::InstanceOrNull();
    if (!upgrades) return;
    const float upgrade = upgrades->GetUpgradeValue(UpgradeType::AbilityFirebreathAngle);
    const glm::vec3 current = transform().localEulerAngles();
    transform().SetLocalEulerAngles({upgrade - kNeutralAngleUpgrade + m_angle, current.y, current.z});
}

void FireBreath::Start() { RefreshFirebreathForce(); }

void FireBreath::OnEnable() {
    RefreshFirebreathForce();
    if (!SlowsTime()) return;
    // With a factor of 4 the world runs at 0.25, the physics step becomes 0.005 and the owner's
    // animator plays at 4, which cancels the slowdown for its animation.
    const float scale = SlowScale();
    engine::Time::SetTimeScale(scale);
    engine::Time::SetFixedDeltaTime(scale * kNormalFixedStep); // as many physics steps per real second
    SetOwnerAnimationSpeed(static_cast<float>(slowMoFactor)); // the monster itself moves at normal speed
    m_slowMotion = true;
    m_slowedShowing = true;
}

void FireBreath::OnDisable() {
    m_slowMotion = false;
    if (!m_slowedShowing) return;
    m_slowedShowing = false;
    // An exact comparison works because SlowScale repeats the division that set the scale, so
    // slowMoFactor must stay unchanged during a showing.
    if (engine::Time::timeScale() == SlowScale()) engine::Time::SetTimeScale(1.0f);
    engine::Time::SetFixedDeltaTime(kNormalFixedStep);
    SetOwnerAnimationSpeed(1.0f);
}

void FireBreath::Update() {
    if (!m_slowMotion || engine::Time::timeScale() == SlowScale()) return;
    // m_slowedShowing stays set, so OnDisable still does its restore when the flames go.
    m_slowMotion = false;
    engine::Time::SetFixedDeltaTime(kNormalFixedStep);
    SetOwnerAnimationSpeed(1.0f);
}

void FireBreath::OnTriggerEnter(engine::Collider* other) {
    if (PlayerColliderScript* owner = Owner()) owner->HandleCollision(HitObject(other), true);
}

// ---- FireBreath_FX ----

void FireBreath_FX::Update() {
    engine::GameObject* tail = Fire_Tail.get();
    if (!tail) return;
    engine::RaycastHit hit;
    const glm::vec3 backward = -transform().forward();
    if (engine::Physics::Raycast(transform().position(), backward, hit, engine::Physics::kInfinity, layerMask))
        tail->transform().SetPosition(hit.point + glm::vec3(0.0f, 0.1f, 0.0f));
}

// ---- FBOnRageActivator ----

void FBOnRageActivator::Start() {
    m_isActivated = false;
    pcs = engine::Ref<PlayerColliderScript>(gameObject()->GetComponent<PlayerColliderScript>());
}

void FBOnRageActivator::Update() {
    PlayerColliderScript* body = pcs.get();
    if (!body) return;
    engine::GameObject* flames = body->specialAbility.get();
    if (body->RageTime() > 0.0f) {
        if (!m_isActivated) {
            m_time = 0.0f;
            m_isActivated = true;
        }
    } else {
        if (m_isActivated) {
            m_isActivated = false;
            engine::SetActiveIfPresent(flames, false);
        }
        return;
    }
    m_time += engine::Time::deltaTime();
    if (!flames) return;
    if (m_time >= startDelay && !flames->activeSelf()) flames->SetActive(true);
    if (body->RageTime() < endDelay && flames->activeSelf()) {
        // Clearing the flag restarts m_time on the next frame. With both delays at 1 second the
        // flames can't return in this rage, as less than a second of it is left.
        m_isActivated = false;
        flames->SetActive(false);
    }
}

// ---- FBModelSwitcher ----

void FBModelSwitcher::OnEnable() {
    const bool old = RemoteSettings::Current().raptorOldFb;
    engine::SetActiveIfPresent(oldFB.get(), old);
    engine::SetActiveIfPresent(newFB.get(), !old);
}
