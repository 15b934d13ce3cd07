#pragma once
// PlayerColliderScript: a monster's body, for the player's monster and the boss alike. It holds the
// health and hit strengths, reacts to contacts with buildings, props and the other monster, starts the
// attack animations and deals their damage at their end, takes damage and decides death, the revive
// offer and the end of the level. Its second half (player_abilities.cpp) starts and stops rage and the
// special abilities, spends the player's charges and runs the boss AI's actions.
//
// Contact model: touching a building starts an attack whose end (OnAttackFinish, an animation event)
// hits every building still in contact; touching the other monster hits it at once when it stands in
// front; while rage or fire breath runs every contact is a strong hit dealt at once.
#include "city/city_seams.h"
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/settings_records.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "monster/player_character_control.h"
#include "screens/screen_seams.h"

namespace engine {
class Animator;
struct AnimationEvent;
} // namespace engine

class UIIngameController;
class IMonsterBuildingTarget;

class PlayerColliderScript : public engine::Behaviour, public IMonsterBodyStatus, public IMonsterBodyControl, public ICityMonster {
public:
    using OnActionEnd = std::function<void()>;
    static constexpr const char* specialAbilityAnimatorStateName = "SpecialAbility";
    static constexpr float kFireBreathDuration = 4.5f; // real seconds
    static constexpr float kBossRageDuration = 3.0f;
    static constexpr size_t kCollidedCapacity = 10;
    // The player's monster after a hit that took health: hits in the next kHitGraceSeconds pass
    // harmlessly, and no run of hits takes more than kMostHealthInASecond of hpMax within one second
    // (a lunge of the boss, a volley). The developer key's hit ("Cheat") and the zero hit that ends a
    // declined revive are not held back.
    static constexpr float kHitGraceSeconds = 0.4f;
    static constexpr float kMostHealthInASecond = 1.0f / 3.0f;

    // --- Authored and shown values ---
    int score = 0;
    float hpAmount = 0.0f;
    float hpMax = 0.0f;
    float turnSpeed = 0.0f;
    float hitAmount = 1.0f;
    float strongHitAmount = 10.0f;
    engine::Ref<engine::GameObject> spawnPoint;     // optional
    engine::Ref<engine::GameObject> specialAbility; // optional: flames, meteor emitter, laser bot, launcher
    engine::Ref<engine::GameObject> targetDummy;    // where enemies aim
    engine::Asset<MonsterSettings> settings;

    // --- Timers: rage and strong hits while above 0 ---
    float RageTime() const { return m_RageTime; }
    void SetRageTime(float value) { m_RageTime = value; }
    float FirebreathTime() const { return m_FirebreathTime; }
    // A boss winding up a big attack: the share of the wind-up still to come (1 at its start, 0: none).
    float BossWarning() const { return m_bossWarning; }
    void SetBossWarning(float share) { m_bossWarning = share; }
    void SetFirebreathTime(float value) { m_FirebreathTime = value; }
    float RageIgnitionTime() const { return m_RageIgnitionTime; }
    void SetRageIgnitionTime(float value) { m_RageIgnitionTime = value; }

    // The monster record (a default one, logged once, when the asset is missing).
    const MonsterSettings& settingsRecord() const;

    // --- Body (contacts, damage) ---
    // On the player's monster a hit is held back by the grace period and the one-second limit above.
    void DoDamage(float damageValue, const std::string& source) override;
    void AddHealth(float healthValue, bool updateUI);
    void SetHealth(float healthValue, bool updateUI) override;
    // Whether this body is the player's monster (under the monster selector); decided once.
    bool IsHumanPlayer() override;
    void HandleCollision(engine::GameObject* other, bool fromFB);
    bool IsObjectInFront(const engine::Transform& other) const;
    void OnAttackFinish();
    void PlayFootstepSound(const engine::AnimationEvent& evt);
    void OnAnimationEvent(const engine::AnimationEvent& evt);

    // --- Rage and abilities ---
    void GoSpecialAbility(int abilityIndex);
    void GoRage();
    void GoFirebreath();
    void GoMeteorShower();
    void GoLaserBot();
    void OnSpecialAbilityStop(int abilityIndex);
    void FireBreathStop();
    void MeteorShowerStop();
    void PerformBossAction(BossState action, OnActionEnd onActionEnd);
    void ActionEnd();

    // IMonsterBodyStatus
    MonsterBodyStatus BodyStatus() const override { return {hpAmount, hpMax, score, m_bossWarning}; }

    bool isInited() const { return m_isInited; }
    bool isAttacking() const { return m_IsAttacking; }
    bool reviveShown() const { return m_reviveShown; }
    bool hasPendingAction() const { return static_cast<bool>(onActionEnd); }
    size_t collidedCount() const { return m_collidedWith.size(); }
    PlayerColliderScript* otherPlayer() const { return m_otherPlayer.get(); }
    PlayerCharacterControl* character() const { return m_Character.get(); }
    // The boss's death is a moment: the game slows to kBossDeathSlowScale and a blast goes up where it
    // falls, then after kBossDeathMomentSeconds of real time the level-end window opens.
    static constexpr float kBossDeathMomentSeconds = 1.5f;
    static constexpr float kBossDeathSlowScale = 0.25f;
    bool inBossDeathMoment() const { return m_deathMomentLeft > 0.0f; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // First frame: HUD, partners on this object, spawn point, ability object hidden, numbers from the
    // upgrades (player) or the boss settings of the current mode (boss).
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    friend class PlayerColliderScriptTestAccess;

    UIIngameController* Hud() const;
    MonsterId OwnId() const;
    void HandleRageCollision(IMonsterBuildingTarget* building);
    void HandlePlayerCollision(PlayerColliderScript* other);
    void ApplyRandomAttackType(IMonsterBuildingTarget* building);
    void AddScore(int points);
    void SetAbilityButtonsInteractable(bool interactable);
    void FireActionEnd();
    void OnRewardedVideoFinished(const std::string& placement);
    bool IsBossAlreadyDead() const { return m_bossDeathReported; }
    void BeginBossDeathMoment();
    void EndBossDeathMoment();
    void SetAttackType(int type);
    void ShowSpecialAbility(bool shown);
    // What of `damageValue` the player's monster takes now (0 during the grace period); books it.
    float HealthTakenByHit(float damageValue, const std::string& source);

    float m_RageTime = 0.0f;
    float m_bossWarning = 0.0f;
    float m_FirebreathTime = 0.0f;
    float m_RageIgnitionTime = 0.0f;
    OnActionEnd onActionEnd;
    engine::Ref<UIIngameController> ui;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<PlayerCharacterControl> m_Character;
    bool m_IsAttacking = false;
    std::vector<engine::Ref<engine::Component>> m_collidedWith; // buildings in contact, each once
    engine::Ref<PlayerColliderScript> m_otherPlayer;
    bool m_reviveShown = false;
    bool m_isInited = false;
    bool updateUIOnceFlag = false;
    bool humanPlayerInited = false;
    bool isHumanPlayerInternal = true;
    bool m_bossDeathReported = false;
    // The boss's death moment before the level-end window: real seconds left (0: none running).
    float m_deathMomentLeft = 0.0f;
    engine::Connection m_videoFinished;
    struct TakenHit {
        float time = -1.0e9f; // game time
        float amount = 0.0f;
    };
    std::array<TakenHit, 4> m_recentHits{}; // the grace period lets at most three land in a second
    size_t m_nextHit = 0;
    float m_graceUntil = -1.0e9f;
};
