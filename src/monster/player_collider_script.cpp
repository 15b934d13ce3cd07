/*
 * Runs the fighting side of a monster body, the player's or a boss's: contacts become attacks, and
 * damage becomes lost health, a revive offer or the end of the level. Start has to run first, as
 * it finds the HUD and sets the health and hit values; HandleCollision ignores contacts until
 * then. A normal attack on a building opens at the contact but lands in OnAttackFinish, which also
 * picks the next target, while a hit on the other monster lands at once. Update counts down the
 * timers and passes the result to the animator. IsHumanPlayer decides between the two roles
 * throughout.
 */
#include "monster/player_collider_script.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "hud/ingame_controller.h"
#include "monster/camera_controller.h"
#include "monster/monster_seams.h"
#include "monster/monster_selector.h"
#include "monster/player_character_control.h"
#include "platform/anim/animation_event.h"
#include "platform/anim/animator.h"
#include "platform/log/log.h"
#include "platform/physics/collision.h"
#include "platform/scene/scene_file.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "platform/ui/text_format.h"
#include "screens/ingame_end.h"
#include "services/ad_manager.h"
#include "sound/sound_manager.h"

namespace {
// Measured to either side of the heading, so the cone is 60 degrees across.
constexpr float kInFrontDegrees = 30.0f;
// The weight has to be above this: two clips blended half and half are both silent.
constexpr float kFootstepWeight = 0.5f;

void PlayMonsterSound(const char* name) {
    if (SoundManager* sound = SoundManager::InstanceOrNull()) sound->Play(name);
}

// The object a contact report names: the other body's object when it has one, else the collider's.
engine::GameObject* ContactObject(const engine::Collision& collision) {
    if (engine::Transform* t = collision.transform()) return t->gameObject();
    return collision.gameObject;
}

// Buildings are kept as component handles and cast back to the interface at each use. A building
// that is gone gives null, and so does a failed cast, so one null test covers both.
IMonsterBuildingTarget* AsBuilding(const engine::Ref<engine::Component>& ref) {
    return dynamic_cast<IMonsterBuildingTarget*>(ref.get());
}
} // namespace

// Callers get a usable record even when none is set, and need no null check. Start warns about the
// missing record.
const MonsterSettings& PlayerColliderScript::settingsRecord() const {
    if (const MonsterSettings* record = settings.get()) return *record;
    static const MonsterSettings fallback; // read-only defaults for a body without its record
    return fallback;
}

MonsterId PlayerColliderScript::OwnId() const { return settingsRecord().id; }

UIIngameController* PlayerColliderScript::Hud() const { return ui.get(); }

// A body is the player's when a MonsterSelector sits above it. The answer is worked out at the
// first question and kept, so the body must be in its place in the hierarchy by then; moving it
// later changes nothing.
bool PlayerColliderScript::IsHumanPlayer() {
    if (!humanPlayerInited) {
        humanPlayerInited = true;
        isHumanPlayerInternal = gameObject()->GetComponentInParent<MonsterSelector>(true) != nullptr;
    }
    return isHumanPlayerInternal;
}

// The callback captures this, so the subscription may not outlive the enabled body; OnDisable
// drops it.
void PlayerColliderScript::OnEnable() {
    m_videoFinished = AdManager::onRewardedVideoFinishedCallback().Subscribe(
        [this](const RewardedVideoRequest& request) { OnRewardedVideoFinished(request.placement); });
}

void PlayerColliderScript::OnDisable() {
    m_videoFinished.Reset();
    if (inBossDeathMoment()) EndBossDeathMoment(); // a body switched off mid-moment still ends the level
}

// Rewards of the videos this body's flows ask for (ability charges, the revive) change what the HUD
// shows. A notification for another request, or one arriving before the body runs in a level (no HUD,
// not started, another world's body), changes nothing.
void PlayerColliderScript::OnRewardedVideoFinished(const std::string& placement) {
    if (!m_isInited || !ui || !IsHumanPlayer()) return;
    if (engine::World::Current() != &gameObject()->world()) return;
    if (placement != "firebreath" && placement != "revive") return;
    // Just a flag: the next Update refreshes the HUD once and clears it.
    updateUIOnceFlag = true;
}

// Finds the parts this body works with, then sets its health and hit values according to its role.
void PlayerColliderScript::Start() {
    // The game manager's HUD is preferred. If that is absent or of another class, the cast gives
    // null and the search of the scene takes over.
    if (GameManager* game = GameManager::Instance())
        ui = engine::Ref<UIIngameController>(dynamic_cast<UIIngameController*>(game->IngameUI()));
    if (!ui) ui = engine::Ref<UIIngameController>(engine::FindObjectOfType<UIIngameController>());
    if (!ui) engine::Log::Warning("UIIngameController is not set in Player");

    m_Animator = engine::Ref<engine::Animator>(gameObject()->GetComponent<engine::Animator>());
    m_Character = engine::Ref<PlayerCharacterControl>(gameObject()->GetComponent<PlayerCharacterControl>());
    m_IsAttacking = false;
    m_collidedWith.clear();
    m_collidedWith.reserve(kCollidedCapacity);

    if (engine::GameObject* spawn = spawnPoint.get()) transform().SetPosition(spawn->transform().position());
    ShowSpecialAbility(false);

    const MonsterSettings& record = settingsRecord();
    if (!settings) engine::Log::Warning("No monster settings on " + gameObject()->name());
    turnSpeed = record.movementSettings.turnSpeed;
    // The player's current and maximum health come from separate upgrades, so a level can begin
    // below the maximum. The turn upgrade is added to the record's turn speed, whereas a boss
    // turns at the record's speed alone.
    if (IsHumanPlayer()) {
        if (const UpgradesManager* upgrades = UpgradesManager::Instance()) {
            hpMax = upgrades->GetUpgradeValue(UpgradeType::MonsterHP);
            hpAmount = upgrades->GetUpgradeValue(UpgradeType::MonsterHPStart);
            hitAmount = upgrades->GetUpgradeValue(UpgradeType::MonsterDamage);
            strongHitAmount = upgrades->GetUpgradeValue(UpgradeType::MonsterStrongDamage);
            turnSpeed += upgrades->GetUpgradeValue(UpgradeType::MonsterTurnSpeed);
        }
    } else if (const BossDifficultySettings* boss = record.GetBossSettings()) {
        hpMax = hpAmount = boss->hp;
        hitAmount = boss->hit;
        strongHitAmount = boss->strongHit;
    } else {
        // Neither the player nor a boss with settings: 10 health, and the hit values keep their
        // defaults.
        hpMax = hpAmount = 10.0f;
    }
    // Set last, so a contact handled by this body finds its health, damage and HUD already in
    // place.
    m_isInited = true;
}

// Opens the short slow-motion pause between the boss's last hit and the level-end window. The kill
// is not counted here but in EndBossDeathMoment.
void PlayerColliderScript::BeginBossDeathMoment() {
    // Update counts this down in unscaled time, so the slow motion does not stretch the pause.
    m_deathMomentLeft = kBossDeathMomentSeconds;
    // From normal speed only: a fire breath's slow motion keeps its own scale.
    if (engine::Time::timeScale() == 1.0f) engine::Time::SetTimeScale(kBossDeathSlowScale);
    CameraController::TriggerEffect(CameraEffect::Shake);
    const glm::vec3 at = transform().position() + glm::vec3(0.0f, 1.5f, 0.0f);
    if (engine::GameObject* blast = engine::Instantiate(engine::TemplateRef{"LaserExplosion"}, at, glm::quat(1, 0, 0, 0))) {
        blast->transform().SetLocalScale(glm::vec3(2.5f));
        engine::Destroy(blast, 4.0f);
    }
}

// Runs when the pause is over or when the body is switched off during it. The timer is zeroed
// first so that Update does not end the same moment again.
void PlayerColliderScript::EndBossDeathMoment() {
    m_deathMomentLeft = 0.0f;
    // Undoes just the slow scale set at the start of the moment; a scale that something else has
    // set meanwhile is left alone.
    if (engine::Time::timeScale() == kBossDeathSlowScale) engine::Time::SetTimeScale(1.0f);
    // Counted with the window's opening, not before: a count that finished the level's tasks during
    // the moment would let the level clock end the level first. A level already ended meanwhile (the
    // player fell to the last shots) stays as it ended.
    UIIngameController* hud = Hud();
    UIIngameEnd* end = hud ? hud->uiIngameEnd.get() : nullptr;
    if (end && end->IsActive()) return;
    if (LevelManager* session = LevelManager::Instance()) session->OnCrashed(LevelTaskType::Boss);
    if (end) end->Show("DoDamage Boss");
}

// The timers and contacts come before the animator, so the values it receives include attacks
// begun or ended in this frame.
void PlayerColliderScript::Update() {
    if (m_deathMomentLeft > 0.0f) {
        m_deathMomentLeft -= engine::Time::unscaledDeltaTime();
        if (m_deathMomentLeft <= 0.0f) EndBossDeathMoment();
    }
    const float dt = engine::Time::deltaTime();
    if (m_RageTime > 0.0f) {
        m_RageTime -= dt;
        if (m_RageTime < 0.0f) {
            m_RageTime = 0.0f;
            // A rage that runs out is a finished action too, so a boss waiting for its end is told
            // here.
            FireActionEnd();
        }
        // A raging player strikes the monster it touches without waiting for an attack animation.
        // If that monster is in front, the hit also uses up the rest of the rage.
        if (m_otherPlayer && IsHumanPlayer()) {
            HandlePlayerCollision(m_otherPlayer.get());
            m_otherPlayer.reset(); // set again by the next contact report
        }
        if (m_IsAttacking) {
            // Rage takes over an attack: every building in contact takes a strong hit now.
            m_IsAttacking = false;
            // Loops over a copy: a hit runs the building's own code, and a contact ending
            // meanwhile would erase from m_collidedWith, which would break a loop over the list
            // itself.
            const std::vector<engine::Ref<engine::Component>> touching = m_collidedWith;
            for (const auto& ref : touching) HandleRageCollision(AsBuilding(ref));
            m_collidedWith.clear();
        }
    }
    if (m_RageIgnitionTime > 0.0f) m_RageIgnitionTime = std::max(m_RageIgnitionTime - dt, 0.0f);
    // Fire breath slows game time, so its length is real time.
    if (m_FirebreathTime > 0.0f) m_FirebreathTime = std::max(m_FirebreathTime - engine::Time::unscaledDeltaTime(), 0.0f);
    // An idle body begins a normal attack on the monster it touches. HandlePlayerCollision then
    // sets m_IsAttacking, which keeps this from repeating until the attack ends. If the other is
    // not in front, nothing is set and the next frame tries again.
    if (m_otherPlayer && !m_IsAttacking && m_RageTime <= 0.0f && m_FirebreathTime <= 0.0f)
        HandlePlayerCollision(m_otherPlayer.get());

    if (engine::Animator* animator = m_Animator.get()) {
        animator->SetBool("IsAttacking", m_IsAttacking);
        animator->SetFloat("RageTime", m_RageTime);
        animator->SetFloat("FireBreathTime", m_FirebreathTime);
    }
    if (updateUIOnceFlag) {
        updateUIOnceFlag = false;
        if (UIIngameController* hud = Hud()) hud->RefreshUI();
    }
}

// ---- Contacts ----

void PlayerColliderScript::OnCollisionEnter(const engine::Collision& collision) {
    HandleCollision(ContactObject(collision), false);
}

// Fills the slot again after Update has emptied it during a rage while the two bodies still touch.
// It does not strike by itself; Update or OnAttackFinish acts on the slot.
void PlayerColliderScript::OnCollisionStay(const engine::Collision& collision) {
    engine::GameObject* other = ContactObject(collision);
    if (other && other->CompareTag("Gorlax") && !m_otherPlayer)
        m_otherPlayer = engine::Ref<PlayerColliderScript>(other->GetComponent<PlayerColliderScript>());
}

// Leaving one of two touched buildings keeps the attack going; it stops when the list is empty.
void PlayerColliderScript::OnCollisionExit(const engine::Collision& collision) {
    engine::GameObject* other = ContactObject(collision);
    if (!other) return;
    if (other->CompareTag("Building")) {
        if (auto* building = other->GetComponent<IMonsterBuildingTarget>()) {
            auto* component = dynamic_cast<engine::Component*>(building);
            std::erase_if(m_collidedWith, [component](const engine::Ref<engine::Component>& r) { return r.get() == component; });
        }
        if (m_collidedWith.empty()) m_IsAttacking = false;
    } else if (other->CompareTag("Gorlax")) {
        m_otherPlayer.reset();
    }
}

// Sorts a contact by the other object's tag. During a rage or a fire breath a building is struck
// at once and does not join the list, so no attack animation follows. With fromFB set, the other
// monster is hit but not remembered as touching, so this call alone leads to no further attacks.
void PlayerColliderScript::HandleCollision(engine::GameObject* other, bool fromFB) {
    if (!m_isInited || !other) return;
    const bool strong = m_RageTime > 0.0f || m_FirebreathTime > 0.0f;
    if (other->CompareTag("Building")) {
        auto* building = other->GetComponent<IMonsterBuildingTarget>();
        if (!building) {
            engine::Log::Info("No BuildingController component on building " + other->name());
            return;
        }
        if (strong) {
            HandleRageCollision(building);
            return;
        }
        auto* component = dynamic_cast<engine::Component*>(building);
        // A building reported again is neither listed twice nor allowed to restart the attack
        // under way.
        for (const auto& ref : m_collidedWith)
            if (ref.get() == component) return;
        m_collidedWith.emplace_back(component);
        m_IsAttacking = true;
        ApplyRandomAttackType(building);
    } else if (other->CompareTag("Utility")) {
        // A prop gives its points on contact, without an attack.
        if (const auto* prop = other->GetComponent<IMonsterUtilityProp>()) AddScore(prop->ScoreValue());
    } else if (other->CompareTag("Gorlax")) {
        auto* body = other->GetComponent<PlayerColliderScript>();
        if (!body) {
            engine::Log::Info("No PlayerColliderScript component on " + other->name());
            return;
        }
        if (!fromFB) m_otherPlayer = engine::Ref<PlayerColliderScript>(body);
        HandlePlayerCollision(body);
    }
}

// Takes null, so callers can pass the result of AsBuilding straight in even when the building is
// gone. The hit carries a zero vector where OnAttackFinish passes the monster's heading.
void PlayerColliderScript::HandleRageCollision(IMonsterBuildingTarget* building) {
    if (!m_isInited || !building) return;
    building->HandleUpdate(strongHitAmount, glm::vec3(0.0f));
    AddScore(building->ScoreValue()); // on every strong hit, whether or not it falls
}

void PlayerColliderScript::HandlePlayerCollision(PlayerColliderScript* other) {
    // The other monster's own root is the object its body is on: the scene's root above it is the
    // monster selector or the boss manager, which stay where the level put them.
    if (!other || !IsObjectInFront(other->transform())) return;
    float damage = hitAmount;
    // Kept in a local because the rage timer may be zeroed a few lines below, while the last check
    // still has to know that this hit was strong.
    const bool strong = m_RageTime > 0.0f || m_FirebreathTime > 0.0f;
    if (strong) {
        damage = strongHitAmount;
        CameraController::TriggerEffect(CameraEffect::Shake);
        if (IsHumanPlayer()) m_RageTime = 0.0f; // a strong hit on the boss ends the player's rage
    }
    // DoDamage can set off windows and level code. The handle tells afterwards whether this body
    // still exists before its members are used again.
    const engine::Ref<PlayerColliderScript> self(this);
    // A monster already at 0 takes no more damage, though a normal attack still plays against it.
    if (other->hpAmount > 0.0f) other->DoDamage(damage, gameObject()->name());
    if (strong || !self) return;
    m_IsAttacking = true;
    // 1 and 2 are used as drawn and 3 becomes 5, so type 3 is not played against a monster.
    const int r = engine::Random::Range(1, 4);
    SetAttackType(r == 3 ? 5 : r);
}

// Compares the angle between the heading and the line to the other with the limit. Facing +z, an
// offset of (1, 0, 2) is about 26.6 degrees off and counts as in front, while (2, 0, 2) is 45
// degrees off and does not. Height is part of the angle, as y is not dropped.
bool PlayerColliderScript::IsObjectInFront(const engine::Transform& other) const {
    const glm::vec3 forward = transform().forward();
    const glm::vec3 offset = other.position() - transform().position();
    const float lengths = glm::length(forward) * glm::length(offset);
    if (lengths < 1e-12f) return true; // no direction to compare: an angle of 0
    // Rounding can push the quotient slightly past 1. acos would then give NaN, the comparison
    // would fail, and a monster straight ahead would count as not in front.
    const float cosine = std::clamp(glm::dot(forward, offset) / lengths, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine)) < kInFrontDegrees;
}

void PlayerColliderScript::SetAttackType(int type) {
    if (engine::Animator* animator = m_Animator.get()) animator->SetInteger("AttackType", type);
}

// The draw starts at 3 for a low building and at 1 for others. Whether a building is low depends
// on which monster asks, hence OwnId.
void PlayerColliderScript::ApplyRandomAttackType(IMonsterBuildingTarget* building) {
    if (!building) SetAttackType(engine::Random::Range(1, 5));
    else if (building->IsLowBuilding(OwnId())) SetAttackType(engine::Random::Range(3, 5));
    else SetAttackType(engine::Random::Range(1, 3));
}

void PlayerColliderScript::AddScore(int points) {
    score += points;
    if (UIIngameController* hud = Hud()) hud->UpdateScore();
}

// Lands the attack that the contact opened. The other monster comes first: while one is touching,
// the buildings take nothing from this attack. Otherwise each touched building still alive takes a
// normal hit, and the fallen ones give their score and leave the list.
void PlayerColliderScript::OnAttackFinish() {
    m_IsAttacking = false;
    if (PlayerColliderScript* other = m_otherPlayer.get()) {
        HandlePlayerCollision(other);
        return;
    }
    IMonsterBuildingTarget* last = nullptr;
    const glm::vec3 forward = transform().forward();
    // Copied for the same reason as in Update: a hit may change the list.
    const std::vector<engine::Ref<engine::Component>> touching = m_collidedWith;
    for (const auto& ref : touching) {
        IMonsterBuildingTarget* building = AsBuilding(ref);
        if (!building) continue;
        if (building->IsAlive()) building->HandleUpdate(hitAmount, forward);
        // building is a plain pointer and would dangle if the hit destroyed its object, so the
        // handle is asked again before the pointer is used.
        if (!AsBuilding(ref)) continue; // gone during its own hit
        if (!building->IsAlive()) AddScore(building->ScoreValue());
        else last = building;
    }
    // Takes the fallen out at once, so the next attack's end does not score them a second time.
    std::erase_if(m_collidedWith, [](const engine::Ref<engine::Component>& r) {
        const IMonsterBuildingTarget* b = AsBuilding(r);
        return !b || !b->IsAlive();
    });
    if (last) {
        // The next attack starts at once against the last building of the list still standing.
        m_IsAttacking = true;
        ApplyRandomAttackType(last);
    }
}

void PlayerColliderScript::PlayFootstepSound(const engine::AnimationEvent& evt) {
    // Blended-out clips make no footsteps.
    if (evt.clipWeight <= kFootstepWeight) return;
    if (SoundManager* sound = SoundManager::InstanceOrNull()) sound->PlayFootstepSound(evt.intParameter);
}

void PlayerColliderScript::OnAnimationEvent(const engine::AnimationEvent& evt) { engine::Log::Info(evt.functionName); }

// ---- Health ----

void PlayerColliderScript::AddHealth(float healthValue, bool updateUI) { SetHealth(hpAmount + healthValue, updateUI); }

// Keeps health between 0 and hpMax: with a maximum of 10, 12 becomes 10 and -3 becomes 0. Reaching
// 0 this way starts no death; that is left to DoDamage.
void PlayerColliderScript::SetHealth(float healthValue, bool updateUI) {
    hpAmount = std::max(std::min(healthValue, hpMax), 0.0f);
    if (updateUI)
        if (UIIngameController* hud = Hud()) hud->UpdateHP();
}

// Works out how much of a hit the player really loses, with a short grace after each hit that
// counts and a limit on the loss within one second. If the share were 0.5 and the maximum 100,
// then 30 lost in the last second would leave 20, so a hit of 35 would cost 20.
float PlayerColliderScript::HealthTakenByHit(float damageValue, const std::string& source) {
    // Written as a negated test so that NaN leaves here too, along with zero and negative values.
    // These and the "Cheat" source skip both limits.
    if (!(damageValue > 0.0f) || source == "Cheat") return damageValue;
    const float now = engine::Time::time();
    if (now < m_graceUntil) return 0.0f;
    float takenLastSecond = 0.0f;
    for (const TakenHit& hit : m_recentHits)
        if (hit.time > now - 1.0f) takenLastSecond += hit.amount;
    const float taken = std::min(damageValue, std::max(hpMax * kMostHealthInASecond - takenLastSecond, 0.0f));
    if (taken <= 0.0f) return 0.0f;
    // A ring that overwrites its oldest entry. It needs room for as many hits as the grace time
    // lets through in one second, or the sum above comes out too low.
    m_recentHits[m_nextHit] = {now, taken};
    m_nextHit = (m_nextHit + 1) % m_recentHits.size();
    // Hits held back return earlier, so they do not prolong the grace.
    m_graceUntil = now + kHitGraceSeconds;
    return taken;
}

// Takes health from either role, then splits: a boss reports its death once and opens the death
// moment, while the player may be offered a revive before the level ends. The limits of
// HealthTakenByHit protect the player alone.
void PlayerColliderScript::DoDamage(float damageValue, const std::string& source) {
    if (LevelDataClass::levelMode() == LevelModeEnum::free) return; // no damage in free play, for anyone
    const float requested = damageValue;
    if (IsHumanPlayer()) {
        damageValue = HealthTakenByHit(damageValue, source);
        if (requested > 0.0f && damageValue <= 0.0f) return; // held back: nothing happened
    }
    const float left = hpAmount - damageValue;
    // This form also turns NaN into 0, which std::max(left, 0.0f) would let through.
    hpAmount = left > 0.0f ? left : 0.0f;
    UIIngameController* hud = Hud();
    if (hud) hud->UpdateHP();

    if (!IsHumanPlayer()) {
        if (hpAmount > 0.0f) {
            PlayMonsterSound("PlayerHitsBoss");
            return;
        }
        // The boss dies once: later hits on its body at 0 report nothing again.
        if (m_bossDeathReported) return;
        m_bossDeathReported = true;
        PlayMonsterSound("BossDeath");
        BeginBossDeathMoment();
        return;
    }

    engine::Log::Info(fmt::format("Player hit by {} for {}", source, engine::FormatNumber(requested, true)));
    bool end = false;
    if (hpAmount <= 0.0f) {
        hpAmount = 0.0f;
        end = true;
        // One offer per body: the flag is set even when no offer can be made, so a later death
        // ends the level. The offer needs a revive charge or a loaded video, and a window to show;
        // without them end stays true.
        if (!m_reviveShown) {
            m_reviveShown = true;
            const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
            AdManager* ads = AdManager::InstanceOrNull();
            if ((data && data->reviveCount > 0) || (ads && ads->IsRewardedVideoLoaded())) {
                if (UIBaseWindow* revive = hud ? hud->uiRevive.get() : nullptr) {
                    revive->Show();
                    end = false;
                }
            }
        }
    } else {
        PlayMonsterSound("PlayerHit");
    }
    if (hud) hud->UpdateHP();
    if (!end) return;
    UIIngameEnd* window = hud ? hud->uiIngameEnd.get() : nullptr;
    if (!window) {
        engine::Log::Warning("No level-end window for the player's death");
        return;
    }
    // Already showing the end of this level: a second stop of the clock would outlive the window.
    if (!window->IsActive()) window->Show("DoDamage Player");
}
