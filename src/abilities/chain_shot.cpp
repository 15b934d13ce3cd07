/*
 * Times a sequence of shots and turns hidden scene objects into short-lived copies: blasts at
 * their authored places and beams stretched from a launcher tip to the first blast. Showing the
 * object runs Init, which rewinds the clock and reads damage and side from the owning monster;
 * Update then compares the clock with the current shot's delay and calls Fire. Fire writes that
 * damage and side into a copied Bomb before showing it. From there the Bomb runs alone, growing by
 * its own clock and reacting to what its trigger meets.
 */
#include "abilities/chain_shot.h"

#include <algorithm>


#include "abilities/ability_targets.h"
#include "city/destructibles.h"
#include "monster/camera_controller.h"
#include "monster/player_collider_script.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "sound/sound_manager.h"

namespace {
// The engine's spherical blend of two vectors: direction and length blended apart; from the zero
// vector it is a plain blend along the target.
glm::vec3 SlerpVector(const glm::vec3& from, const glm::vec3& to, float t) {
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    // A length near zero gives no usable direction, so such input is blended straight. Bomb growth
    // takes this path because it starts from zero: scale 1 with maxRadius 3 is 1.5 halfway
    // through.
    if (fromLength < 1e-6f || toLength < 1e-6f) return from + (to - from) * t;
    const glm::vec3 a = from / fromLength;
    const glm::vec3 b = to / toLength;
    const float cosine = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    glm::vec3 direction = b;
    // For nearly parallel vectors the sine divisor is almost zero, so the target direction is used
    // as it is.
    if (angle > 1e-5f) direction = (a * std::sin((1.0f - t) * angle) + b * std::sin(t * angle)) / std::sin(angle);
    return glm::normalize(direction) * (fromLength + (toLength - fromLength) * t);
}
} // namespace

// ---- ChainShot ----

void ChainShot::Init() {
    m_curTime = 0.0f;
    m_idx = 0;
    for (const DelayedObject& shot : shots) {
        for (const auto& beam : shot.ToActivate) engine::SetActiveIfPresent(beam.get(), false);
        for (const auto& blast : shot.ToClone) engine::SetActiveIfPresent(blast.get(), false);
    }
    // Without an owner the damage and side keep their previous values.
    if (PlayerColliderScript* owner = OwnerBody(*gameObject())) {
        m_areWeFromBoss = !owner->IsHumanPlayer();
        m_damage = owner->strongHitAmount;
    }
}

void ChainShot::Update() {
    m_curTime += engine::Time::deltaTime();
    if (m_curTime > timeAlive) gameObject()->SetActive(false); // this frame's shot still fires
    if (m_idx >= static_cast<int>(shots.size())) return;
    // Delays count from showing, not from the previous shot: delays of 0.5 and 0.7 fire 0.2
    // seconds apart. A shot also waits for those before it in the list, even if its own delay is
    // shorter.
    if (m_curTime < shots[static_cast<size_t>(m_idx)].delay) return;
    const DelayedObject shot = shots[static_cast<size_t>(m_idx)]; // firing creates objects: keep a copy
    Fire(shot);
}

void ChainShot::Fire(const DelayedObject& shot) {
    if (!shot.soundId.empty())
        if (SoundManager* sound = SoundManager::InstanceOrNull()) sound->Play(shot.soundId);

    // A negative value, as in the fallback passed here, means the blast keeps its authored
    // maxRadius.
    const float maxRadius = AbilityUpgradeValue(UpgradeType::AbilityMeteorMaxRadius, -1.0f);
    for (const auto& ref : shot.ToClone) {
        engine::GameObject* original = ref.get();
        if (!original) continue;
        engine::GameObject* copy =
            engine::Instantiate(original, original->transform().position(), original->transform().rotation());
        if (!copy) continue;
        if (Bomb* bomb = copy->GetComponent<Bomb>()) {
            if (maxRadius >= 0.0f) bomb->maxRadius = maxRadius;
            bomb->areWeFromBoss = m_areWeFromBoss;
            bomb->damage = m_damage;
        }
        copy->SetActive(true);
        engine::Destroy(copy, kBlastLifetime);
    }

    // Beams aim at the authored object, not its copy, so they still have an end point if copying
    // failed.
    const engine::GameObject* endObject = shot.ToClone.empty() ? nullptr : shot.ToClone.front().get();
    if (endObject) {
        const glm::vec3 end = endObject->transform().position();
        for (size_t i = 0; i < shot.ToActivate.size(); ++i) {
            engine::GameObject* beam = shot.ToActivate[i].get();
            if (!beam) continue;
            // The first two shots fire from their own tip; later shots fire one beam from each tip.
            const size_t tipIndex = m_idx < 2 ? static_cast<size_t>(m_idx) : i;
            const engine::GameObject* tip = tipIndex < launcherTips.size() ? launcherTips[tipIndex].get() : nullptr;
            if (!tip) {
                engine::Log::Warning("No launcher tip " + std::to_string(tipIndex) + " for a beam of " + gameObject()->name());
                continue;
            }
            const glm::vec3 start = tip->transform().position();
            engine::GameObject* copy = engine::Instantiate(beam, start, glm::quat(1, 0, 0, 0));
            if (!copy) continue;
            const glm::vec3 scale = copy->transform().localScale();
            // Half the distance suits a mesh two units long: tips 6 apart give a y scale of 3,
            // centred on the midpoint. The position must be set before LookAt, which aims from it.
            copy->transform().SetLocalScale({scale.x, glm::distance(start, end) * 0.5f, scale.z});
            copy->transform().SetPosition((start + end) * 0.5f);
            copy->transform().LookAt(end);
            copy->transform().Rotate(glm::vec3(90.0f, 0.0f, 0.0f), engine::Space::Self); // long axis along the beam
            copy->SetActive(true);
            engine::Destroy(copy, trailLifetime);
        }
    } else if (!shot.ToActivate.empty()) {
        engine::Log::Warning("A shot of " + gameObject()->name() + " has beams but no blast to aim them at");
    }
    // Advances even when beams or blasts were skipped, so an incomplete shot can't hold up the
    // rest. It comes last because the tip choice above reads the index.
    ++m_idx;
}

// ---- Bomb ----

void Bomb::Start() {
    // Must be read before the first Update, which shrinks the object to zero.
    m_baseScale = transform().localScale();
    m_curTime = 0.0f;
    CameraController::TriggerEffect(CameraEffect::Duck);
}

void Bomb::Update() {
    // A duration of zero or less counts as fully grown at once.
    const float a = time > 0.0f ? m_curTime / time : 1.0f;
    if (a >= 1.0f) engine::Destroy(gameObject(), 0.1f);
    transform().SetLocalScale(SlerpVector(glm::vec3(0.0f), m_baseScale * maxRadius, std::clamp(a, 0.0f, 1.0f)));
    m_curTime += engine::Time::deltaTime();
}

// Only the first matching kind reacts, tried in the order building, prop, monster. The push points
// from the blast centre to the object and grows with their distance, as it isn't normalised.
void Bomb::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* object = HitObject(other);
    if (!object) return;
    const glm::vec3 push = object->transform().position() - transform().position();
    if (IMonsterBuildingTarget* building = BuildingOf(object)) {
        building->HandleUpdate(damage, push);
    } else if (UtilityController* prop = PropOf(object)) {
        prop->HandleUpdate(push);
    } else if (PlayerColliderScript* body = MonsterOf(object)) {
        // A blast never hurts the monster it belongs to.
        if (body->IsHumanPlayer()) {
            if (areWeFromBoss) body->DoDamage(damage, "BossBomb");
        } else if (!areWeFromBoss) {
            body->DoDamage(damage, "PlayerBomb");
        }
    }
}
