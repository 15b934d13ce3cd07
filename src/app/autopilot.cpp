#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "city/destructibles.h"
#include "core/base_window.h"
#include "core/game_enums.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "hud/ingame_controller.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/seam.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"
#include "platform/ui/screen.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "screens/ingame_end.h"
#include "screens/ingame_win.h"
#include "screens/screen_seams.h"

namespace {

constexpr int kSteeringFinger = 0;
constexpr int kTurnButtonPointer = 7;      // the UI pointer that holds a turn button
constexpr float kSwipeTurnWidth = 64.0f;   // the input's turn per pixel is this over the screen width
constexpr float kSwipeThreshold = 0.0025f; // the input ignores moves under this share of the screen width
constexpr float kTurnLead = 0.3f;          // seconds in which a heading error is to be turned away
constexpr float kGiveUpSeconds = 5.0f;     // no progress towards a target for this long: give it up
constexpr float kGiveUpForSeconds = 20.0f; // and leave it alone for this long
constexpr float kAbilityRange = 8.0f;      // rage and the special ability only with something this close
constexpr float kAbilityPauseSeconds = 2.0f;
constexpr float kFrameSeconds = 1.0f / 60.0f; // the autopilot's own clock counts its steps
constexpr int kWindowScanFrames = 120;
constexpr int kCandidateScanFrames = 60;     // frames between two sweeps of the world for targets

// Loot components by their registered names: the loot folder sits beside the autopilot's, and a
// build without it has none of these.
constexpr std::string_view kPickupTypeNames[] = {"BonusCollector", "RageBonusCollector", "FirebreathBonusCollector",
                                                 "HeartBonusCollector"};
constexpr std::string_view kChestTypeNames[] = {"LootboxController"};

int StepsFor(float seconds) { return static_cast<int>(std::lround(seconds / kFrameSeconds)); }

glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

// The active, interactable button under `root` whose click is bound to one of `calls`, in the
// order of `calls`; nullptr when there is none.
engine::Button* ButtonCalling(engine::GameObject* root, std::initializer_list<std::string_view> calls) {
    if (!root) return nullptr;
    const std::vector<engine::Button*> buttons = root->GetComponentsInChildren<engine::Button>(false);
    for (std::string_view call : calls)
        for (engine::Button* button : buttons) {
            if (!button->IsInteractable()) continue;
            for (const engine::UIBinding& binding : button->onClick.bindings)
                if (binding.call == call) return button;
        }
    return nullptr;
}

LevelTaskType TaskTypeOf(const UtilityController& prop) { return prop.objectType; }

} // namespace

Autopilot::Autopilot(engine::ScriptedInput& input, AutopilotSettings settings) : m_input(input), m_settings(settings) {
    for (std::string_view name : kPickupTypeNames)
        if (const engine::TypeInfo* type = engine::TypeRegistry::Find(name)) m_pickupTypes.push_back(type);
    for (std::string_view name : kChestTypeNames)
        if (const engine::TypeInfo* type = engine::TypeRegistry::Find(name)) m_chestTypes.push_back(type);
}

void Autopilot::Step(engine::World& world) {
    ++m_steps;
    if (HandleWindows(world)) return;
    Play(world);
}

// ---- Windows ----

bool Autopilot::HandleWindows(engine::World& world) {
    // The level's windows are part of its interface: looked up again only now and then.
    if (m_steps >= m_nextWindowScan || std::any_of(m_windows.begin(), m_windows.end(), [](const auto& w) { return !w; })) {
        m_nextWindowScan = m_steps + kWindowScanFrames;
        m_windows.clear();
        for (UIBaseWindow* window : world.FindObjectsOfType<UIBaseWindow>(true)) m_windows.emplace_back(window);
    }
    UIBaseWindow* open = nullptr;
    for (const engine::Ref<UIBaseWindow>& ref : m_windows)
        if (UIBaseWindow* window = ref.get(); window && window->IsActive()) {
            // The level end sits under the windows opened over it (a lootbox from the win window).
            if (!open || dynamic_cast<UIIngameEnd*>(open)) open = window;
        }
    if (!open) {
        m_window = {};
        return false;
    }
    ReleaseSteering(world);
    if (m_window.get() != open->gameObject()) {
        m_window = engine::Ref<engine::GameObject>(open->gameObject());
        m_windowSeenStep = m_steps;
        m_winLootboxTried = false;
    }
    if (m_steps - m_windowSeenStep < m_settings.windowDelayFrames) return true;

    engine::UISystem* ui = world.GetSystem<engine::UISystem>();
    if (!ui) return true;
    engine::GameObject* root = open->gameObject();
    const std::string_view type = engine::TypeRegistry::NameOf(*open);
    engine::Button* button = nullptr;
    bool levelEnd = false;
    if (type == "UIIngameRevive") {
        const bool take = m_settings.revive == ReviveChoice::Take;
        button = take ? ButtonCalling(root, {"OnReviveClick", "OnRewardedClick"}) : nullptr;
        if (button) ++m_counters.revivesTaken;
        else if ((button = ButtonCalling(root, {"DoNotRevive", "OnClose"}))) ++m_counters.revivesDeclined;
    } else if (type == "UIIngameOpenLootbox") {
        button = ButtonCalling(root, {"OnCollect", "OnRewardedClick", "OnClose"});
    } else if (dynamic_cast<UIIngameEnd*>(open)) {
        // The rating prompt first, then the box the win window offers, then the chosen way on.
        button = ButtonCalling(root, {"OnClickNoThanks"});
        if (auto* win = dynamic_cast<UIIngameWin*>(open); !button && win && !m_winLootboxTried) {
            engine::Button* offer = win->lootboxButton.get();
            if (offer && offer->IsInteractable() && !offer->onClick.bindings.empty()) {
                m_winLootboxTried = true;
                if (ui->Click(offer->gameObject())) ++m_counters.lootboxesOpened;
                m_windowSeenStep = m_steps;
                return true;
            }
        }
        if (!button) {
            std::string_view call = "LevelEnd";
            if (m_settings.levelEnd == LevelEndChoice::Next) call = "OnContinue";
            else if (m_settings.levelEnd == LevelEndChoice::Restart) call = "LevelRestart";
            button = ButtonCalling(root, {call});
            levelEnd = button != nullptr;
        }
    } else {
        // Notices and the pause window: whatever closes them.
        button = ButtonCalling(root, {"OnContinue", "Hide", "OnClose", "DoNotRevive"});
    }
    if (!button) return true;
    if (ui->Click(button->gameObject())) {
        ++m_counters.windowClicks;
        if (levelEnd) {
            for (const engine::UIBinding& binding : button->onClick.bindings)
                if (binding.call != "OnClick") m_counters.levelEndPressed = binding.call;
        }
    }
    // The next answer waits for the window to settle again.
    m_windowSeenStep = m_steps;
    return true;
}

// ---- Play ----

void Autopilot::Play(engine::World& world) {
    PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    if (!body || !body->gameObject()->activeInHierarchy()) {
        ReleaseSteering(world);
        return;
    }
    const engine::Transform& t = body->transform();
    const glm::vec3 position = t.position();

    // A chest picked up shows the HUD's lootbox button: open it.
    if (UIIngameController* hud = UIIngameController::Find()) {
        engine::Button* offer = hud->lootboxButton.get();
        engine::UISystem* ui = world.GetSystem<engine::UISystem>();
        if (offer && ui && offer->IsInteractable() && m_steps >= m_nextAbilityStep && !offer->onClick.bindings.empty()) {
            if (ui->Click(offer->gameObject())) ++m_counters.lootboxesOpened;
            m_nextAbilityStep = m_steps + StepsFor(kAbilityPauseSeconds);
        }
    }

    if (m_steps >= m_nextRetarget || !StillStanding(m_target)) ChooseTarget(world, position);
    engine::GameObject* target = m_target.object.get();
    if (!target) {
        ReleaseSteering(world);
        return;
    }
    const glm::vec3 targetPosition = target->transform().position();
    UseAbilities(world, position);

    const glm::vec3 to = Flat(targetPosition - position);
    const glm::vec3 forward = Flat(t.forward());
    const glm::vec3 right = Flat(t.right());
    const float angle = std::atan2(glm::dot(to, right), glm::dot(to, forward)); // + is to the right
    const float turnSpeed = std::max(body->turnSpeed, 1.0f);
    const float turn = std::clamp(glm::degrees(angle) / (turnSpeed * kTurnLead), -1.0f, 1.0f);
    Steer(world, turn);

    // Standing at a building and hitting it is progress too.
    if (body->isAttacking()) m_bestDistanceStep = m_steps;
    CheckProgress(position, targetPosition);
}

void Autopilot::UseAbilities(engine::World& world, const glm::vec3& position) {
    if (m_steps < m_nextAbilityStep) return;
    const engine::GameObject* target = m_target.object.get();
    if (!target || m_target.kind == TargetKind::Pickup || m_target.kind == TargetKind::Chest) return;
    if (glm::length(Flat(target->transform().position() - position)) > kAbilityRange) return;
    UIIngameController* hud = UIIngameController::Find();
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    engine::UISystem* ui = world.GetSystem<engine::UISystem>();
    if (!hud || !data || !body || !ui) return;
    // One charge at a time, and only while nothing is running already.
    if (body->RageTime() > 0.0f || body->FirebreathTime() > 0.0f) return;
    engine::Button* button = nullptr;
    int* counter = nullptr;
    if (data->rageCount > 0) {
        button = hud->rageButton.get();
        counter = &m_counters.rageClicks;
    } else if (data->SpecialAbilityCount() > 0) {
        button = hud->fireBreathButton.get();
        counter = &m_counters.specialClicks;
    }
    if (!button || !button->IsInteractable()) return;
    if (ui->Click(button->gameObject())) ++*counter;
    m_nextAbilityStep = m_steps + StepsFor(kAbilityPauseSeconds);
}

bool Autopilot::StillStanding(const Target& target) const {
    const engine::GameObject* object = target.object.get();
    if (!object || !object->activeInHierarchy()) return false;
    switch (target.kind) {
    case TargetKind::Building: {
        const auto* building = object->GetComponent<BuildingController>();
        return building && building->IsAlive();
    }
    case TargetKind::Prop:
    case TargetKind::Enemy: {
        const auto* prop = object->GetComponent<UtilityController>();
        return prop && prop->IsAlive();
    }
    case TargetKind::Boss: {
        const auto* boss = object->GetComponent<PlayerColliderScript>();
        return boss && boss->hpAmount > 0.0f;
    }
    case TargetKind::Pickup:
    case TargetKind::Chest: return true;
    }
    return false;
}

void Autopilot::CollectByTypeName(engine::World& world, const std::vector<const engine::TypeInfo*>& types, TargetKind kind,
                                  std::vector<Target>& out) const {
    if (types.empty()) return;
    for (engine::GameObject* object : world.allObjects()) {
        if (!object->activeInHierarchy() || world.IsDestroyScheduled(object)) continue;
        for (const auto& component : object->components()) {
            const engine::TypeInfo* type = engine::TypeRegistry::Of(*component);
            if (type && std::find(types.begin(), types.end(), type) != types.end()) {
                out.push_back({engine::Ref<engine::GameObject>(object), kind});
                break;
            }
        }
    }
}

void Autopilot::ChooseTarget(engine::World& world, const glm::vec3& position) {
    m_nextRetarget = m_steps + m_settings.retargetFrames;
    std::erase_if(m_givenUp, [this](const GivenUpTarget& g) { return !g.object || g.until <= m_steps; });

    // What the unfinished tasks still count.
    std::vector<LevelTaskType> wanted;
    bool wantBoss = false;
    const LevelManager* session = LevelManager::InstanceOrNull();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    const bool freeMode = LevelDataClass::levelMode() == LevelModeEnum::free;
    if (level && !freeMode) {
        for (const LevelTask& task : level->tasks) {
            if (session->GetStat(task.type) >= task.GetCount()) continue;
            if (task.type == LevelTaskType::Boss) wantBoss = true;
            else wanted.push_back(task.type);
        }
    }
    const bool wantRads = std::find(wanted.begin(), wanted.end(), LevelTaskType::Radiation) != wanted.end();
    // Buildings drop rads: while rads are wanted they count as wanted too.
    if (wantRads) wanted.push_back(LevelTaskType::Buildings);
    const bool wantEnemies = LevelDataClass::enemiesDestroyed() < LevelDataClass::enemiesCount();
    // The boss is fought once nothing else is asked for: its death ends the level.
    const bool otherTasksOpen = !wanted.empty();

    // A sweep of the whole world now and then; in between, the standing ones of the last sweep.
    if (m_steps >= m_nextCandidateScan) {
        m_nextCandidateScan = m_steps + kCandidateScanFrames;
        m_candidates.clear();
        for (BuildingController* building : world.FindObjectsOfType<BuildingController>())
            if (building->IsAlive()) m_candidates.push_back({engine::Ref<engine::GameObject>(building->gameObject()), TargetKind::Building});
        for (UtilityController* prop : world.FindObjectsOfType<UtilityController>())
            if (prop->IsAlive())
                m_candidates.push_back({engine::Ref<engine::GameObject>(prop->gameObject()),
                                        TaskTypeOf(*prop) == LevelTaskType::Enemies ? TargetKind::Enemy : TargetKind::Prop});
        m_loot.clear();
        CollectByTypeName(world, m_pickupTypes, TargetKind::Pickup, m_loot);
        CollectByTypeName(world, m_chestTypes, TargetKind::Chest, m_loot);
    } else {
        std::erase_if(m_candidates, [this](const Target& t) { return !StillStanding(t); });
        std::erase_if(m_loot, [this](const Target& t) { return !StillStanding(t); });
    }
    std::vector<Target> candidates = m_candidates;
    if (engine::GameObject* boss = FindBossObject(m_bossSeam))
        candidates.push_back({engine::Ref<engine::GameObject>(boss), TargetKind::Boss});
    const std::vector<Target>& loot = m_loot;

    const PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    const glm::vec3 forward = body ? Flat(body->transform().forward()) : glm::vec3(0, 0, 1);
    // Nearest, with what lies behind the monster counted farther (it has to turn round first).
    auto cost = [&](const Target& target) {
        const glm::vec3 to = Flat(target.object->transform().position() - position);
        const float distance = glm::length(to);
        const float facing = distance > 1e-4f ? glm::dot(to / distance, glm::length(forward) > 1e-4f ? glm::normalize(forward) : forward) : 1.0f;
        return distance * (1.5f - 0.5f * facing);
    };
    auto best = [&](const std::vector<Target>& list, auto&& accept, float maxDistance) {
        const Target* chosen = nullptr;
        float chosenCost = std::numeric_limits<float>::max();
        for (const Target& target : list) {
            if (!accept(target) || GivenUp(target.object.get()) || !StillStanding(target)) continue;
            if (glm::length(Flat(target.object->transform().position() - position)) > maxDistance) continue;
            const float c = cost(target);
            if (c < chosenCost) {
                chosenCost = c;
                chosen = &target;
            }
        }
        return chosen ? *chosen : Target{};
    };
    auto isWanted = [&](const Target& target) {
        switch (target.kind) {
        case TargetKind::Building: return std::find(wanted.begin(), wanted.end(), LevelTaskType::Buildings) != wanted.end();
        case TargetKind::Prop: {
            const auto* prop = target.object->GetComponent<UtilityController>();
            return prop && std::find(wanted.begin(), wanted.end(), TaskTypeOf(*prop)) != wanted.end();
        }
        case TargetKind::Enemy: return wantEnemies;
        case TargetKind::Boss: return wantBoss && !otherTasksOpen;
        default: return false;
        }
    };
    constexpr float kAnywhere = std::numeric_limits<float>::max();

    Target next = best(loot, [](const Target&) { return true; }, m_settings.pickupRadius);
    if (!next.object) next = best(candidates, isWanted, kAnywhere);
    // Nothing wanted stands any more (or it was all given up): enemies and the boss, then anything.
    if (!next.object)
        next = best(candidates, [&](const Target& t) { return t.kind == TargetKind::Enemy || t.kind == TargetKind::Boss; }, kAnywhere);
    if (!next.object) next = best(candidates, [](const Target&) { return true; }, kAnywhere);
    if (!next.object) next = best(loot, [](const Target&) { return true; }, kAnywhere);

    if (next.object.get() != m_target.object.get()) {
        m_bestDistance = next.object ? glm::length(Flat(next.object->transform().position() - position)) : 0.0f;
        m_bestDistanceStep = m_steps;
    }
    m_target = next;
}

bool Autopilot::GivenUp(const engine::GameObject* object) const {
    return std::any_of(m_givenUp.begin(), m_givenUp.end(), [object](const GivenUpTarget& g) { return g.object.get() == object; });
}

void Autopilot::CheckProgress(const glm::vec3& position, const glm::vec3& targetPosition) {
    const float distance = glm::length(Flat(targetPosition - position));
    if (distance < m_bestDistance - 0.5f) {
        m_bestDistance = distance;
        m_bestDistanceStep = m_steps;
        return;
    }
    if (m_steps - m_bestDistanceStep < StepsFor(kGiveUpSeconds)) return;
    // Walking round it (inside the turning circle) or blocked on the way: something else first.
    m_givenUp.push_back({m_target.object, m_steps + StepsFor(kGiveUpForSeconds)});
    ++m_counters.targetsGivenUp;
    m_target = {};
    m_nextRetarget = m_steps;
}

// ---- Steering ----

glm::vec2 Autopilot::FreeTouchPoint(engine::World& world) const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const engine::UISystem* ui = world.GetSystem<engine::UISystem>();
    for (const glm::vec2 share : {glm::vec2(0.5f, 0.45f), glm::vec2(0.5f, 0.6f), glm::vec2(0.4f, 0.5f), glm::vec2(0.6f, 0.35f)}) {
        const glm::vec2 point(w * share.x, h * share.y);
        if (!ui || !ui->IsPointerOverUI(point)) return point;
    }
    return {w * 0.5f, h * 0.45f};
}

void Autopilot::Steer(engine::World& world, float turn) {
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const bool swipes = !data || data->controls != static_cast<int>(Controls::ScreenButtons);
    if (!swipes) {
        // Turn buttons turn fully or not at all: hold one while the heading is well off.
        const int wanted = turn > 0.25f ? 1 : turn < -0.25f ? -1 : 0;
        if (wanted == m_buttonHeld) return;
        engine::UISystem* ui = world.GetSystem<engine::UISystem>();
        const UIIngameController* hud = UIIngameController::Find();
        if (!ui || !hud) return;
        if (m_buttonHeld != 0) ui->Release(kTurnButtonPointer);
        m_buttonHeld = 0;
        engine::GameObject* button = wanted < 0 ? hud->leftButton.get() : wanted > 0 ? hud->rightButton.get() : nullptr;
        if (button && button->activeInHierarchy()) {
            ui->Press(button, kTurnButtonPointer);
            m_buttonHeld = wanted;
        }
        return;
    }

    const float width = static_cast<float>(engine::Screen::width());
    const float dx = turn * width / kSwipeTurnWidth;
    if (std::abs(dx) < width * kSwipeThreshold * 1.05f) return; // straight on: the finger rests
    if (!m_fingerDown) {
        m_fingerPosition = FreeTouchPoint(world);
        m_input.TouchDown(kSteeringFinger, m_fingerPosition);
        m_fingerDown = true;
        return;
    }
    // Near the screen's edge the finger lifts instead; it lands again at the next turn.
    const float x = m_fingerPosition.x + dx;
    if (x < width * 0.1f || x > width * 0.9f) {
        m_input.TouchUp(kSteeringFinger);
        m_fingerDown = false;
        return;
    }
    m_fingerPosition.x = x;
    m_input.TouchMove(kSteeringFinger, m_fingerPosition);
}

void Autopilot::ReleaseSteering(engine::World& world) {
    if (m_fingerDown) {
        m_input.TouchUp(kSteeringFinger);
        m_fingerDown = false;
    }
    if (m_buttonHeld != 0) {
        if (engine::UISystem* ui = world.GetSystem<engine::UISystem>()) ui->Release(kTurnButtonPointer);
        m_buttonHeld = 0;
    }
}
