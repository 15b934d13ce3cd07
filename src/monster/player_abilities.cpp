// The rage and ability half of the monster body: starting rage and the special abilities, timing rage
// and fire breath, stopping the cast abilities when their animation ends, spending the player's
// charges, and the boss AI's actions with their end callback.
#include <cmath>

#include <fmt/format.h>

#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "hud/ingame_controller.h"
#include "monster/monster_seams.h"
#include "monster/player_character_control.h"
#include "monster/player_collider_script.h"
#include "platform/anim/animator.h"
#include "platform/log/log.h"
#include "platform/scene/enum_names.h"
#include "platform/ui/selectable.h"
#include "screens/ingame_end.h"
#include "screens/menu_widgets.h"
#include "screens/shop_screen.h"
#include "sound/sound_manager.h"

namespace {
// The monster number of the ability log lines: always the player's saved selection.
int SelectedMonster() {
    // Without a data manager the log shows 0, the same number as a saved selection of 0.
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    return data ? data->selectedMonster : 0;
}

// A value without a name prints as its number, so the log still tells what the record held.
std::string AbilityName(AbilityType type) {
    const std::string_view name = engine::EnumToString(type);
    return name.empty() ? std::to_string(static_cast<int>(type)) : std::string(name);
}

// Without an upgrades manager the value is 0: a rage from rest then lasts just the one added
// second, and a meteor shower asks for a count of 0.
float UpgradeValue(UpgradeType type) {
    const UpgradesManager* upgrades = UpgradesManager::Instance();
    return upgrades ? upgrades->GetUpgradeValue(type) : 0.0f;
}

void ShowWindow(const engine::Ref<UIBaseWindow>& window, const char* what) {
    if (UIBaseWindow* w = window.get()) w->Show();
    else engine::Log::Warning(std::string("No ") + what + " window to open");
}
} // namespace

// One object serves whichever ability the body has: the flames, the cast's object or the laser
// bot.
void PlayerColliderScript::ShowSpecialAbility(bool shown) { engine::SetActiveIfPresent(specialAbility.get(), shown); }

// Locks the rage and fire-breath buttons for the length of a cast. GoFirebreath and GoMeteorShower
// switch them off, FireBreathStop and MeteorShowerStop switch them on again, so a new cast that
// locks them needs a stop that unlocks them.
void PlayerColliderScript::SetAbilityButtonsInteractable(bool interactable) {
    UIIngameController* hud = Hud();
    if (!hud) return;
    if (engine::Button* b = hud->rageButton.get()) b->interactable = interactable;
    if (engine::Button* b = hud->fireBreathButton.get()) b->interactable = interactable;
}

// Reports a finished action to whoever started it. With no callback stored it does nothing, so the
// stop methods can call it for a body nobody waits on.
void PlayerColliderScript::FireActionEnd() {
    // Taken out first: the callback may start the next action and store a new one.
    OnActionEnd callback = std::move(onActionEnd);
    // Cleared before the call, since clearing afterwards would wipe a callback the call had just
    // stored. It is done by hand because a moved-from object need not be empty.
    onActionEnd = nullptr;
    if (callback) callback();
}

// The index is a position in this monster's own ability list, not an AbilityType value. With two
// entries, 0 and 1 are accepted, while -1 and 2 are logged and dropped.
void PlayerColliderScript::GoSpecialAbility(int abilityIndex) {
    const auto& abilities = settingsRecord().abilities;
    if (abilityIndex < 0 || abilityIndex >= static_cast<int>(abilities.size())) {
        engine::Log::Info(fmt::format("Ability {0} not found for monster {1}", abilityIndex, SelectedMonster()));
        return;
    }
    if (engine::Animator* animator = m_Animator.get()) animator->SetInteger("SpecialAbilityIndex", abilityIndex);
    const AbilityType type = abilities[static_cast<size_t>(abilityIndex)];
    switch (type) {
    case AbilityType::Rage: GoRage(); return;
    case AbilityType::FireBreath: GoFirebreath(); return;
    case AbilityType::MeteorShower:
    case AbilityType::TripleShot: GoMeteorShower(); return; // the same cast; the ability object differs
    case AbilityType::LaserBot: GoLaserBot(); return;
    }
    // Each case above returns, so this line is reached just by a type that has no case.
    engine::Log::Info(fmt::format("Ability '{0}' not implemented for monster {1}", AbilityName(type), SelectedMonster()));
}

// Starts a rage or lengthens a running one; the player pays a charge, a boss does not. With an
// upgrade value of 5, a rage from rest gets 6 seconds, while one with 2 seconds left goes to 7
// without a new start animation.
void PlayerColliderScript::GoRage() {
    PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const bool player = IsHumanPlayer();
    if (player && (!data || data->rageCount <= 0)) {
        // No charge: the shop, on its rage tab (its first), whichever tab it was left on.
        if (UIIngameController* hud = Hud()) {
            ShowWindow(hud->uiShop, "shop");
            if (UIShopScreen* shop = hud->uiShop.get())
                if (UITabSelectorWidget* tabs = shop->tabSelector.get()) {
                    tabs->activeTab = 0;
                    tabs->DoChangeTab();
                }
        }
        return;
    }
    if (SoundManager* sound = SoundManager::InstanceOrNull()) sound->Play("Monster_Rage");
    float add = UpgradeValue(UpgradeType::AbilityRageTime);
    if (m_RageTime <= 0.0f) {
        // From rest: the pre-ignition, the start animation and one second more.
        if (PlayerCharacterControl* character = m_Character.get()) character->ApplyPreIgnition();
        if (engine::Animator* animator = m_Animator.get()) animator->Play("RageStart", 0);
        add += 1.0f;
    }
    m_RageTime += add;
    if (player) {
        // data cannot be null here: for the player, the check at the top has already returned
        // without it.
        data->rageCount = SaturatingAdd(data->rageCount, -1);
        if (UIIngameController* hud = Hud()) hud->UpdateRageButton();
    }
}

// The charge check comes before the busy check, so a player with no charge left gets the
// watch-reward window even during a breath or a rage.
void PlayerColliderScript::GoFirebreath() {
    PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const bool player = IsHumanPlayer();
    if (player && (!data || data->firebreathCount <= 0)) {
        if (UIIngameController* hud = Hud()) ShowWindow(hud->windowWatchAD, "watch-reward");
        return;
    }
    if (m_FirebreathTime > 0.0f || m_RageTime > 0.0f) return; // refused without spending a charge
    // Held until FireBreathStop releases it. The timer set below governs the strong hits and does
    // not unfreeze the body when it runs out.
    if (PlayerCharacterControl* character = m_Character.get()) character->FreezeMovement();
    if (engine::Animator* animator = m_Animator.get()) animator->Play("FireBreath", 0);
    m_FirebreathTime = kFireBreathDuration;
    ShowSpecialAbility(true);
    if (SoundManager* sound = SoundManager::InstanceOrNull()) sound->Play("Monster_Rage");
    if (player) {
        data->firebreathCount = SaturatingAdd(data->firebreathCount, -1);
        if (UIIngameController* hud = Hud()) hud->UpdateSpecialAbilityButton();
        SetAbilityButtonsInteractable(false);
    }
}

// Starts the cast; the meteors themselves begin in MeteorShowerStop, when the cast ends. No timer
// marks a cast as running, so the animator's current state stands in for one, and without an
// animator just a rage refuses the start.
void PlayerColliderScript::GoMeteorShower() {
    PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const bool player = IsHumanPlayer();
    if (player && (!data || data->SpecialAbilityCount() <= 0)) {
        if (UIIngameController* hud = Hud()) ShowWindow(hud->windowWatchAD, "watch-reward");
        return;
    }
    engine::Animator* animator = m_Animator.get();
    const bool casting = animator && animator->GetCurrentAnimatorStateInfo(0).IsName(specialAbilityAnimatorStateName);
    if (casting || m_RageTime > 0.0f) return;
    if (PlayerCharacterControl* character = m_Character.get()) character->FreezeMovement();
    if (animator) animator->Play(specialAbilityAnimatorStateName, 0);
    ShowSpecialAbility(true);
    if (SoundManager* sound = SoundManager::InstanceOrNull()) sound->Play("Monster_Rage");
    if (player) {
        data->SetSpecialAbilityCount(SaturatingAdd(data->SpecialAbilityCount(), -1));
        if (UIIngameController* hud = Hud()) hud->UpdateSpecialAbilityButton();
        SetAbilityButtonsInteractable(false);
    }
}

// Unlike the other casts it neither freezes the body, plays an animation nor locks the buttons, so
// nothing has to be undone afterwards. The charge and already-out checks apply to the player
// alone.
void PlayerColliderScript::GoLaserBot() {
    if (IsHumanPlayer()) {
        PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
        if (!data || data->SpecialAbilityCount() <= 0) {
            if (UIIngameController* hud = Hud()) ShowWindow(hud->windowWatchAD, "watch-reward");
            return;
        }
        const engine::GameObject* bot = specialAbility.get();
        if (bot && bot->activeSelf()) return; // already out: nothing spent
        data->SetSpecialAbilityCount(SaturatingAdd(data->SpecialAbilityCount(), -1));
        if (UIIngameController* hud = Hud()) hud->UpdateSpecialAbilityButton();
    }
    ShowSpecialAbility(true); // the laser bot withdraws by itself
}

// The counterpart of GoSpecialAbility: it takes the same list index and undoes what that ability's
// start switched on.
void PlayerColliderScript::OnSpecialAbilityStop(int abilityIndex) {
    engine::Log::Info("OnSpecialAbilityStop");
    const auto& abilities = settingsRecord().abilities;
    if (abilityIndex < 0 || abilityIndex >= static_cast<int>(abilities.size())) {
        engine::Log::Info(fmt::format("Ability {0} not found for monster {1}", abilityIndex, SelectedMonster()));
        return;
    }
    const AbilityType type = abilities[static_cast<size_t>(abilityIndex)];
    switch (type) {
    // Nothing to undo: the rage timer runs down in Update.
    case AbilityType::Rage: break;
    case AbilityType::FireBreath: FireBreathStop(); break;
    case AbilityType::MeteorShower:
    case AbilityType::TripleShot: MeteorShowerStop(); break;
    // The laser bot lands here as well, having no stop of its own; it gets the log line and then
    // the callback below.
    default:
        engine::Log::Info(
            fmt::format("Ability stop '{0}' not implemented for monster {1}", AbilityName(type), SelectedMonster()));
        break;
    }
    // Runs for every type in the list, even one without a stop, so a boss waiting for its action
    // is not left hanging.
    FireActionEnd();
}

// Can be called by name or through OnSpecialAbilityStop, which is why it calls FireActionEnd
// itself. MeteorShowerStop has no registered name and leaves that call to OnSpecialAbilityStop.
void PlayerColliderScript::FireBreathStop() {
    // The timer runs out on its own: the strong hits outlast the flames.
    ShowSpecialAbility(false);
    if (IsHumanPlayer()) SetAbilityButtonsInteractable(true);
    if (PlayerCharacterControl* character = m_Character.get()) character->UnfreezeMovement();
    FireActionEnd();
}

// Leaves the ability object shown, unlike FireBreathStop, because the emitter sits on it or below
// it and starts its work just now.
void PlayerColliderScript::MeteorShowerStop() {
    if (engine::GameObject* ability = specialAbility.get()) {
        auto* emitter = ability->GetComponent<IMeteorRainEmitter>();
        if (!emitter) emitter = ability->GetComponentInChildren<IMeteorRainEmitter>(true);
        if (emitter) {
            const float count = UpgradeValue(UpgradeType::AbilityMeteorShowerCount);
            // The fraction is cut off, not rounded: an upgrade value of 4.9 asks for 4. The
            // strong-hit damage is the body's value at this moment, not at the start of the cast.
            emitter->StartMeteorRain(static_cast<int>(std::trunc(count)), strongHitAmount);
        }
    }
    if (IsHumanPlayer()) SetAbilityButtonsInteractable(true);
    if (PlayerCharacterControl* character = m_Character.get()) character->UnfreezeMovement();
}

// Index 1 means the second ability in the boss's record. A state other than the two handled here
// returns without keeping the callback, so the caller is not told of an end.
void PlayerColliderScript::PerformBossAction(BossState action, OnActionEnd callback) {
    if (onActionEnd) engine::Log::Info("Action callback already set, shouldn't happen (not finished action)");
    switch (action) {
    case BossState::SpecialAbility: GoSpecialAbility(1); break;
    case BossState::Rage:
        GoRage();
        // Has to follow GoRage: with the timer already above 0, GoRage would take the rage for a
        // running one and skip the pre-ignition and the start animation.
        m_RageTime = kBossRageDuration; // a boss's rage always lasts this long, whatever the upgrade
        break;
    default: return;
    }
    // Stored even when the start was refused: it then fires at the next end event.
    onActionEnd = std::move(callback);
}

// Ends the waiting action and nothing else: a freeze, a shown ability or locked buttons stay as
// they are.
void PlayerColliderScript::ActionEnd() { FireActionEnd(); }
