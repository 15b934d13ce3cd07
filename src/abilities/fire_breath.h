#pragma once
// Fire breath and its helpers. The flame object is a monster's ability object: a cone of flames with
// a trigger volume whose contacts the owner's body takes as strong hits while its fire-breath timer
// runs. While the player's monster casts its fire breath the world may run in slow motion; the same
// flames shown for a rage (FBOnRageActivator) leave the clock alone.
//
//   SpecialAbilityActivator  restarts an ability object: hides it at once, shows it again two frames on
//   FireBreath               flame contacts to the body, flame pitch from the upgrade, slow motion
//   FireBreath_FX            keeps the flame's tail piece where the flames meet the ground
//   FBOnRageActivator        flames for the length of a rage (on the monster's root)
//   FBModelSwitcher          picks one of two flame models by remote configuration
#include <cstdint>

#include "platform/physics/layers.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"

class PlayerColliderScript;

class SpecialAbilityActivator : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> specialAbility;

    int frameSkipCount() const { return m_frameSkipCount; }

protected:
    // Shown: hides the ability object now; the second frame update from here shows it again and hides
    // this object, so the ability's own start-when-shown logic runs afresh.
    void OnEnable() override;
    void Update() override;

private:
    int m_frameSkipCount = 0;
};

class FireBreath : public engine::Behaviour {
public:
    static constexpr float kNormalFixedStep = 0.02f;
    // An upgrade value of this many degrees leaves the authored pitch.
    static constexpr float kNeutralAngleUpgrade = 81.0f;

    int slowMoFactor = 1; // slow-motion divisor for the player's monster; 1 or less: none
    engine::Ref<PlayerColliderScript> playerColliderScript;

    // Re-applies the flame pitch: the authored pitch (recorded on the first call) tilted by the
    // AbilityFirebreathAngle upgrade. Without an upgrade manager the pitch stays as it is.
    void RefreshFirebreathForce();

    bool isInitialAngleSet() const { return m_isInitialAngleSet; }
    float angle() const { return m_angle; }
    bool isSlowMotionOn() const { return m_slowMotion; }

protected:
    void Start() override;
    // Shown: pitch, then slow motion when the owner is the player's monster casting its fire breath.
    void OnEnable() override;
    // Hidden or destroyed (also by a scene load) after a slowed showing: normal time scale (unless
    // someone else changed it meanwhile), normal physics step, normal animation speed.
    void OnDisable() override;
    // A clock stopped or changed by someone else during the breath ends the slow motion early: the
    // physics step and the owner's animation go back to normal at once.
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    PlayerColliderScript* Owner();
    bool SlowsTime();
    void SetOwnerAnimationSpeed(float speed);
    float SlowScale() const { return 1.0f / static_cast<float>(slowMoFactor); }

    bool m_isInitialAngleSet = false;
    float m_angle = 0.0f;
    bool m_slowMotion = false;     // the world runs slowed by these flames now
    bool m_slowedShowing = false;  // this showing slowed the world: its end restores the clock
};

class FireBreath_FX : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Fire_Tail;
    uint32_t layerMask = engine::LayerMasks::All;

protected:
    // Every frame: a ray along the flame object's backward axis; the tail goes 0.1 above its hit point.
    // A ray that hits nothing leaves the tail where it was.
    void Update() override;
};

class FBOnRageActivator : public engine::Behaviour {
public:
    float startDelay = 1.0f; // seconds into a rage before the flames appear
    float endDelay = 1.0f;   // the flames go out when less rage than this is left

    bool isActivated() const { return m_isActivated; }
    float time() const { return m_time; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<PlayerColliderScript> pcs;
    bool m_isActivated = false;
    float m_time = 0.0f;
};

class FBModelSwitcher : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> oldFB;
    engine::Ref<engine::GameObject> newFB;

protected:
    void OnEnable() override;
};
