/*
 * Takes a dropped pick-up from its first frame to its removal. Start stores the HUD, the creation
 * time and the magnet radius; Update tests the distance to the monster's pick-up point and moves
 * the pick-up, at a speed that FixedUpdate raises. Once it is close enough, Update calls the
 * virtual CollectBonus, so each kind supplies only its effect and ends with Remove. The collected
 * flag set there keeps an effect from being applied twice. A missing manager or HUD skips just the
 * part that needs it.
 */
#include "loot/bonus_collector.h"

#include <glm/glm.hpp>

#include "core/game_manager.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "core/upgrades.h"
#include "hud/ingame_controller.h"
#include "hud/level_task_text.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/anim/animator.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/time/tween.h"
#include "sound/sound_manager.h"

namespace {
constexpr const char* kBlinkState = "RageAdd_Blink";

void Blink(const engine::Ref<engine::Button>& button) {
    engine::Button* b = button.get();
    if (engine::Animator* animator = b ? b->gameObject()->GetComponent<engine::Animator>() : nullptr)
        animator->Play(kBlinkState);
}

void Toast(UIIngameController* hud, AbilityType ability) {
    if (UIToastLabel* toast = hud ? hud->windowCollect.get() : nullptr) toast->ShowToast(ability, 1);
}
} // namespace

// The instance is checked before the static getter is used, so the getter is not called without a
// selector.
PlayerColliderScript* PlayerBodyInPlay() {
    if (!MonsterSelector::InstanceOrNull()) return nullptr;
    PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    return body && body->gameObject()->activeInHierarchy() ? body : nullptr;
}

// ---- BonusCollector ----

void BonusCollector::Start() {
    // The cast gives null when the in-game UI is of another type; Hud() then returns null and the
    // effects run without their HUD part.
    if (GameManager* game = GameManager::Instance())
        ui = engine::Ref<UIIngameController>(dynamic_cast<UIIngameController*>(game->IngameUI()));
    startTime = engine::Time::time();
    speed = 0.0f;
    // The magnet does not change during a level: upgrades are bought on the map.
    const UpgradesManager* upgrades = UpgradesManager::InstanceOrNull();
    // With a radius of 0 the pick-up is caught only at a distance of exactly 0.
    m_magnetRadius = upgrades ? upgrades->GetUpgradeValue(UpgradeType::MagnetRadius) : 0.0f;
}

UIIngameController* BonusCollector::Hud() const { return ui.get(); }

void BonusCollector::PlaySound(const char* name) {
    if (SoundManager* sound = SoundManager::InstanceOrNull()) sound->Play(name);
}

void BonusCollector::Update() {
    // With a start at 10.0 and a cooling time of 0.5, nothing happens before 10.5.
    if (m_collected || engine::Time::time() < startTime + coolingTime) return;
    const PlayerColliderScript* body = PlayerBodyInPlay();
    if (!body) return;
    const engine::Transform& monster = body->transform();
    const glm::vec3 point = monster.position() + monster.forward() * kPickUpAhead;
    engine::Transform& self = transform();
    const float distance = glm::distance(self.position(), point);
    if (distance <= m_magnetRadius) {
        // Runs once, because the flag is set right after and never cleared. A hop still running
        // would go on moving the object against the steps below.
        if (!isMagnetizing) engine::Tween::KillAll(gameObject()->handle()); // the magnet takes over from the hop
        isMagnetizing = true;
        if (distance <= kCollectDistance) {
            CollectBonus();
            return;
        }
    }
    // A caught pick-up keeps following even when the monster gets out of the radius again. At
    // distance 0 there is nowhere to move.
    if (!isMagnetizing || distance <= 0.0f) return;
    const float step = speed * engine::Time::deltaTime();
    // Moves by the fraction step / distance: at speed 6 and a frame of 0.02 s the step is 0.12,
    // which is 5% of a distance of 2.4. A step that would overshoot lands on the point instead.
    self.SetPosition(step >= distance ? point : self.position() + (point - self.position()) * (step / distance));
}

void BonusCollector::FixedUpdate() {
    // From 0 it takes about 200 physics steps of 0.05 to reach 10.
    if (isMagnetizing && speed < maxSpeed) speed += acceleration;
}

bool BonusCollector::Remove() {
    if (m_collected) return false;
    // Set before the destroy call, so a second collection is refused by the flag and does not
    // depend on when the object goes away.
    m_collected = true;
    engine::Destroy(gameObject());
    return true;
}

void BonusCollector::CollectBonus() {
    if (m_collected) return;
    PlaySound("CoinCollected");
    if (PersistentDataManager* data = PersistentDataManager::InstanceOrNull()) data->coinCount = SaturatingAdd(data->coinCount, 1);
    // The level's own count rises even when there is no saved data to add the coin to.
    LevelDataClass::radCollected() = SaturatingAdd(LevelDataClass::radCollected(), 1);
    if (LevelManager* session = LevelManager::InstanceOrNull()) session->OnCrashed(LevelTaskType::Radiation);
    if (UIIngameController* hud = Hud()) {
        // The position is read here, before Remove destroys the object the rads fly from.
        hud->RadsFlyFrom(transform().position(), 1);
        hud->UpdateCoins();
    }
    Remove();
}

// ---- Kinds ----

void RageBonusCollector::CollectBonus() {
    if (collected()) return;
    PlaySound("RageCollected");
    // Raised before the button is refreshed below, so the new charge is already stored by then.
    if (PersistentDataManager* data = PersistentDataManager::InstanceOrNull()) data->rageCount = SaturatingAdd(data->rageCount, 1);
    if (UIIngameController* hud = Hud()) {
        hud->UpdateRageButton();
        Toast(hud, AbilityType::Rage);
        Blink(hud->rageButton);
    }
    Remove();
}

void FirebreathBonusCollector::CollectBonus() {
    if (collected()) return;
    PlaySound("RageCollected");
    if (PersistentDataManager* data = PersistentDataManager::InstanceOrNull())
        data->SetSpecialAbilityCount(SaturatingAdd(data->SpecialAbilityCount(), 1));
    if (UIIngameController* hud = Hud()) {
        const GameManager* game = GameManager::Instance();
        const MonsterSettings* monster = game ? game->GetPlayerMonster() : nullptr;
        // The toast needs the monster's ability and is skipped without a monster; the button is
        // still refreshed and blinks.
        if (monster) Toast(hud, monster->GetSpecialAbility());
        hud->UpdateSpecialAbilityButton();
        Blink(hud->fireBreathButton);
    }
    Remove();
}

void HeartBonusCollector::CollectBonus() {
    if (collected()) return;
    PlaySound("HeartCollected");
    // Dividing by the health scale turns bar points into the body's own: a refill of 20 at a scale
    // of 0.5 adds 40.
    const UpgradesManager* upgrades = UpgradesManager::InstanceOrNull();
    // The refill reads on the health bar's scale ("restores 20 health" of a 100/100 bar).
    if (PlayerColliderScript* body = PlayerBodyInPlay(); body && upgrades)
        body->AddHealth(upgrades->GetUpgradeValue(UpgradeType::MonsterHpRefill) / upgrades->HealthScale(), true);
    // The heart is used up even when there was no body or no upgrades to heal with.
    Remove();
}
