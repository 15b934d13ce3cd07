/*
 * Aims an enemy's turret at the player's monster, fires bullets in clips, and carries each bullet
 * to its hit. The trigger callbacks set m_engaged, Update() turns that into Fire() calls, and
 * Fire() hands the enemy's damage to a new Bullet, which then moves and resolves its contacts
 * alone. The Enemy component supplies the rates, clip size and damage, so a weapon without one
 * never fires.
 */
#include "enemies/enemy_weapon.h"

#include <algorithm>
#include <cmath>

#include "city/destructibles.h"
#include "core/game_manager.h"
#include "enemies/enemy_spawn_point.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/anim/constraints.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace {
// Also limits the range: a bullet covers at most twice its speed in units.
constexpr float kBulletLifetime = 2.0f;
constexpr float kAfterImpactLifetime = 1.0f;
constexpr float kHitFxLifetime = 2.0f;

bool AdvertShowing() {
    const GameManager* game = GameManager::Instance();
    return game && game->adVideoInProgress;
}
} // namespace

// ---- EnemyWeapon ----

void EnemyWeapon::OnEnable() {
    // The aim is tied to one monster body, so a change of monster must choose it again. The
    // callback holds this weapon's pointer, which is why OnDisable() drops the subscription.
    m_monsterChanged = GameManager::onMonsterChanged().Subscribe([this] { UpdateTarget(); });
}

void EnemyWeapon::OnDisable() { m_monsterChanged.Reset(); }

void EnemyWeapon::Start() {
    UpdateTarget();
    m_engaged = false;
    const Enemy* enemy = _enemy.get();
    m_clipAmmo = enemy ? enemy->shotsInClip : 0;
    engine::SetActiveIfPresent(muzzleFire.get(), false);
}

// Without a monster body m_target is emptied, but the constraints keep their earlier source.
void EnemyWeapon::UpdateTarget() {
    const PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    engine::GameObject* aim = nullptr;
    if (body) aim = body->targetDummy ? body->targetDummy.get() : body->gameObject();
    m_target = engine::Ref<engine::GameObject>(aim);
    if (!aim) return;
    const engine::ConstraintSource source{engine::Ref<engine::GameObject>(aim), 1.0f};
    if (engine::GameObject* b = barrel.get())
        if (auto* lookAt = b->GetComponent<engine::LookAtConstraint>()) {
            lookAt->SetSource(0, source);
            lookAt->roll = 180.0f;
        }
    if (engine::GameObject* t = turret.get())
        if (auto* aimConstraint = t->GetComponent<engine::AimConstraint>()) {
            aimConstraint->SetSource(0, source);
            aimConstraint->Solve();
        }
    // Turned at once (turret first, the barrel rides on it): a shot in this frame already goes there.
    if (engine::GameObject* b = barrel.get())
        if (auto* lookAt = b->GetComponent<engine::LookAtConstraint>()) lookAt->Solve();
}

void EnemyWeapon::Update() {
    // Leaves before the reload code too, so an advert freezes the reload as well as the firing.
    if (AdvertShowing()) return;
    const Enemy* enemy = _enemy.get();
    if (m_engaged && enemy && enemy->isAlive()) Fire();
    // Runs whether or not a monster is in range, so a reload begun in a fight finishes after the
    // monster has left.
    if (m_reloadTimer > 0.0f) {
        m_reloadTimer -= engine::Time::deltaTime();
        if (m_reloadTimer <= 0.0f) {
            m_reloadTimer = 0.0f;
            m_clipAmmo = enemy ? enemy->shotsInClip : 0;
        }
    }
}

// 60 shots a minute give 1 second between shots, 120 give half a second. A rate of 0 or less, or
// no enemy, gives infinity, which Fire() takes as a reason not to shoot.
float EnemyWeapon::ShotInterval() {
    const Enemy* enemy = _enemy.get();
    if (enemy && enemy->shotsPerMinute > 0) return 60.0f / static_cast<float>(enemy->shotsPerMinute);
    if (!m_noRateLogged) {
        m_noRateLogged = true;
        engine::Log::Warning("Enemy weapon on " + gameObject()->name() + " has no rate of fire; it holds its fire");
    }
    return std::numeric_limits<float>::infinity();
}

void EnemyWeapon::Fire() {
    const Enemy* enemy = _enemy.get();
    if (!enemy) return;
    const float interval = ShotInterval();
    if (!std::isfinite(interval)) return;
    const float now = engine::Time::time();
    // Interval and reload run side by side. With 60 shots a minute, a clip of 5 and a reload of 3,
    // five shots come a second apart and the sixth about 3 seconds after the fifth, not 4.
    if (now - m_lastShotTime < interval || m_reloadTimer > 0.0f) return;
    if (engine::GameObject* flash = muzzleFire.get(); flash && !flash->activeSelf()) flash->SetActive(true);

    const engine::Transform& from = muzzle ? muzzle->transform() : transform();
    if (engine::GameObject* shot = bullet ? engine::Instantiate(bullet, from.position(), from.rotation()) : nullptr) {
        glm::vec3 euler = shot->transform().eulerAngles();
        // A scatter of 2 tilts the shot by up to 2 degrees up or down; the heading stays that of
        // the muzzle.
        euler.x += engine::Random::Range(-enemy->bulletScatter, enemy->bulletScatter);
        shot->transform().SetEulerAngles(euler);
        if (auto* projectile = shot->GetComponent<Bullet>()) projectile->damage = enemy->bulletDamage;
        engine::Destroy(shot, kBulletLifetime);
    }

    // Outside the block above, so a shot without a bullet template still costs ammunition and
    // time.
    m_lastShotTime = now;
    m_clipAmmo -= 1;
    if (m_clipAmmo <= 0) {
        m_reloadTimer = static_cast<float>(enemy->reloadTime);
        engine::SetActiveIfPresent(muzzleFire.get(), false);
    }
}

void EnemyWeapon::OnTriggerEnter(engine::Collider* other) {
    const engine::GameObject* object = ContactObject(other);
    if (object && object->CompareTag("Gorlax")) m_engaged = true;
}

void EnemyWeapon::OnTriggerExit(engine::Collider* other) {
    const engine::GameObject* object = ContactObject(other);
    if (!object || !object->CompareTag("Gorlax")) return;
    // Only the firing stops; the ammunition left in the clip is kept for the next contact.
    m_engaged = false;
    engine::SetActiveIfPresent(muzzleFire.get(), false);
}

// ---- Bullet ----

void Bullet::Update() {
    transform().SetPosition(transform().position() + transform().forward() * engine::Time::deltaTime() * speed);
}

// The bullet goes on existing for a while after the hit: one that hits after 0.3 seconds goes at
// 1.3, one that hits after 1.5 goes at the flight limit of 2.
void Bullet::Impact() {
    const glm::vec3 at = transform().position();
    if (hitFX)
        if (engine::GameObject* fx = engine::Instantiate(hitFX, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)))
            engine::Destroy(fx, kHitFxLifetime);
    // An earlier removal (the 2 s of flight) is never postponed by this one.
    engine::Destroy(gameObject(), kAfterImpactLifetime);
}

void Bullet::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* object = ContactObject(other);
    if (!object) return;
    if (object->CompareTag("Gorlax")) {
        auto* body = object->GetComponent<PlayerColliderScript>();
        if (!body) return;
        // The bullet flies on after its impact: a body it already went through is not hurt again.
        const bool already = std::any_of(m_bodiesHit.begin(), m_bodiesHit.end(),
                                         [body](const engine::Ref<PlayerColliderScript>& r) { return r.get() == body; });
        if (already) return;
        m_bodiesHit.emplace_back(body);
        // DoDamage() runs code outside this class that may remove the bullet, so the handle is
        // tested before Impact() touches its members.
        const engine::Ref<Bullet> self(this);
        body->DoDamage(damage, "Bullet");
        if (self) Impact();
        return;
    }
    // Buildings are not remembered as bodies are, so each building entered gives its own hit
    // effect. Without hitBuildings the bullet passes through them with no effect.
    if (hitBuildings && object->CompareTag("Building")) Impact();
}
