#pragma once
// EnemyWeapon: an enemy's gun. Its turret and barrel turn towards the player's monster through their
// aim and look-at constraints; while a monster is inside the weapon's trigger volume (its range) and
// the enemy is alive it fires one bullet every 60 / shotsPerMinute seconds, in clips of shotsInClip
// with a reload of reloadTime seconds, each shot scattered in pitch. During a full-screen advert it
// neither fires nor reloads.
//
// Bullet: flies straight along its forward axis, hurts each monster body it passes through once,
// may burst on buildings, and is gone 2 s after the shot or 1 s after its first impact.
#include <limits>
#include <vector>

#include "core/game_enums.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"

class Enemy;
class PlayerColliderScript;

class EnemyWeapon : public engine::Behaviour {
public:
    engine::Ref<Enemy> _enemy;
    engine::Ref<engine::GameObject> turret;     // carries an aim constraint
    engine::Ref<engine::GameObject> barrel;     // carries a look-at constraint
    engine::Ref<engine::GameObject> muzzle;     // where bullets start, and their direction
    engine::Ref<engine::GameObject> muzzleFire; // shown while firing
    engine::TemplateRef bullet;

    // Aims turret and barrel at the player's monster's aiming point.
    void UpdateTarget();
    // One shot, unless the last one is too recent or a reload runs.
    void Fire();

    bool engaged() const { return m_engaged; }
    int clipAmmo() const { return m_clipAmmo; }
    float reloadTimer() const { return m_reloadTimer; }
    engine::GameObject* target() const { return m_target.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // First frame: aimed, out of range, a full clip, no muzzle flash.
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    // 60 / shotsPerMinute; infinite (logged once) for a weapon without a rate of fire.
    float ShotInterval();

    bool m_engaged = false;
    float m_lastShotTime = -std::numeric_limits<float>::infinity();
    int m_clipAmmo = 0;
    float m_reloadTimer = 0.0f;
    bool m_noRateLogged = false;
    engine::Ref<engine::GameObject> m_target;
    engine::Connection m_monsterChanged;
};

class Bullet : public engine::Behaviour {
public:
    engine::TemplateRef hitFX;
    float damage = 0.0f;
    float speed = 4.0f;
    bool hitBuildings = false;

    int bodiesHit() const { return static_cast<int>(m_bodiesHit.size()); }

protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    void Impact();

    std::vector<engine::Ref<PlayerColliderScript>> m_bodiesHit;
};
