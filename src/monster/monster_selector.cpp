/*
 * Shows the child monster whose index is the current selection, hides its siblings, and hands out
 * the chosen object and its scripts through static lookups. The selection runs on demand, from
 * Start or from an earlier lookup, and its results stay cached until UpdateActivePlayer repeats
 * it. The proximity sensor gathers the cars beneath its own object at start, then periodically
 * sets their speed modifiers by where the player's monster lies relative to each car's heading.
 */
#include "monster/monster_selector.h"

#include "core/persistent_data_manager.h"
#include "monster/monster_seams.h"
#include "monster/player_collider_script.h"
#include "monster/player_user_control.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

void MonsterSelector::Awake() { ClaimFirstInstance(); }

void MonsterSelector::Start() { EnsureSelected(); }

void MonsterSelector::EnsureSelected() {
    if (!m_selected) UpdateActivePlayerInternal();
}

// Gives null while the selector is inactive; the two script lookups below have no such check and
// still answer then.
engine::GameObject* MonsterSelector::Player() {
    MonsterSelector* selector = InstanceOrNull();
    if (!selector || !selector->gameObject()->activeInHierarchy()) {
        engine::Log::Warning("Player is not alive");
        return nullptr;
    }
    selector->EnsureSelected();
    return selector->player.get();
}

PlayerColliderScript* MonsterSelector::GetColliderScript() {
    MonsterSelector* selector = InstanceOrNull();
    if (!selector) return nullptr;
    selector->EnsureSelected();
    return selector->playerColliderScript.get();
}

PlayerUserControl* MonsterSelector::GetUserControl() {
    MonsterSelector* selector = InstanceOrNull();
    if (!selector) return nullptr;
    selector->EnsureSelected();
    return selector->playerUserControl.get();
}

void MonsterSelector::UpdateActivePlayer() { UpdateActivePlayerInternal(); }

void MonsterSelector::UpdateActivePlayerInternal() {
    // Set before any child is switched: enable calls that ask for the player would otherwise start
    // the selection again from inside itself.
    m_selected = true;
    PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const int selected = data ? data->selectedMonster : 0;
    // A copy: showing a child runs its enable calls, which may touch the hierarchy.
    const std::vector<engine::GameObject*> children = transform().children();
    engine::GameObject* chosen = nullptr;
    // An index outside the list matches no child, so this loop hides them all. With 3 children and
    // a selection of 5, the fallback below then stores 0 and shows the first child.
    for (size_t i = 0; i < children.size(); ++i) {
        const bool match = static_cast<int>(i) == selected;
        if (match) chosen = children[i];
        if (children[i]->activeSelf() != match) children[i]->SetActive(match);
    }
    if (!chosen) {
        engine::Log::Warning("Bad player offset, resetting to default");
        if (data) data->selectedMonster = 0; // in memory; whoever saves next writes it
        if (!children.empty()) {
            chosen = children.front();
            chosen->SetActive(true);
        }
    }
    player = engine::Ref<engine::GameObject>(chosen);
    playerColliderScript = engine::Ref<PlayerColliderScript>(chosen ? chosen->GetComponent<PlayerColliderScript>() : nullptr);
    // Taken from the selector's own object, so it is shared by all the monsters, while the
    // collider script belongs to the chosen child.
    playerUserControl = engine::Ref<PlayerUserControl>(gameObject()->GetComponent<PlayerUserControl>());
}

// Reads the cached monster without starting a selection, so it answers false until one has run.
// The height is written only when the result is true.
bool MonsterSelector::PlayerMonsterHeight(float& height) const {
    const engine::GameObject* monster = player.get();
    if (!monster || !gameObject()->activeInHierarchy()) return false;
    height = monster->transform().position().y;
    return true;
}

IMonsterBodyStatus* MonsterSelector::PlayerBody() { return GetColliderScript(); }

IPlayerButtons* MonsterSelector::PlayerControls() { return GetUserControl(); }

engine::GameObject* FindBossObject(engine::Seam<IBossProvider>& seam) {
    IBossProvider* provider = seam.Find();
    IMonsterBodyStatus* boss = provider ? provider->Boss() : nullptr;
    auto* component = dynamic_cast<engine::Component*>(boss);
    return component ? component->gameObject() : nullptr;
}

// ---- MonsterProximitySensor ----

void MonsterProximitySensor::Start() {
    std::vector<IProximityCar*> found;
    gameObject()->GetComponentsInChildren(found);
    cars.clear();
    for (IProximityCar* car : found)
        if (auto* component = dynamic_cast<engine::Component*>(car)) cars.emplace_back(component);
}

void MonsterProximitySensor::Update() {
    timeSinceLastCheck += engine::Time::deltaTime();
    if (timeSinceLastCheck > senceMonsterThreshold) {
        // The overshoot is dropped, so one long frame leads to a single check.
        timeSinceLastCheck = 0.0f;
        CheckCars();
    }
}

void MonsterProximitySensor::CheckCars() {
    if (cars.empty()) return;
    MonsterSelector* selector = MonsterSelector::InstanceOrNull();
    // Tested here first, because Player() would log a warning at every check while the selector is
    // inactive.
    if (!selector || !selector->gameObject()->activeInHierarchy()) return;
    const engine::GameObject* monster = MonsterSelector::Player();
    if (!monster) return;
    const engine::Transform& m = monster->transform();
    m_center = m.position() + m.forward() * offset;
    for (const auto& ref : cars) {
        engine::Component* component = ref.get();
        if (!component || !component->isActiveAndEnabled()) continue; // keeps the modifier it had
        auto* car = dynamic_cast<IProximityCar*>(component);
        if (!car) continue;
        float modifier = 1.0f;
        const glm::vec3 carPosition = component->transform().position();
        const glm::vec3 toCenter = m_center - carPosition;
        const float distanceSqr = glm::dot(toCenter, toCenter);
        // Zero distance is left out because the next line divides by it. Cars out of range get 1,
        // which undoes an earlier stop or flight.
        if (distanceSqr < radius * radius && distanceSqr > 0.0f) {
            // The cosine of the angle between the car's heading and the direction to the centre.
            // With a sector of 0.5, a centre straight ahead gives 1 and stops the car, one
            // directly to the side gives 0 and leaves the modifier at 1.
            const float c = glm::dot(component->transform().forward(), toCenter / std::sqrt(distanceSqr));
            if (c > sector) modifier = 0.0f;       // the monster is ahead: the car stops
            else if (c < -sector) modifier = 2.0f; // the monster is behind: the car flees
        }
        car->SetSpeedModifier(modifier);
    }
}
