/*
 * Finds the nearest goal by measuring candidates and keeping a separate best for each rank.
 * NearestGoal gathers the player's position, the open tasks and the state of the clock, and hands
 * them to FindLevelGoal. That function takes its buildings, props and chests from lists kept in
 * the world's context, which CandidatesOf refreshes when needed. Rank comes before distance: a
 * wanted object 200 units away beats a boss 5 units away.
 */
#include "loot/level_goals.h"

#include <algorithm>

#include "city/destructibles.h"
#include "core/level_session.h"
#include "hud/level_timer.h"
#include "loot/lootbox_spawner.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/scene/game_object.h"
#include "platform/scene/seam.h"
#include "platform/scene/world.h"
#include "screens/screen_seams.h"

namespace {
const engine::Seam<IBossProvider> kBoss{"boss manager"};

// The buildings, props and chests a goal can be, in the world's object order (so the nearest of two at
// the same distance is the same one a sweep of the world finds first). Inactive ones are kept and
// passed over while inactive, a removed one drops out through its Ref: the lists are taken again only
// when a building, prop or chest is enabled (a new one, or one shown again) since they were taken.
struct GoalCandidates {
    bool valid = false;
    // The end of the world's enable log as of the last call; later entries have not been looked at
    // yet.
    uint64_t logEnd = 0;
    std::vector<engine::Ref<BuildingController>> buildings;
    std::vector<engine::Ref<UtilityController>> props;
    std::vector<engine::Ref<LootboxController>> chests;
};

// Refills the whole list instead of appending, which keeps the world's order that ties rely on.
template <class T> void Collect(engine::World& world, std::vector<engine::Ref<T>>& out) {
    out.clear();
    for (T* component : world.FindObjectsOfType<T>(true)) out.emplace_back(component);
}

GoalCandidates& CandidatesOf(engine::World& world) {
    GoalCandidates& candidates = world.Context<GoalCandidates>();
    bool newGoal = false;
    // A false result, or lists never filled, leads to a fresh sweep, since nothing then shows that
    // the lists are still complete.
    const bool logged = candidates.valid && world.ForEachEnabledSince(candidates.logEnd, [&newGoal](engine::Component* c) {
        newGoal = newGoal || engine::ComponentCast<BuildingController>(c) || engine::ComponentCast<UtilityController>(c) ||
                  engine::ComponentCast<LootboxController>(c);
    });
    // Moved on at every call, also when the lists are kept. If the log grew from 40 to 43, those
    // three entries are checked now and the next call starts at 43.
    candidates.logEnd = world.enableLogEnd();
    // One new building, prop or chest is enough to take all three lists again.
    if (logged && !newGoal) return candidates;
    candidates.valid = true;
    Collect(world, candidates.buildings);
    Collect(world, candidates.props);
    Collect(world, candidates.chests);
    return candidates;
}

// The candidate when it still exists on an active object.
template <class T> T* Live(const engine::Ref<T>& ref) {
    T* component = ref.get();
    return component && component->gameObject()->activeInHierarchy() ? component : nullptr;
}
} // namespace

std::vector<LevelTaskType> OpenTaskKinds() {
    std::vector<LevelTaskType> open;
    const LevelManager* session = LevelManager::InstanceOrNull();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    // An empty result leaves nothing wanted before the clock runs out, so the search goes on to
    // the boss and the chests.
    if (!level || LevelDataClass::levelMode() == LevelModeEnum::free) return open;
    // A task is open while its count is short: 4 of 5 is listed, 5 of 5 is not.
    for (const LevelTask& task : level->tasks)
        if (session->GetStat(task.type) < task.GetCount()) open.push_back(task.type);
    return open;
}

bool AssaultStarted() {
    const UITimerController* timer = UITimerController::instance();
    // Without a timer the time counts as 0, so the assault has started.
    return (timer ? timer->timerTime : 0.0f) <= 0.0f;
}

LevelGoal FindLevelGoal(engine::World& world, glm::vec3 from, const std::vector<LevelTaskType>& open, bool assault) {
    auto wanted = [&](LevelTaskType type) { return std::find(open.begin(), open.end(), type) != open.end(); };
    LevelGoal wantedGoal, anyGoal, bossGoal, chestGoal;
    // Keeps the nearer object in the given slot. The strict comparison lets the first of two
    // equally distant objects stay, and the slot's address decides whether the goal is marked
    // wanted: all but anyGoal are.
    auto consider = [&](LevelGoal& best, const engine::GameObject* object, std::string_view kind) {
        glm::vec3 to = object->transform().position() - from;
        // Height is ignored: an offset of (3, 50, 4) measures 5.
        to.y = 0.0f;
        const float distance = glm::length(to);
        if (distance < best.distance) best = {object, std::string(kind), distance, &best != &anyGoal};
    };
    const GoalCandidates& candidates = CandidatesOf(world);
    for (const engine::Ref<BuildingController>& ref : candidates.buildings) {
        const BuildingController* building = Live(ref);
        if (!building || !building->IsAlive()) continue;
        // Broken buildings drop the rads a radiation task counts.
        if (!assault && (wanted(LevelTaskType::Buildings) || wanted(LevelTaskType::Radiation)))
            consider(wantedGoal, building->gameObject(), "Buildings");
        // Every living building also competes for the fallback, whatever the tasks ask for.
        consider(anyGoal, building->gameObject(), "Buildings");
    }
    for (const engine::Ref<UtilityController>& ref : candidates.props) {
        const UtilityController* prop = Live(ref);
        if (!prop || !prop->IsAlive()) continue;
        const bool enemy = prop->objectType == LevelTaskType::Enemies;
        // During the assault enemies are wanted even if no open task lists them. Before it they
        // are not, even if one does; other props then need an open task of their type.
        if (assault ? enemy : !enemy && wanted(prop->objectType)) consider(wantedGoal, prop->gameObject(), engine::EnumToString(prop->objectType));
        consider(anyGoal, prop->gameObject(), engine::EnumToString(prop->objectType));
    }
    if (wantedGoal.object) return wantedGoal;
    // The boss is cast to a component to reach its game object; one that is no component, or is
    // inactive, is passed over.
    if (IBossProvider* bosses = kBoss.Find())
        if (const auto* boss = dynamic_cast<const engine::Component*>(bosses->Boss()); boss && boss->gameObject()->activeInHierarchy())
            consider(bossGoal, boss->gameObject(), "Boss");
    if (bossGoal.object) return bossGoal;
    // Chests never enter anyGoal, so they are measured only once the higher ranks have come up
    // empty.
    for (const engine::Ref<LootboxController>& ref : candidates.chests)
        if (const LootboxController* chest = Live(ref)) consider(chestGoal, chest->gameObject(), "Chest");
    if (chestGoal.object) return chestGoal;
    // The object is null here when nothing is left standing, so callers must check it.
    return anyGoal;
}

bool LevelGoals::NearestGoal(glm::vec3& position) {
    const PlayerColliderScript* body = MonsterSelector::InstanceOrNull() ? MonsterSelector::GetColliderScript() : nullptr;
    engine::World* world = engine::World::Current();
    if (!body || !world) return false;
    const LevelGoal goal = FindLevelGoal(*world, body->transform().position(), OpenTaskKinds(), AssaultStarted());
    // The fallback is not reported as a goal; `position` stays untouched whenever the result is
    // false.
    if (!goal.object || !goal.wanted) return false;
    position = goal.object->transform().position();
    return true;
}
