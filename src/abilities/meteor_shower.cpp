/*
 * Rains meteors in two ways: as particles whose impacts spawn effects, and as pooled objects that
 * fall and are reused. In the first, a cast sets the burst size and damage, each collision places
 * effects and passes the damage to their blasts, and the object hides itself once the particles
 * are gone. In the second, the shower wakes hidden meteors at a set rate, and a meteor hides
 * itself on contact or below the ground, which returns it to the pool.
 */
#include "abilities/meteor_shower.h"

#include "abilities/ability_targets.h"
#include "abilities/chain_shot.h"
#include "monster/camera_controller.h"
#include "monster/player_collider_script.h"
#include "platform/fx/trail_renderer.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

// ---- ParticleCollisionInstance ----

engine::ParticleSystem* ParticleCollisionInstance::Particles() {
    // Looked up on first use, so a rain or a collision that comes before Start still finds the
    // system.
    if (!part) part = engine::Ref<engine::ParticleSystem>(gameObject()->GetComponent<engine::ParticleSystem>());
    return part.get();
}

void ParticleCollisionInstance::Start() { Particles(); }

void ParticleCollisionInstance::StartMeteorRain(int meteorCount, float damage) {
    m_damage = damage;
    engine::ParticleSystem* particles = Particles();
    if (!particles) {
        engine::Log::Warning("No particle system for the meteor rain on " + gameObject()->name());
        return;
    }
    particles->SetBurstCount(0, meteorCount);
    particles->Play();
    // Set only after Play, so Update can't take a system that hasn't started for a finished rain
    // and hide the object.
    m_raining = true;
}

void ParticleCollisionInstance::Update() {
    if (!m_raining) return;
    const engine::ParticleSystem* particles = part.get();
    if (particles && particles->IsAlive()) return;
    m_raining = false;
    gameObject()->SetActive(false);
}

void ParticleCollisionInstance::OnParticleCollision(engine::GameObject* other) {
    engine::ParticleSystem* particles = Particles();
    if (!particles || !other) return;
    particles->GetCollisionEvents(other, collisionEvents);
    // A blast of the rain belongs to the monster that cast it: it never hurts that monster.
    PlayerColliderScript* owner = OwnerBody(*gameObject());
    const bool fromBoss = owner && !owner->IsHumanPlayer();
    const engine::Ref<ParticleCollisionInstance> self(this);
    const glm::vec3 emitter = transform().position();
    for (const engine::ParticleCollisionEvent& event : collisionEvents) {
        for (const engine::TemplateRef& effectTemplate : EffectsOnCollision) {
            // Creating effects can run other scripts, so the handle is checked again before this
            // object's members are used for the next one.
            if (!self) return;
            // Lifts the effect off the surface along its normal: a hit at height 0 on flat ground
            // with an Offset of 0.5 places it at 0.5.
            const glm::vec3 at = event.intersection + event.normal * Offset;
            engine::GameObject* effect = engine::Instantiate(effectTemplate, at, glm::quat(1, 0, 0, 0));
            if (!effect) continue;
            effect->transform().LookAt(UseFirePointRotation ? emitter : event.intersection + event.normal);
            if (!UseWorldSpacePosition) effect->transform().SetParent(&transform(), true);
            engine::Destroy(effect, DestroyTimeDelay);
            if (Bomb* bomb = effect->GetComponent<Bomb>()) {
                bomb->damage = m_damage;
                bomb->areWeFromBoss = fromBoss;
            }
        }
    }
    // The extra half second lets effects parented to this object live out their own delay: with a
    // delay of 5 they go at 5 and this object at 5.5.
    if (self && DestroyMainEffect) engine::Destroy(gameObject(), DestroyTimeDelay + 0.5f);
}

// ---- Meteor ----

void Meteor::Start() {
    rb = engine::Ref<engine::Rigidbody>(gameObject()->GetComponent<engine::Rigidbody>());
    trail = engine::Ref<engine::TrailRenderer>(gameObject()->GetComponent<engine::TrailRenderer>());
}

void Meteor::Update() {
    // The direction isn't normalized, so its length scales the speed: length 2 at speed 10 moves
    // 20 units per second.
    transform().Translate(direction * engine::Time::deltaTime() * speed, engine::Space::World);
    if (transform().position().y < 0.0f) Despawn();
}

void Meteor::OnTriggerEnter(engine::Collider* other) {
    // A second contact after the meteor has ended would otherwise damage another building.
    if (!gameObject()->activeSelf()) return;
    if (IMonsterBuildingTarget* building = BuildingOf(HitObject(other))) building->HandleUpdate(1.0f, direction);
    Despawn();
}

void Meteor::Despawn() {
    if (!gameObject()->activeSelf()) return; // already ended this frame
    if (hitFX) {
        if (engine::GameObject* fx = engine::Instantiate(hitFX, transform().position(), glm::quat(1, 0, 0, 0)))
            engine::Destroy(fx, 2.0f);
    }
    // Cleared before hiding, so that a reused meteor doesn't draw a streak from where it last
    // ended to its new start.
    if (engine::TrailRenderer* t = trail.get()) t->Clear();
    gameObject()->SetActive(false);
    CameraController::TriggerEffect(CameraEffect::Duck);
}

// ---- MeteorShower ----

void MeteorShower::OnEnable() {
    m_poolDryLogged = false;
    // Restarting the clock keeps the time spent hidden from counting as elapsed, which would
    // release a burst of meteors on showing.
    timestamp = engine::Time::time();
}

void MeteorShower::Start() {
    std::vector<Meteor*> found;
    gameObject()->GetComponentsInChildren(found, true);
    m_meteors.clear();
    // These children are the whole pool, so their number limits how many meteors can be in the air
    // at once. They are hidden directly rather than through Despawn, which would play hit effects
    // and dip the camera.
    for (Meteor* meteor : found) {
        if (meteor->gameObject() == gameObject()) continue; // descendants only
        m_meteors.emplace_back(meteor);
        meteor->gameObject()->SetActive(false);
    }
    timestamp = engine::Time::time();
}

void MeteorShower::Update() {
    // Also guards the division below against a rate of 0.
    if (spawnRate <= 0.0f) return;
    const float elapsed = engine::Time::time() - timestamp;
    if (elapsed <= 1.0f / spawnRate) return;
    // A slow frame catches up with several drops: at a rate of 10, an elapsed 0.25 seconds gives 2
    // meteors.
    const int drops = static_cast<int>(elapsed * spawnRate);
    for (int i = 0; i < drops; ++i) PerformSpawning();
    timestamp = engine::Time::time(); // the fraction left over is dropped
}

Meteor* MeteorShower::GetInactiveMeteor() const {
    for (const auto& ref : m_meteors)
        if (Meteor* meteor = ref.get(); meteor && !meteor->gameObject()->activeSelf()) return meteor;
    return nullptr;
}

void MeteorShower::PerformSpawning() {
    Meteor* meteor = GetInactiveMeteor();
    if (!meteor) {
        // Logged once per showing, since an empty pool would otherwise repeat the message for
        // every missed drop.
        if (!m_poolDryLogged) engine::Log::Info("No more meteors to spawn");
        m_poolDryLogged = true;
        return;
    }
    const glm::vec2 offset = engine::Random::insideUnitCircle() * spawnRadius;
    // The circle's second coordinate becomes z, so meteors start spread out level with the shower:
    // an offset of (5, -2) moves 5 along x and -2 along z.
    meteor->transform().SetPosition(transform().position() + glm::vec3(offset.x, 0.0f, offset.y));
    meteor->speed = meteorSpeed;
    meteor->direction = meteorDirection;
    meteor->gameObject()->SetActive(true);
}
