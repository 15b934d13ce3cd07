/*
 * Runs a timed gun platform whose turrets search for targets, turn and shoot on their own. The bot
 * hands its tuning and a damage figure taken from its owner to the turrets on its first frame,
 * then passes them the remaining time on each update until it hides itself. A turret picks a
 * target only when its cooldown has run out, but turns towards the last pick every frame. The
 * damage and the owner travel on with each shot, which uses them to decide whom it hurts.
 */
#include "abilities/laser_bot.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "abilities/ability_targets.h"
#include "city/destructibles.h"
#include "hud/ingame_controller.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/anim/animator.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/ui/selectable.h"
#include "sound/sound_manager.h"

namespace {
void PlayAbilitySound(const char* name) {
    if (SoundManager* sound = SoundManager::InstanceOrNull()) sound->Play(name);
}

// The rotation whose forward (+z) runs along `direction`, upright where it can be.
glm::quat LookRotation(const glm::vec3& direction) {
    // The direction must not be zero, as it can't be normalized; TakeAim checks this before
    // calling. Within about 0.8 degrees of straight up or down the usual up vector is nearly
    // parallel to it and gives no usable sideways axis, so +z stands in.
    const glm::vec3 dir = glm::normalize(direction);
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (std::abs(glm::dot(dir, up)) > 0.9999f) up = glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::quatLookAtLH(dir, up);
}
} // namespace

// ---- LaserBot ----

void LaserBot::SetButtonInteractable(bool interactable) {
    // The controller reference stays empty on the boss's bot, which makes this call do nothing
    // there.
    UIIngameController* hud = uiController.get();
    if (engine::Button* button = hud ? hud->fireBreathButton.get() : nullptr) button->interactable = interactable;
}

void LaserBot::OnEnable() {
    m_currentLifetime = lifetime;
    SetButtonInteractable(false);
    isSpawnSoundPlayed = false;
    isDespawnSoundPlayed = false;
}

void LaserBot::OnDisable() { SetButtonInteractable(true); }

void LaserBot::Start() {
    PlayerColliderScript* owner = OwnerBody(*gameObject());
    // A strong hit of 20 with a factor of 0.1 makes 2 damage per shot; without an owner the shots
    // deal 0.
    const float shotDamage = damageFactor * (owner ? owner->strongHitAmount : 0.0f);
    // Only the player's own bot has a button to hold: the boss's leaves the HUD alone.
    if (owner && owner->IsHumanPlayer()) uiController = engine::Ref<UIIngameController>(UIIngameController::Find());
    std::vector<TurboLaser*> found;
    gameObject()->GetComponentsInChildren(found, true);
    m_lasers.clear();
    for (TurboLaser* laser : found) {
        laser->shotCooldown = shotCooldown;
        laser->shotRadius = shotRadius;
        laser->rotationSpeed = rotationSpeed;
        laser->shotDelay = shotDelay;
        laser->damage = shotDamage;
        m_lasers.emplace_back(laser);
    }
    lifetime = AbilityUpgradeValue(UpgradeType::AbilityLaserBotTime, lifetime);
    m_currentLifetime = lifetime; // the first deployment's OnEnable ran before the upgrade was read
}

void LaserBot::Update() {
    m_currentLifetime -= engine::Time::deltaTime();
    // The turrets get the new time before the bot can hide itself below, so the last value they
    // see may be slightly negative.
    for (const auto& ref : m_lasers)
        if (TurboLaser* laser = ref.get()) laser->UpdateTimeleft(m_currentLifetime);
    if (!isSpawnSoundPlayed) {
        isSpawnSoundPlayed = true;
        PlayAbilitySound("LaserBotSpawn");
    }
    // Plays once, in the last second. A lifetime under 1 second plays both sounds on the same
    // update.
    if (m_currentLifetime < 1.0f && !isDespawnSoundPlayed) {
        isDespawnSoundPlayed = true;
        PlayAbilitySound("LaserBotDespawn");
    }
    if (m_currentLifetime < 0.0f) gameObject()->SetActive(false);
}

// ---- TurboLaser ----

PlayerColliderScript* TurboLaser::Owner() {
    if (!m_owner) m_owner = engine::Ref<PlayerColliderScript>(OwnerBody(*gameObject()));
    return m_owner.get();
}

// A turret without an owner counts as the player's and goes for the boss. Both branches return
// nullptr rather than the owner's own object, so a turret can't pick its own monster as its rival.
engine::GameObject* TurboLaser::RivalObject() {
    PlayerColliderScript* owner = Owner();
    if (owner && !owner->IsHumanPlayer()) {
        PlayerColliderScript* player = MonsterSelector::GetColliderScript();
        return player && player != owner ? player->gameObject() : nullptr;
    }
    engine::GameObject* boss = FindBossObject(m_bossSeam);
    return owner && boss == owner->gameObject() ? nullptr : boss;
}

engine::Transform* TurboLaser::target() const {
    engine::GameObject* object = m_target.get();
    return object ? &object->transform() : nullptr;
}

void TurboLaser::UpdateTimeleft(float time) {
    if (engine::Animator* a = animator.get()) a->SetFloat("time", time);
}

void TurboLaser::OnEnable() {
    m_target.reset();
    // Set so that adding the cooldown lands on now plus shotDelay. At time 10 with a delay of 1
    // and a cooldown of 0.5 this stores 10.5, and the first attempt comes at 11.
    m_lastShotTime = engine::Time::time() + shotDelay - shotCooldown;
}

void TurboLaser::Start() {
    animator = engine::Ref<engine::Animator>(gameObject()->GetComponentInChildren<engine::Animator>(true));
}

void TurboLaser::Update() {
    if (engine::Time::time() >= m_lastShotTime + shotCooldown) {
        // The cooldown restarts before the attempt, so an attempt that finds no target or isn't
        // aimed yet also waits a full cooldown.
        m_lastShotTime = engine::Time::time();
        Fire();
    }
    TakeAim();
}

// Enemy vehicles and the rival end the search at once, whichever the physics query lists first.
// Buildings only compete on distance, so the whole list is walked before one of them is returned.
engine::Transform* TurboLaser::GetTarget() {
    const glm::vec3 here = transform().position();
    PlayerColliderScript* owner = Owner();
    const bool fightsEnemies = !owner || owner->IsHumanPlayer(); // the enemy vehicles are the boss's side
    const engine::GameObject* rival = RivalObject();
    int count = engine::Physics::OverlapSphereNonAlloc(here, shotRadius, hitColliders.data(), kMaxColliders);
    engine::Transform* nearestBuilding = nullptr;
    float nearestDistance = 0.0f;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* object = hitColliders[static_cast<size_t>(i)]->gameObject();
        if (UtilityController* enemy = fightsEnemies ? EnemyOf(object) : nullptr) return &enemy->transform();
        // The rival is recognised only by a collider on its own root object; one on a child object
        // doesn't match.
        if (rival && object == rival) {
            const auto* body = rival->GetComponent<PlayerColliderScript>();
            if (engine::GameObject* dummy = body ? body->targetDummy.get() : nullptr) return &dummy->transform();
            return &object->transform();
        }
        const IMonsterBuildingTarget* building = BuildingOf(object);
        if (!building || !building->IsAlive()) continue;
        const float distance = glm::distance(here, object->transform().position());
        if (!nearestBuilding || distance < nearestDistance) {
            nearestBuilding = &object->transform();
            nearestDistance = distance;
        }
    }
    if (nearestBuilding || !fightsEnemies) return nearestBuilding;
    // Reached only by turrets that fight enemy vehicles and found nothing nearer. A radius of 3
    // grows to 4.5, and the same buffer is overwritten.
    count = engine::Physics::OverlapSphereNonAlloc(here, shotRadius * 1.5f, hitColliders.data(), kMaxColliders);
    for (int i = 0; i < count; ++i)
        if (UtilityController* enemy = EnemyOf(hitColliders[static_cast<size_t>(i)]->gameObject()))
            return &enemy->transform();
    return nullptr;
}

// Aims at the centre of the collider's bounds where there is one, since an object's position may
// lie at its base. The result isn't normalized, and is zero once the target is gone.
glm::vec3 TurboLaser::TargetDirection() const {
    const engine::GameObject* object = m_target.get();
    if (!object) return glm::vec3(0.0f);
    if (const auto* collider = object->GetComponent<engine::Collider>())
        return collider->bounds().center - transform().position();
    return object->transform().position() - transform().position();
}

void TurboLaser::TakeAim() {
    // The blend is the share of the remaining turn made this frame: speed 1 at 0.02 seconds gives
    // 2 percent. The clamp keeps a long frame from turning past the target.
    const float blend = std::clamp(rotationSpeed * engine::Time::deltaTime(), 0.0f, 1.0f);
    const glm::vec3 direction = TargetDirection();
    // A target at the turret's own position gives no direction, so the turret holds still. Without
    // a target it eases back to its parent's facing.
    if (m_target && glm::dot(direction, direction) > 1e-12f) {
        transform().SetRotation(glm::slerp(transform().rotation(), LookRotation(direction), blend));
    } else if (!m_target) {
        transform().SetLocalRotation(glm::slerp(transform().localRotation(), glm::quat(1, 0, 0, 0), blend));
    }
}

void TurboLaser::Fire() {
    engine::Transform* found = GetTarget();
    // Must be stored before TargetDirection is called below, which reads m_target.
    m_target = engine::Ref<engine::GameObject>(found ? found->gameObject() : nullptr);
    engine::Animator* a = animator.get();
    if (!found) {
        if (a) a->ResetTrigger("Shot");
        return;
    }
    const glm::vec3 direction = TargetDirection();
    const glm::vec3 forward = transform().forward();
    const float lengths = glm::length(direction) * glm::length(forward);
    if (lengths > 1e-12f) {
        // Rounding can push the cosine just past 1, where acos gives no number, hence the clamp.
        const float cosine = std::clamp(glm::dot(direction, forward) / lengths, -1.0f, 1.0f);
        if (glm::degrees(std::acos(cosine)) > kAimToleranceDegrees) return; // not aimed yet
    }
    PlayAbilitySound("LaserShot");
    if (a) a->SetTrigger("Shot");
    // The shot takes the turret's own rotation, not the exact direction, so it may start up to 10
    // degrees off the target. At 10 units per second for 2 seconds it covers about 20 units.
    engine::GameObject* copy = engine::Instantiate(shot, transform().position(), transform().rotation());
    if (!copy) return;
    if (auto* mover = copy->GetComponent<LaserShotMover>()) {
        mover->damage = damage;
        mover->SetOwner(Owner());
    }
    engine::Destroy(copy, kShotLifetime);
}

// ---- LaserShotMover ----

void LaserShotMover::SetOwner(PlayerColliderScript* owner) { m_owner = engine::Ref<PlayerColliderScript>(owner); }

void LaserShotMover::Update() {
    transform().Translate(transform().forward() * (kSpeed * engine::Time::deltaTime()), engine::Space::World);
}

// Nothing here ends the shot, so one shot can hurt several things along its way. A vehicle's
// update takes no damage amount, unlike a building's or a monster's. With no owner set, every
// monster body it meets is hurt.
void LaserShotMover::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* object = HitObject(other);
    if (IMonsterBuildingTarget* building = BuildingOf(object)) {
        building->HandleUpdate(damage, glm::vec3(0.0f));
        SpawnExplosion();
    } else if (UtilityController* enemy = EnemyOf(object)) {
        enemy->HandleUpdate(glm::vec3(0.0f));
        SpawnExplosion();
    } else if (PlayerColliderScript* body = MonsterOf(object)) {
        if (body == m_owner.get()) return; // its own monster: passes through
        body->DoDamage(damage, "LaserShot");
        SpawnExplosion();
    }
}

void LaserShotMover::SpawnExplosion() {
    if (!explosion) return;
    if (engine::GameObject* fx = engine::Instantiate(explosion, transform().position(), glm::quat(1, 0, 0, 0)))
        engine::Destroy(fx, 2.0f);
}
