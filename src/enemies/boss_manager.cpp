/*
 * Picks a boss's next behaviour by a weighted draw and finds the monster body that plays the boss.
 * The draw goes from health percentage to a table, then from the table's weights to one state, and
 * it keeps nothing between calls. The body is chosen lazily: ActiveBoss asks the world's manager,
 * Boss runs the selection on its first call while the object is active, and later calls return the
 * stored body.
 */
#include "enemies/boss_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include <fmt/format.h>

#include "core/level_session.h"
#include "enemies/player_ai_control.h"
#include "platform/log/log.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"

// ---- Decision tables ----

namespace BossDecisions {

// With bands 100, 50 and 25, a health of 30 passes 100 and 50 and stops improving at 25, so the 50
// table is used; a health of 25 takes the 25 table. Among equal bands that qualify, the last
// authored one wins. The result points into settings.decisions, so it is valid only while that
// vector is unchanged.
const BossDecisionTable* TableFor(const BossSettings& settings, int hpPercent) {
    if (settings.decisions.empty()) return nullptr;
    // Highest band first; equal bands keep their authored order.
    std::vector<const BossDecisionTable*> sorted;
    sorted.reserve(settings.decisions.size());
    for (const BossDecisionTable& table : settings.decisions) sorted.push_back(&table);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const BossDecisionTable* a, const BossDecisionTable* b) { return a->percentHP > b->percentHP; });
    const int percent = std::clamp(hpPercent, 0, 100);
    const BossDecisionTable* chosen = sorted.front();
    for (const BossDecisionTable* table : sorted)
        if (table->percentHP >= percent) chosen = table;
    return chosen;
}

BossState GetDecision(const BossSettings& settings, int hpPercent) {
    const BossDecisionTable* table = TableFor(settings, hpPercent);
    return table ? GetDecision(*table) : BossState::RoamingAround;
}

BossState GetDecision(const BossDecisionTable& table) {
    int64_t total = 0;
    for (const BossDecision& d : table.decisions) total += std::max(d.weight, 0);
    if (total <= 0) return BossState::RoamingAround;
    int64_t r = 0;
    if (total <= std::numeric_limits<int>::max()) r = engine::Random::Range(0, static_cast<int>(total));
    else r = std::min<int64_t>(static_cast<int64_t>(engine::Random::value() * static_cast<double>(total)), total - 1);
    // With weights 3, 0 and 1, an r of 0 to 2 picks the first entry and 3 the last. An entry of
    // weight 0 cannot be picked, because r is still at least 0 when the loop reaches it.
    for (const BossDecision& d : table.decisions) {
        r -= std::max(d.weight, 0);
        if (r < 0) return d.decision;
    }
    return BossState::RoamingAround;
}

} // namespace BossDecisions

// ---- BossManager ----

namespace {
// The world's boss manager.
MonsterId WantedBossId() {
    const LevelManager* session = LevelManager::InstanceOrNull();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    if (const MonsterSettings* boss = level ? level->boss.get() : nullptr) return boss->id;
    return MonsterId::RedDragon;
}
} // namespace

PlayerColliderScript* BossManager::ActiveBoss() {
    BossManager* manager = InstanceOrNull();
    return manager ? manager->Boss() : nullptr;
}

void BossManager::Awake() { ClaimFirstInstance(); }

PlayerColliderScript* BossManager::Boss() {
    // A request while the object is hidden returns before the selection, so it does not use up the
    // single run.
    if (!gameObject()->activeInHierarchy()) return nullptr;
    if (!m_selectionDone) UpdateBossInternal();
    return bossCS.get();
}

void BossManager::UpdateBossInternal() {
    // Set before the children are switched, so a call to Boss() from one of their enable calls
    // cannot start a second selection.
    m_selectionDone = true; // once per level, whatever it finds
    const MonsterId wanted = WantedBossId();
    PlayerColliderScript* chosen = nullptr;
    // A copy: switching a child runs its enable calls, which may touch the hierarchy.
    const std::vector<engine::GameObject*> children = transform().children();
    for (engine::GameObject* child : children) {
        auto* body = child->GetComponent<PlayerColliderScript>();
        const MonsterSettings* record = body ? body->settings.get() : nullptr;
        // The first match wins; a later child with the same id is switched off, as is a child
        // without a body or settings.
        const bool match = !chosen && record && record->id == wanted;
        if (match) chosen = body;
        if (child->activeSelf() != match) child->SetActive(match);
    }
    bossCS = engine::Ref<PlayerColliderScript>(chosen);
    if (!chosen) {
        const std::string_view name = engine::EnumToString(wanted);
        engine::Log::Warning(fmt::format("No boss monster {} under {}; the level runs without a boss",
                                         name.empty() ? std::to_string(static_cast<int>(wanted)) : std::string(name),
                                         gameObject()->name()));
    }
    bossAIControl = engine::Ref<PlayerAIControl>(gameObject()->GetComponent<PlayerAIControl>());
    if (PlayerAIControl* ai = bossAIControl.get()) ai->UpdateBoss(chosen ? chosen->gameObject() : nullptr);
}
