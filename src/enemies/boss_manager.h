#pragma once
// The boss of a boss level. The boss manager's object holds one complete monster per possible boss as
// children and the boss AI; on the first request for the boss it keeps the child whose monster id is
// the level's boss (RedDragon when the level names none), switches the others off and hands the body
// to the AI. It answers the windows' and the HUD's boss seam.
//
// The decision tables of a monster's boss settings: the table for the boss's health percentage (the
// lowest band still at or above it, or the highest band when the health is above all of them) gives a
// weighted draw of the next behaviour state.
#include "core/class_instance.h"
#include "core/monster_records.h"
#include "monster/player_collider_script.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "screens/screen_seams.h"

class PlayerAIControl;

namespace BossDecisions {
// The state drawn from the band of hpPercent (clamped to 0..100); RoamingAround without tables.
BossState GetDecision(const BossSettings& settings, int hpPercent);
// A weighted draw; RoamingAround without decisions or when no weight is above 0 (weights below 0
// count as 0).
BossState GetDecision(const BossDecisionTable& table);
// The table GetDecision(settings, hpPercent) draws from; nullptr without tables.
const BossDecisionTable* TableFor(const BossSettings& settings, int hpPercent);
} // namespace BossDecisions

class BossManager : public engine::Behaviour, public IBossProvider, public ClassInstance<BossManager> {
public:
    // InstanceOrNull(): the boss manager of the current world (the first one made), or nullptr.
    static constexpr const char* kInstanceName = "BossManager";
    // The active boss's body: none without a manager, while its object is hidden, or when no child is
    // the level's boss.
    static PlayerColliderScript* ActiveBoss();

    // IBossProvider. Runs the selection on the first request; it never runs twice.
    PlayerColliderScript* Boss() override;

    bool selectionDone() const { return m_selectionDone; }

protected:
    // Creation: becomes the world's boss manager unless one lives already.
    void Awake() override;

private:
    void UpdateBossInternal();

    engine::Ref<PlayerAIControl> bossAIControl;
    engine::Ref<PlayerColliderScript> bossCS;
    bool m_selectionDone = false;
};
