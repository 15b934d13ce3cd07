#pragma once
// The laser bot: a gun platform with turrets (TurboLaser) that stays out beside the monster for the
// laser-bot upgrade's seconds. Each turret picks its own target (an enemy vehicle first, then the
// rival monster, otherwise the nearest standing building), turns towards it and fires laser shots
// (LaserShotMover) that fly straight on through whatever they hurt, never hurting their own monster.
// The rival of the player's bot is the boss; the boss's own bot goes for the player's monster, leaves
// the enemy vehicles (its side) alone and never touches the player's HUD.
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/seam.h"
#include "screens/screen_seams.h"

namespace engine {
class Animator;
class Collider;
class Transform;
} // namespace engine

class PlayerColliderScript;
class UIIngameController;
class TurboLaser;

class LaserBot : public engine::Behaviour {
public:
    float shotRadius = 3.0f;
    float shotCooldown = 0.5f;
    float lifetime = 4.0f; // replaced by the AbilityLaserBotTime upgrade on the first frame
    float rotationSpeed = 1.0f;
    float shotDelay = 1.0f;
    float damageFactor = 0.1f; // share of the owner's strong hit that one shot deals

    float currentLifetime() const { return m_currentLifetime; }
    const std::vector<engine::Ref<TurboLaser>>& lasers() const { return m_lasers; }

protected:
    // Shown: a fresh lifetime; on the player's bot the HUD's special-ability button goes
    // non-interactive (once the bot has had its first frame).
    void OnEnable() override;
    void OnDisable() override;
    // First frame: the turrets take the bot's tuning and the owner's damage; the lifetime comes from
    // the upgrade.
    void Start() override;
    void Update() override;

private:
    void SetButtonInteractable(bool interactable);

    float m_currentLifetime = 0.0f;
    engine::Ref<UIIngameController> uiController;
    std::vector<engine::Ref<TurboLaser>> m_lasers;
    bool isSpawnSoundPlayed = false;
    bool isDespawnSoundPlayed = false;
};

class TurboLaser : public engine::Behaviour {
public:
    static constexpr int kMaxColliders = 50;
    static constexpr float kAimToleranceDegrees = 10.0f;
    static constexpr float kShotLifetime = 2.0f;

    engine::TemplateRef shot;
    float shotCooldown = 0.2f;
    float shotRadius = 3.0f;
    float rotationSpeed = 10.0f;
    float shotDelay = 1.0f;
    float damage = 1.0f;

    // The turret's "time" parameter: seconds its bot has left.
    void UpdateTimeleft(float time);
    // An enemy vehicle, else the rival monster's target dummy, else the nearest standing building in
    // shotRadius; failing all, an enemy vehicle within 1.5 x shotRadius. The boss's turrets skip the
    // enemy vehicles and never aim at their own monster. Sees the first 50 colliders only and
    // allocates nothing.
    engine::Transform* GetTarget();
    glm::vec3 TargetDirection() const;
    void TakeAim();
    // One attempt: shoots only at a target within 10 degrees of the turret's forward.
    void Fire();

    engine::Transform* target() const;
    float lastShotTime() const { return m_lastShotTime; }

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    PlayerColliderScript* Owner();
    // The monster this turret fights: the boss for the player's bot, the player's monster for the boss's.
    engine::GameObject* RivalObject();

    engine::Ref<engine::GameObject> m_target;
    float m_lastShotTime = 0.0f;
    std::array<engine::Collider*, kMaxColliders> hitColliders{};
    engine::Ref<engine::Animator> animator;
    engine::Ref<PlayerColliderScript> m_owner;
    engine::Seam<IBossProvider> m_bossSeam{"boss manager"};
};

class LaserShotMover : public engine::Behaviour {
public:
    static constexpr float kSpeed = 10.0f; // units per second

    engine::TemplateRef explosion;
    float damage = 1.0f;

    // The monster that fired the shot: the shot passes through it harmlessly.
    void SetOwner(PlayerColliderScript* owner);
    void SpawnExplosion();

protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    engine::Ref<PlayerColliderScript> m_owner;
};
