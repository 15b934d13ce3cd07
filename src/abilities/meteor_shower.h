#pragma once
// The meteor shower. ParticleCollisionInstance is the meteor-rain emitter of an ability object: the
// body starts it at the end of the cast, its particles are the meteors, and every particle hit spawns
// the authored impact effects there (a bomb among them carries the rain's damage); once the rain is
// over the emitter hides its object again, and with it whatever else the cast showed there.
// MeteorShower is a simpler dropper that rains pooled Meteor objects around itself while it is shown.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "monster/monster_seams.h"
#include "platform/fx/particle_system.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace engine {
class Rigidbody;
class TrailRenderer;
} // namespace engine

class ParticleCollisionInstance : public engine::Behaviour,
                                  public IMeteorRainEmitter,
                                  public engine::IParticleCollisionHandler {
public:
    std::vector<engine::TemplateRef> EffectsOnCollision;
    float Offset = 0.0f;           // along the surface normal
    float DestroyTimeDelay = 5.0f; // seconds each impact effect lives
    bool UseWorldSpacePosition = false; // false: impact effects are attached to the emitter
    bool UseFirePointRotation = false;  // true: impact effects face the emitter
    bool DestroyMainEffect = true;      // the emitter's own object goes after a hit

    // Plays the rain: the first burst of the particle system set to meteorCount (its other settings as
    // authored); `damage` goes to every bomb the impacts carry. When its last meteor is gone the
    // emitter's object is hidden (a monster's ability slot stays shown from the cast until then).
    void StartMeteorRain(int meteorCount, float damage) override;
    void OnParticleCollision(engine::GameObject* other) override;

    float damage() const { return m_damage; }
    bool raining() const { return m_raining; }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override { m_raining = false; }

private:
    engine::ParticleSystem* Particles();

    engine::Ref<engine::ParticleSystem> part;
    std::vector<engine::ParticleCollisionEvent> collisionEvents; // reused for every hit
    float m_damage = 0.0f;
    bool m_raining = false;
};

class Meteor : public engine::Behaviour {
public:
    float speed = 4.0f;
    glm::vec3 direction{0.0f, -1.0f, 0.0f};
    engine::TemplateRef hitFX; // optional impact effect
    engine::Ref<engine::Rigidbody> rb;

    // Ends the meteor: impact effect, trail cleared, hidden, the camera dips. Nothing for a hidden one.
    void Despawn();

protected:
    void Start() override;
    // Falls along `direction`; below height 0 it despawns.
    void Update() override;
    // A building takes a hit of 1; whatever it touched, the meteor ends (monsters take no harm).
    void OnTriggerEnter(engine::Collider* other) override;

private:
    engine::Ref<engine::TrailRenderer> trail;
};

class MeteorShower : public engine::Behaviour {
public:
    float spawnRadius = 1.0f;
    float spawnRate = 1.0f; // meteors per second
    float meteorSpeed = 1.0f;
    glm::vec3 meteorDirection{0.0f, -1.0f, 0.0f};

    // Drops the first hidden meteor of the pool at a random point of the drop circle. An empty pool is
    // logged once per showing of the dropper, however many drops it misses.
    void PerformSpawning();
    Meteor* GetInactiveMeteor() const;

    const std::vector<engine::Ref<Meteor>>& meteors() const { return m_meteors; }

protected:
    // Each showing drops at the steady rate from its own start: the time spent hidden is not owed.
    void OnEnable() override;
    // First frame: the pool is every Meteor below, hidden ones included; all hidden.
    void Start() override;
    void Update() override;

private:
    std::vector<engine::Ref<Meteor>> m_meteors;
    float timestamp = 0.0f;
    bool m_poolDryLogged = false;
};
