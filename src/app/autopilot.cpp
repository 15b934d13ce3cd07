#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <typeinfo>

#include <fmt/format.h>

#include "city/destructibles.h"
#include "city/play_area.h"
#include "core/daily_rewards.h"
#include "core/game_manager.h"
#include "core/upgrade_screen.h"
#include "core/upgrades.h"
#include "hud/small_widgets.h"
#include "platform/scene/enum_names.h"
#include "platform/ui/rect_transform.h"
#include "screens/map_screen.h"
#include "screens/map_windows.h"
#include "screens/monster_screens.h"
#include "screens/shop_screen.h"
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
constexpr float kTurnCircleShare = 0.9f;   // a target this deep inside the turning circle is walked away from first
// No progress towards a target for this long (a walk out of the turning circle and back in
// included): give it up.
constexpr float kGiveUpSeconds = 8.0f;
constexpr float kGiveUpForSeconds = 20.0f; // and leave it alone for this long
constexpr float kAbilityRange = 8.0f;      // the special ability (and rage on the city) only with something this close
// Rage runs at three times the walking speed: against an armed enemy it is lit as soon as the
// monster heads for one inside its guns' reach, so it spends a third of the time under fire.
constexpr float kRageChargeRange = 36.0f;
constexpr float kRageChargeHeading = 15.0f; // degrees off the enemy at most
constexpr float kLowHealth = 0.6f;          // below this share of its health it goes for hearts and health boxes
constexpr float kHeartRadius = 50.0f;       // ... within this distance
constexpr float kAbilityPauseSeconds = 2.0f;
constexpr float kFrameSeconds = 1.0f / 60.0f; // the autopilot's own clock counts its steps
constexpr int kWindowScanFrames = 3600;     // a level's windows are looked up at its start, then this seldom
constexpr int kBossLookFrames = 60;         // frames between two asks for the boss
constexpr int kCandidateScanFrames = 60;     // frames between two sweeps of the world for targets
constexpr float kTourHysteresis = 5.0f;      // units an order of the enemies must save to change the one walked

// Loot components by their registered names: the loot folder sits beside the autopilot's, and a
// build without it has none of these.
constexpr std::string_view kPickupTypeNames[] = {"BonusCollector", "RageBonusCollector", "FirebreathBonusCollector"};
constexpr std::string_view kHeartTypeNames[] = {"HeartBonusCollector"};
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

bool AdvertOnScreen() {
    const GameManager* game = GameManager::InstanceOrNull();
    return game && game->adVideoInProgress;
}

} // namespace

Autopilot::Autopilot(engine::ScriptedInput& input, AutopilotSettings settings) : m_input(input), m_settings(settings) {
    for (std::string_view name : kPickupTypeNames)
        if (const engine::TypeInfo* type = engine::TypeRegistry::Find(name)) m_pickupTypes.push_back(type);
    for (std::string_view name : kHeartTypeNames)
        if (const engine::TypeInfo* type = engine::TypeRegistry::Find(name)) m_heartTypes.push_back(type);
    for (std::string_view name : kChestTypeNames)
        if (const engine::TypeInfo* type = engine::TypeRegistry::Find(name)) m_chestTypes.push_back(type);
    m_buildingType = engine::TypeRegistry::Find("BuildingController");
    m_propType = engine::TypeRegistry::Find("UtilityController");
    m_playAreaType = engine::TypeRegistry::Find("PlayArea");
}

void Autopilot::Step(engine::World& world) {
    ++m_steps;
    // A new scene (a level loaded or restarted): what was found in the last one is gone.
    const engine::Scene* scene = &world.activeScene();
    engine::GameObject* anchor = m_sceneAnchor.get();
    if (!anchor || anchor->scene() != scene) {
        const std::vector<engine::GameObject*>& roots = world.activeScene().rootObjects();
        m_sceneAnchor = engine::Ref<engine::GameObject>(roots.empty() ? nullptr : roots.front());
        m_nextWindowScan = m_nextCandidateScan = m_nextBossLook = m_steps;
    }
    if (HandleWindows(world)) return;
    Play(world);
}

// ---- Windows ----

bool Autopilot::HandleWindows(engine::World& world) {
    // The level's windows are part of its interface: looked up again only now and then.
    // A level makes no windows as it goes (they come with its scene): one that went is dropped.
    std::erase_if(m_windows, [](const KnownWindow& w) { return !w.window; });
    if (m_steps >= m_nextWindowScan) {
        m_nextWindowScan = m_steps + kWindowScanFrames;
        m_windows.clear();
        for (UIBaseWindow* window : world.FindObjectsOfType<UIBaseWindow>(true))
            m_windows.push_back({engine::Ref<UIBaseWindow>(window), dynamic_cast<UIIngameEnd*>(window) != nullptr,
                                 engine::Ref<UIIngameWin>(dynamic_cast<UIIngameWin*>(window))});
    }
    UIBaseWindow* open = nullptr;
    const KnownWindow* openKnown = nullptr;
    for (const KnownWindow& known : m_windows)
        if (UIBaseWindow* window = known.window.get(); window && window->IsActive()) {
            // The level end sits under the windows opened over it (a lootbox from the win window).
            if (!open || openKnown->levelEnd) {
                open = window;
                openKnown = &known;
            }
        }
    if (!open) {
        m_window = {};
        return false;
    }
    ReleaseSteering(world);
    // A full-screen advert covers the window: nothing can be pressed until it is gone.
    if (AdvertOnScreen()) {
        m_windowSeenStep = m_steps;
        return true;
    }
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
        // A box that is opening is watched to its end: its collect button comes last.
        if (const auto* box = dynamic_cast<const UIIngameOpenLootbox*>(open); box && box->IsOpening()) {
            m_windowSeenStep = m_steps;
            return true;
        }
        button = ButtonCalling(root, {"OnCollect", "OnRewardedClick", "OnClose"});
    } else if (openKnown->levelEnd) {
        // The rating prompt first, then the box the win window offers, then the chosen way on.
        button = ButtonCalling(root, {"OnClickNoThanks"});
        if (UIIngameWin* win = openKnown->win.get(); !button && win && !m_winLootboxTried) {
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
            button = ButtonCalling(root, {call, "LevelEnd"}); // a lost level offers no NEXT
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
    const glm::vec3 to = Flat(targetPosition - position);
    const glm::vec3 forward = Flat(t.forward());
    const glm::vec3 right = Flat(t.right());
    const float angle = std::atan2(glm::dot(to, right), glm::dot(to, forward)); // + is to the right
    UseAbilities(world, glm::length(to), glm::degrees(angle));

    const float turnSpeed = std::max(body->turnSpeed, 1.0f);
    float turn = std::clamp(glm::degrees(angle) / (turnSpeed * kTurnLead), -1.0f, 1.0f);
    // The monster never slows down: a target inside its turning circle would be walked round for
    // ever. Seen from how fast the monster went in the last step, such a target is kept to the side
    // and walked on from until it lies outside the circle; then the monster turns in.
    const float speed = m_lastPositionStep == m_steps - 1 ? glm::length(Flat(position - m_lastPosition)) / kFrameSeconds : 0.0f;
    m_lastPosition = position;
    m_lastPositionStep = m_steps;
    if (m_target.kind != TargetKind::Boss && speed > 0.0f) {
        const float radius = speed / glm::radians(turnSpeed);
        const glm::vec3 centre = position + right * (angle < 0.0f ? -radius : radius);
        if (glm::length(Flat(targetPosition - centre)) < radius * kTurnCircleShare) turn = 0.0f;
    }
    Steer(world, turn);

    // Standing at a building and hitting it is progress too.
    if (body->isAttacking()) m_bestDistanceStep = m_steps;
    CheckProgress(position, targetPosition);
}

void Autopilot::UseAbilities(engine::World& world, float distance, float headingError) {
    if (m_steps < m_nextAbilityStep) return;
    const engine::GameObject* target = m_target.object.get();
    const bool armed = m_target.kind == TargetKind::Enemy || m_target.kind == TargetKind::Boss;
    if (!target || (!armed && m_target.kind != TargetKind::Building && m_target.kind != TargetKind::Prop)) return;
    const bool charge = armed && distance <= kRageChargeRange && std::abs(headingError) <= kRageChargeHeading;
    if (!charge && distance > kAbilityRange) return;
    UIIngameController* hud = UIIngameController::Find();
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    engine::UISystem* ui = world.GetSystem<engine::UISystem>();
    if (!hud || !data || !body || !ui) return;
    // One charge at a time, and only while nothing is running already.
    if (body->RageTime() > 0.0f || body->FirebreathTime() > 0.0f) return;
    engine::Button* button = nullptr;
    int* counter = nullptr;
    // Rage is kept for the enemies while any are left to fight; the city gets the charges beyond them.
    const int enemiesLeft = std::max(LevelDataClass::enemiesCount() - LevelDataClass::enemiesDestroyed(), 0);
    const bool rageHere = armed || data->rageCount > enemiesLeft;
    if (data->rageCount > 0 && rageHere && (charge || !armed)) {
        button = hud->rageButton.get();
        counter = &m_counters.rageClicks;
    } else if (data->SpecialAbilityCount() > 0 && distance <= kAbilityRange) {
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
    // The component that says so was found with the object; its kind names its type.
    const engine::Component* part = target.part.get();
    switch (target.kind) {
    case TargetKind::Building: return part && static_cast<const BuildingController*>(part)->IsAlive();
    case TargetKind::Prop:
    case TargetKind::Enemy: return part && static_cast<const UtilityController*>(part)->IsAlive();
    case TargetKind::Boss: return part && static_cast<const PlayerColliderScript*>(part)->hpAmount > 0.0f;
    case TargetKind::Pickup:
    case TargetKind::Heart:
    case TargetKind::Chest: return true;
    }
    return false;
}

void Autopilot::Sweep(engine::World& world) {
    // One pass over the world: the city's buildings and props have no subclasses, the loot is
    // named by its exact types, so a component's class alone says what it is; that is worked out
    // once per class (the registry's lookup hashes the type's name).
    m_candidates.clear();
    m_loot.clear();
    // The edges a player sees: the city's, and the arena's walls while they stand.
    m_areas.clear();
    auto among = [](const std::vector<const engine::TypeInfo*>& types, const engine::TypeInfo* type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    for (engine::GameObject* object : world.allObjects()) {
        if (!object->activeInHierarchy() || world.IsDestroyScheduled(object)) continue;
        bool lootFound = false;
        for (const auto& component : object->components()) {
            const engine::Component& instance = *component;
            const std::type_info* cls = &typeid(instance);
            auto known = m_typeOfClass.find(cls);
            if (known == m_typeOfClass.end()) {
                const engine::TypeInfo* registered = engine::TypeRegistry::Of(*component);
                const bool wanted = registered && (registered == m_buildingType || registered == m_propType ||
                                                   registered == m_playAreaType || among(m_pickupTypes, registered) ||
                                                   among(m_heartTypes, registered) || among(m_chestTypes, registered));
                known = m_typeOfClass.emplace(cls, wanted ? registered : nullptr).first;
            }
            const engine::TypeInfo* type = known->second;
            if (!type) continue;
            const engine::Ref<engine::GameObject> ref(object);
            if (type == m_playAreaType) {
                m_areas.emplace_back(static_cast<PlayArea*>(component.get()));
            } else if (type == m_buildingType) {
                const auto* building = static_cast<const BuildingController*>(component.get());
                if (building->IsAlive()) m_candidates.push_back({ref, TargetKind::Building, engine::Ref<engine::Component>(component.get())});
            } else if (type == m_propType) {
                const auto* prop = static_cast<const UtilityController*>(component.get());
                if (prop->IsAlive())
                    m_candidates.push_back({ref, TaskTypeOf(*prop) == LevelTaskType::Enemies ? TargetKind::Enemy : TargetKind::Prop,
                                            engine::Ref<engine::Component>(component.get())});
            } else if (!lootFound) {
                const TargetKind kind = among(m_pickupTypes, type) ? TargetKind::Pickup
                                        : among(m_heartTypes, type) ? TargetKind::Heart
                                        : among(m_chestTypes, type) ? TargetKind::Chest
                                                                    : TargetKind::Building;
                if (kind != TargetKind::Building) {
                    m_loot.push_back({ref, kind, {}});
                    lootFound = true;
                }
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
        Sweep(world);
    } else {
        std::erase_if(m_candidates, [this](const Target& t) { return !StillStanding(t); });
        std::erase_if(m_loot, [this](const Target& t) { return !StillStanding(t); });
    }
    // The boss is asked for now and then (it may come later in the level, or be replaced).
    if (m_steps >= m_nextBossLook && level && level->bossMode) {
        m_nextBossLook = m_steps + kBossLookFrames;
        engine::GameObject* boss = FindBossObject(m_bossSeam);
        const PlayerColliderScript* body = boss ? boss->GetComponent<PlayerColliderScript>() : nullptr;
        m_boss = body ? Target{engine::Ref<engine::GameObject>(boss), TargetKind::Boss,
                               engine::Ref<engine::Component>(const_cast<PlayerColliderScript*>(body))}
                      : Target{};
    }
    std::vector<Target> candidates = m_candidates;
    if (m_boss.object) candidates.push_back(m_boss);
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
            if (!Reachable(target.object->transform().position())) continue;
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

    // Hurt, it fetches the hearts lying about first; any pick-up close by comes next.
    const bool hurt = body && body->hpMax > 0.0f && body->hpAmount < kLowHealth * body->hpMax;
    Target next;
    if (hurt) next = best(loot, [](const Target& t) { return t.kind == TargetKind::Heart; }, kHeartRadius);
    // No heart about: a health box breaks into a few.
    if (hurt && !next.object)
        next = best(candidates, [](const Target& t) {
            const auto* prop = t.kind == TargetKind::Prop ? static_cast<const UtilityController*>(t.part.get()) : nullptr;
            return prop && prop->objectType == LevelTaskType::HpBox;
        }, kHeartRadius);
    if (!next.object) next = best(loot, [](const Target&) { return true; }, m_settings.pickupRadius);
    // The tasks done, the enemies are fought in the order of the shortest walk past them all: the
    // nearest first would leave one behind on the far side of the city.
    if (!next.object && !otherTasksOpen && wantEnemies) {
        std::vector<const Target*> enemies;
        for (const Target& target : candidates)
            if (target.kind == TargetKind::Enemy && !GivenUp(target.object.get()) && StillStanding(target)) enemies.push_back(&target);
        if (const Target* first = FirstOfShortestTour(enemies, position)) next = *first;
    }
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

const Autopilot::Target* Autopilot::FirstOfShortestTour(const std::vector<const Target*>& stops, const glm::vec3& position) {
    const size_t n = stops.size();
    if (n == 0) return nullptr;
    if (n > kMaxTourStops) return nullptr; // the nearest-first choice takes over
    // The walks between the stops do not change while the same stops stand (enemies keep their
    // spot): the table of shortest walks from each stop through a set of others is kept for them.
    std::vector<const engine::GameObject*> key;
    for (const Target* stop : stops) key.push_back(stop->object.get());
    if (key != m_tourKey) {
        m_tourKey = key;
        std::vector<glm::vec3> at(n);
        for (size_t i = 0; i < n; ++i) at[i] = Flat(stops[i]->object->transform().position());
        // rest[mask][j]: the shortest walk that starts at stop j and passes every stop of mask (j in mask).
        const size_t sets = size_t{1} << n;
        m_tourRest.assign(sets * n, std::numeric_limits<float>::max());
        for (size_t j = 0; j < n; ++j) m_tourRest[(size_t{1} << j) * n + j] = 0.0f;
        for (size_t mask = 1; mask < sets; ++mask)
            for (size_t j = 0; j < n; ++j) {
                if (!(mask & (size_t{1} << j)) || mask == (size_t{1} << j)) continue;
                const size_t others = mask & ~(size_t{1} << j);
                float shortest = std::numeric_limits<float>::max();
                for (size_t k = 0; k < n; ++k)
                    if (others & (size_t{1} << k)) shortest = std::min(shortest, glm::length(at[j] - at[k]) + m_tourRest[others * n + k]);
                m_tourRest[mask * n + j] = shortest;
            }
    }
    const size_t all = (size_t{1} << n) - 1;
    const Target* chosen = nullptr;
    float chosenCost = std::numeric_limits<float>::max();
    float currentCost = std::numeric_limits<float>::max();
    for (size_t j = 0; j < n; ++j) {
        const float c = glm::length(Flat(stops[j]->object->transform().position() - position)) + m_tourRest[all * n + j];
        if (stops[j]->object.get() == m_target.object.get()) currentCost = c;
        if (c < chosenCost) {
            chosenCost = c;
            chosen = stops[j];
        }
    }
    // The enemy it walks to stays chosen unless another order is clearly shorter.
    if (currentCost < chosenCost + kTourHysteresis)
        for (const Target* stop : stops)
            if (stop->object.get() == m_target.object.get()) return stop;
    return chosen;
}

bool Autopilot::Reachable(const glm::vec3& position) const {
    for (const engine::Ref<PlayArea>& ref : m_areas)
        if (const PlayArea* area = ref.get(); area && area->isActiveAndEnabled() && !area->Contains(position)) return false;
    return true;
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

// ---- The map ----

namespace {

// Controls that no player's errand on the map presses: they would throw the progress away or
// give rads for nothing.
constexpr std::string_view kNeverPressed[] = {"ResetProgress", "AskResetProgress", "Cheat5000Rads"};

bool CallsNeverPressed(const engine::Button& button) {
    for (const engine::UIBinding& binding : button.onClick.bindings)
        for (std::string_view call : kNeverPressed)
            if (binding.call == call) return true;
    return false;
}

// ButtonCalling without the controls above; `argument`, when given, must match the binding's.
engine::Button* SafeButtonCalling(engine::GameObject* root, std::initializer_list<std::string_view> calls,
                                  std::optional<int> argument = std::nullopt) {
    if (!root) return nullptr;
    const std::vector<engine::Button*> buttons = root->GetComponentsInChildren<engine::Button>(false);
    for (std::string_view call : calls)
        for (engine::Button* button : buttons) {
            if (!button->IsInteractable() || CallsNeverPressed(*button)) continue;
            for (const engine::UIBinding& binding : button->onClick.bindings)
                if (binding.call == call && (!argument || binding.intArgument == *argument)) return button;
        }
    return nullptr;
}

// The shown button of the map (outside its windows) whose click calls `call` on a `T`.
template <class T> engine::Button* MapButtonCallingOn(engine::World& world, std::string_view call) {
    for (engine::Button* button : world.FindObjectsOfType<engine::Button>()) {
        if (!button->gameObject()->activeInHierarchy() || !button->IsInteractable()) continue;
        for (const engine::UIBinding& binding : button->onClick.bindings) {
            if (binding.call != call) continue;
            engine::Object* target = binding.target.get();
            auto* component = dynamic_cast<engine::Component*>(target);
            if (dynamic_cast<T*>(target) || (component && component->gameObject()->GetComponent<T>())) return button;
        }
    }
    return nullptr;
}

// The map's entry to the monster screens on their tab `tab` (0 monsters, 1 upgrades).
engine::Button* MonstrumEntry(engine::World& world, int tab) {
    for (engine::Button* button : world.FindObjectsOfType<engine::Button>()) {
        if (!button->gameObject()->activeInHierarchy() || !button->IsInteractable()) continue;
        if (button->gameObject()->GetComponentInParent<UIMonstrumScreen>()) continue;
        for (const engine::UIBinding& binding : button->onClick.bindings)
            if (binding.call == "ChangeTab" && binding.intArgument == tab)
                return button;
    }
    return nullptr;
}

// The price of the next level of an upgrade, or nullopt when it is complete.
std::optional<int> NextUpgradePrice(const UIBuyUpgradeWidget& widget) {
    const Upgrade* upgrade = widget.upgrade.get();
    const UpgradesManager* manager = UpgradesManager::InstanceOrNull();
    if (!upgrade || !manager) return std::nullopt;
    const int level = manager->GetUpgradeLevel(upgrade->type);
    if (level < 0 || level >= upgrade->PriceCount()) return std::nullopt;
    return upgrade->prices[static_cast<size_t>(level)];
}

const PersistentMonsterData* MonsterRecord(const PersistentDataManager& data, MonsterId id) {
    const auto index = static_cast<size_t>(id);
    return index < data.persistentMonsterData.size() ? &data.persistentMonsterData[index] : nullptr;
}

// The monster button of the cheapest monster not owned yet that the rads pay for, if any.
UIMonsterButtonWidget* AffordableMonster(engine::World& world, const PersistentDataManager& data) {
    UIMonsterButtonWidget* chosen = nullptr;
    for (UIMonsterButtonWidget* widget : world.FindObjectsOfType<UIMonsterButtonWidget>(true)) {
        const PersistentMonsterData* record = MonsterRecord(data, widget->monsterId);
        if (!record || record->bought || !record->unlocked) continue;
        const int price = widget->GetMonsterPrice();
        if (price > data.coinCount) continue;
        if (!chosen || price < chosen->GetMonsterPrice()) chosen = widget;
    }
    return chosen;
}

std::string_view StartCallFor(LevelModeEnum mode) {
    switch (mode) {
    case LevelModeEnum::free: return "LevelStartFree";
    case LevelModeEnum::hard1: return "LevelStartHard1";
    case LevelModeEnum::hard2: return "LevelStartHard2";
    case LevelModeEnum::normal: break;
    }
    return "LevelStart";
}

constexpr int kRagePackPrice = 1000; // the shop's smallest pack
constexpr int kMaxScrolls = 40;      // presses of the row's arrows before the level is taken as unreachable

} // namespace

void MapPilot::Plan(const MapPlan& plan) {
    m_plan = plan;
    m_errand = Errand::None;
    m_upgradesDone = m_monstersDone = m_rageDone = !plan.shop;
    m_scrolls = 0;
    m_unlockTried = false;
    m_started = false;
    m_failure.clear();
    m_nextAction = m_steps + m_settleFrames;
}

bool MapPilot::Click(engine::World& world, engine::GameObject* button) {
    engine::UISystem* ui = world.GetSystem<engine::UISystem>();
    m_nextAction = m_steps + m_settleFrames;
    if (!ui || !button) return false;
    engine::GameObject* got = ui->Click(button);
    if (got) ++m_counters.clicks;
    return got == button;
}

void MapPilot::Step(engine::World& world) {
    ++m_steps;
    // Still on the map long after the mode's button was pressed: the press started nothing.
    if (m_started && m_failure.empty() && m_steps - m_startedStep > 4 * m_settleFrames)
        m_failure = fmt::format("the {} mode of level {} did not start", engine::EnumToString(m_plan.mode), m_plan.level + 1);
    if (m_started || !m_failure.empty() || m_steps < m_nextAction) return;
    if (AdvertOnScreen()) {
        m_nextAction = m_steps + m_settleFrames;
        return;
    }
    if (HandleWindows(world)) return;
    // A level to buy open comes before anything else the rads could go to.
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const bool toBuy = m_plan.unlock && data && static_cast<size_t>(m_plan.level) < data->levelData.size() &&
                       !data->levelData[static_cast<size_t>(m_plan.level)].unlocked;
    if (!toBuy && Shop(world)) return;
    GoToLevel(world);
}

bool MapPilot::HandleWindows(engine::World& world) {
    PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    // The monster screens: a container shown and hidden directly, holding the upgrade list.
    for (UIMonstrumScreen* monstrum : world.FindObjectsOfType<UIMonstrumScreen>(true)) {
        engine::GameObject* root = monstrum->gameObject();
        if (!root->activeInHierarchy()) continue;
        engine::GameObject* buy = nullptr;
        if (m_errand == Errand::Upgrade && data) {
            UIBuyUpgradeWidget* cheapest = nullptr;
            int cheapestPrice = 0;
            for (UIBuyUpgradeWidget* widget : world.FindObjectsOfType<UIBuyUpgradeWidget>()) {
                engine::Button* button = widget->buyButton.get();
                const std::optional<int> price = NextUpgradePrice(*widget);
                if (!button || !button->gameObject()->activeInHierarchy() || !button->IsInteractable() || !price) continue;
                if (*price > data->coinCount || (cheapest && *price >= cheapestPrice)) continue;
                cheapest = widget;
                cheapestPrice = *price;
            }
            if (cheapest) {
                buy = cheapest->buyButton->gameObject();
                if (Click(world, buy)) ++m_counters.upgradesBought;
                else m_upgradesDone = true; // out of reach on the screen: not tried again this visit
                return true;
            }
            m_upgradesDone = true;
        } else if (m_errand == Errand::Monster && data) {
            if (UIMonsterButtonWidget* widget = AffordableMonster(world, *data); widget && widget->gameObject()->activeInHierarchy()) {
                engine::Button* button = SafeButtonCalling(widget->gameObject(), {"OnButtonClick"});
                const bool bought = button && Click(world, button->gameObject()) && MonsterRecord(*data, widget->monsterId)->bought;
                if (bought) ++m_counters.monstersBought;
                else m_monstersDone = true;
                return true;
            }
            m_monstersDone = true;
        }
        m_errand = Errand::None;
        engine::Button* close = SafeButtonCalling(root, {"SetActive"}, 0);
        if (!close) m_failure = "the monster screens have no button that closes them";
        else Click(world, close->gameObject());
        return true;
    }

    // The windows, the last opened first (windows opened over others come later in the scene).
    UIBaseWindow* open = nullptr;
    for (UIBaseWindow* window : world.FindObjectsOfType<UIBaseWindow>())
        if (window->IsActive()) open = window;
    if (open) {
        engine::GameObject* root = open->gameObject();
        engine::Button* button = nullptr;
        if (auto* play = dynamic_cast<UIWindowPlay*>(open)) {
            if (play->levelId() == m_plan.level) {
                engine::Button* start = SafeButtonCalling(root, {StartCallFor(m_plan.mode)});
                if (start && Click(world, start->gameObject())) {
                    m_started = true;
                    m_startedStep = m_steps;
                    ++m_counters.levelsStarted;
                    return true;
                }
                // The press did not reach the button: its mode is locked.
                m_failure = fmt::format("the {} mode of level {} is locked", engine::EnumToString(m_plan.mode), m_plan.level + 1);
                return true;
            }
            button = SafeButtonCalling(root, {"Hide"});
        } else if (dynamic_cast<UIWindowLocked*>(open) && m_plan.unlock && !m_unlockTried) {
            m_unlockTried = true;
            if ((button = SafeButtonCalling(root, {"UnlockPressed"}))) {
                const bool wasOpen = data && static_cast<size_t>(m_plan.level) < data->levelData.size() &&
                                     data->levelData[static_cast<size_t>(m_plan.level)].unlocked;
                Click(world, button->gameObject());
                if (!wasOpen && data && data->levelData[static_cast<size_t>(m_plan.level)].unlocked) ++m_counters.levelsBought;
                return true;
            }
            button = SafeButtonCalling(root, {"Hide"});
        } else if (dynamic_cast<UIShopScreen*>(open)) {
            const bool buy = m_errand == Errand::Rage && data && data->coinCount >= kRagePackPrice;
            button = buy ? SafeButtonCalling(root, {"Buy5Rage"}) : nullptr;
            if (button) {
                const int before = data->rageCount;
                Click(world, button->gameObject());
                if (data->rageCount > before) ++m_counters.ragePacksBought;
                m_rageDone = true;
                m_errand = Errand::None;
                return true;
            }
            m_rageDone = true;
            m_errand = Errand::None;
            button = SafeButtonCalling(root, {"Hide"});
        } else if (dynamic_cast<UIDailyReward*>(open)) {
            button = SafeButtonCalling(root, {"OnCollectPressed"});
            if (button) {
                const int before = data ? data->coinCount : 0;
                Click(world, button->gameObject());
                if (data && data->coinCount != before) ++m_counters.dailyRewardsCollected;
                return true;
            }
            button = SafeButtonCalling(root, {"Hide"});
        } else {
            // Notices, the no-rads window, the locked level, settings: whatever closes them.
            button = SafeButtonCalling(root, {"Hide", "OnClose", "SetActive"});
        }
        if (!button) {
            m_failure = fmt::format("the window \"{}\" has no button that closes it", root->name());
            return true;
        }
        Click(world, button->gameObject());
        return true;
    }

    // The new-monster message sits over the map until closed.
    for (UIMessage* message : world.FindObjectsOfType<UIMessage>()) {
        if (engine::Button* close = SafeButtonCalling(message->gameObject(), {"SetActive"}, 0)) {
            Click(world, close->gameObject());
            return true;
        }
    }
    return false;
}

bool MapPilot::Shop(engine::World& world) {
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const UpgradesManager* upgrades = UpgradesManager::InstanceOrNull();
    if (!data) return false;
    if (!m_upgradesDone) {
        if (upgrades && upgrades->IsUpgradePossible()) {
            if (engine::Button* entry = MonstrumEntry(world, 1)) {
                m_errand = Errand::Upgrade;
                Click(world, entry->gameObject());
                return true;
            }
        }
        m_upgradesDone = true;
    }
    if (!m_monstersDone) {
        if (AffordableMonster(world, *data)) {
            if (engine::Button* entry = MonstrumEntry(world, 0)) {
                m_errand = Errand::Monster;
                Click(world, entry->gameObject());
                return true;
            }
        }
        m_monstersDone = true;
    }
    if (!m_rageDone) {
        if (data->rageCount == 0 && data->coinCount >= kRagePackPrice) {
            if (engine::Button* entry = MapButtonCallingOn<UIShopScreen>(world, "Show")) {
                m_errand = Errand::Rage;
                Click(world, entry->gameObject());
                return true;
            }
        }
        m_rageDone = true;
    }
    return false;
}

void MapPilot::GoToLevel(engine::World& world) {
    UILevelButtonWidget* wanted = nullptr;
    for (UILevelButtonWidget* widget : world.FindObjectsOfType<UILevelButtonWidget>())
        if (widget->levelId == m_plan.level) wanted = widget;
    engine::Button* button = wanted ? SafeButtonCalling(wanted->gameObject(), {"OnClick"}) : nullptr;
    if (wanted && !button && m_plan.unlock && m_unlockTried) {
        m_failure = fmt::format("level {} is locked and could not be bought", m_plan.level + 1);
        return;
    }
    if (wanted && !button && m_plan.unlock) {
        // Locked: the lock's own control opens the window that sells the level.
        button = SafeButtonCalling(wanted->gameObject(), {"OnLockedClick"});
        if (!button) {
            m_failure = fmt::format("level {} is locked and its lock has no control", m_plan.level + 1);
            return;
        }
    }
    if (!button || (button->gameObject() != wanted->gameObject() && !m_plan.unlock)) {
        m_failure = fmt::format("the button of level {} is not shown or not open", m_plan.level + 1);
        return;
    }
    if (Click(world, button->gameObject())) return; // the play window opens
    // Off the visible part of the row: the row's arrows move it towards the button.
    if (++m_scrolls > kMaxScrolls) {
        m_failure = fmt::format("the button of level {} cannot be scrolled into view", m_plan.level + 1);
        return;
    }
    const engine::RectTransform* rect = button->gameObject()->GetComponent<engine::RectTransform>();
    const float x = rect ? rect->screenPosition().x : 0.0f;
    const bool right = x > static_cast<float>(engine::Screen::width()) * 0.5f;
    for (engine::Button* arrow : world.FindObjectsOfType<engine::Button>())
        if (SafeButtonCalling(arrow->gameObject(), {right ? "OnScrollRightPressed" : "OnScrollLeftPressed"}) &&
            arrow->gameObject()->activeInHierarchy()) {
            Click(world, arrow->gameObject());
            return;
        }
    m_failure = fmt::format("the button of level {} is out of view and the row has no arrows", m_plan.level + 1);
}
