/*
 * Drops chests on a timer and turns a touched chest into an offer on the HUD. Start prepares kinds
 * and spots, then DropRoutine alternates attempts by SpawnLootbox with waits. An attempt draws a
 * kind by weight and a spot evenly, then creates the chest and tells its LootboxController which
 * kind it holds. The controller answers collisions: terrain brings the landed look, and the
 * player's body leads to Collect, which passes the box to the window and destroys the chest. The
 * last chest and the HUD button decide whether the next attempt may drop.
 */
#include "loot/lootbox_spawner.h"

#include <algorithm>

#include "core/game_manager.h"
#include "hud/ingame_controller.h"
#include "monster/player_collider_script.h"
#include "platform/log/log.h"
#include "platform/physics/collision.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/transform.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "screens/open_lootbox.h"
#include "sound/sound_manager.h"

namespace {
int WeightOf(const LootboxSpawn& spawn) {
    const Lootbox* box = spawn.lootbox.get();
    // An entry without an asset weighs 0, so it adds nothing to the running sum and cannot be
    // drawn.
    return box ? box->weight : 0;
}

UIIngameController* LevelHud() {
    GameManager* game = GameManager::Instance();
    return game ? dynamic_cast<UIIngameController*>(game->IngameUI()) : nullptr;
}
} // namespace

// ---- LootboxSpawner ----

void LootboxSpawner::Start() {
    // Validation comes first, so the sort and the sum below use the weights it leaves.
    for (const LootboxSpawn& spawn : lootboxSpawns)
        if (Lootbox* box = spawn.lootbox.get()) box->Validate();
    std::stable_sort(lootboxSpawns.begin(), lootboxSpawns.end(),
                     [](const LootboxSpawn& a, const LootboxSpawn& b) { return WeightOf(a) < WeightOf(b); });
    m_weightSum = 0;
    for (const LootboxSpawn& spawn : lootboxSpawns) m_weightSum += WeightOf(spawn);

    for (const engine::Ref<engine::GameObject>& ref : spawnPoints) {
        engine::GameObject* marker = ref.get();
        // An inactive marker is passed over and not destroyed. Since the list is cleared
        // afterwards, its spot stays out even if the marker is activated later.
        if (!marker || !marker->activeInHierarchy()) continue;
        // Position and rotation are added as a pair, because SpawnLootbox uses one index for both
        // lists, and they are copied before the marker goes.
        spawnPositions.push_back(marker->transform().position());
        spawnRotations.push_back(marker->transform().rotation());
        engine::Destroy(marker);
    }
    spawnPoints.clear();

    UIIngameController* hud = LevelHud();
    engine::Button* button = hud ? hud->lootboxButton.get() : nullptr;
    uiButton = engine::Ref<engine::GameObject>(button ? button->gameObject() : nullptr);

    StartSequence(DropRoutine());
}

void LootboxSpawner::OnEnable() {
    // Before Start has run there are no spots and no weight sum, and Start launches the routine
    // itself; starting it here as well would run two.
    if (hasStarted()) StartSequence(DropRoutine());
}

engine::Sequence LootboxSpawner::DropRoutine() {
    while (true) {
        // The wait follows a refused attempt too, so a chest collected just afterwards is replaced
        // only at the next turn. With both settings at 60 the pause is between 60 and 120 seconds.
        SpawnLootbox();
        // Game time: no drops pile up while a window holds the clock.
        co_await engine::WaitSeconds{spawnInterval + engine::Random::Range(0.0f, std::max(spawnRandomAdditive, 0.0f))};
    }
}

const LootboxSpawn* LootboxSpawner::ChooseLootbox(int r) const {
    int sum = 0;
    // Weights 1, 3 and 6 give running sums 1, 4 and 10: r = 0 picks the first, 1 to 3 the second
    // and 4 to 9 the third.
    for (const LootboxSpawn& spawn : lootboxSpawns) {
        sum += WeightOf(spawn);
        if (sum > r) return &spawn;
    }
    return nullptr;
}

void LootboxSpawner::SpawnLootbox() {
    if (const engine::GameObject* chest = m_lastSpawnedChest.get(); chest && chest->activeInHierarchy()) return;
    if (const engine::GameObject* button = uiButton.get(); button && button->activeInHierarchy()) return;

    // Nothing to choose (no kinds, or every weight 0) or nowhere to drop: said once, then quiet.
    const LootboxSpawn* chosen = m_weightSum > 0 ? ChooseLootbox(engine::Random::Range(0, m_weightSum)) : nullptr;
    if (!chosen) {
        if (!m_loggedNoKind) engine::Log::Warning("Cannot spawn null Lootbox");
        m_loggedNoKind = true;
        return;
    }
    if (spawnPositions.empty()) {
        if (!m_loggedNoSpot) engine::Log::Warning("No lootbox spot to drop a chest at");
        m_loggedNoSpot = true;
        return;
    }
    const size_t spot = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(spawnPositions.size())));
    const glm::vec3 position = spawnPositions[spot] + glm::vec3(0.0f, kDropHeight, 0.0f);
    const glm::quat rotation = spawnRotations[spot];
    // The chest is authored lying on its back: turned a quarter about its own x axis it stands up.
    const glm::quat chestRotation = rotation * glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    engine::GameObject* chest = engine::Instantiate(chestTemplate, position, chestRotation);
    if (!chest) {
        engine::Log::Warning("No chest template \"" + chestTemplate.name + "\" to drop");
        return;
    }
    const Lootbox* kind = chosen->lootbox.get();
    // The model is given the spot's own rotation, without the quarter turn applied to the chest.
    engine::GameObject* model = kind ? engine::Instantiate(kind->templateRef, position, rotation, chest) : nullptr;
    // Remembered even when the model or the controller is missing, so such a chest still holds
    // back further drops.
    m_lastSpawnedChest = engine::Ref<engine::GameObject>(chest);
    if (LootboxController* controller = chest->GetComponent<LootboxController>()) {
        controller->chestModel = engine::Ref<engine::GameObject>(model);
        controller->lootbox = chosen->lootbox;
    }
}

// ---- LootboxController ----

void LootboxController::Start() {
    UIIngameController* hud = LevelHud();
    ui = engine::Ref<UIIngameController>(hud);
    lootboxButton = hud ? hud->lootboxButton : engine::Ref<engine::Button>();
    lootboxUI = hud ? hud->lootboxUI : engine::Ref<UIIngameOpenLootbox>();
    engine::SetActiveIfPresent(showThenLanded.get(), false);
}

void LootboxController::OnCollisionEnter(const engine::Collision& collision) {
    engine::Transform* t = collision.transform();
    engine::GameObject* other = t ? t->gameObject() : collision.gameObject;
    if (!other || m_collected) return;
    if (other->CompareTag("Gorlax")) {
        auto* body = other->GetComponent<PlayerColliderScript>();
        // The tag is not enough: the body must also be a human player's, which keeps the boss from
        // taking the chest.
        if (body && body->IsHumanPlayer()) Collect();
    } else if (other->CompareTag("Terrain")) {
        OnLanded();
    }
}

void LootboxController::OnLanded() {
    // Once the canopy has been hidden, later ground contacts skip this block.
    if (engine::GameObject* canopy = parachute.get(); canopy && canopy->activeSelf()) {
        // A landing platform takes its canopy and engines away itself; any other parachute just goes.
        std::vector<engine::Ref<engine::Component>> parts;
        // Handles are gathered first because an invoked operation could change the canopy's
        // components during the walk; each handle is resolved again before use.
        for (const auto& component : canopy->components()) parts.emplace_back(component.get());
        bool platform = false;
        // The call stands to the left of ||, so the remaining parts are still invoked after one
        // has answered.
        for (const engine::Ref<engine::Component>& part : parts)
            if (engine::Component* c = part.get()) platform = engine::TypeRegistry::Invoke(*c, "OnLanded") || platform;
        if (!platform) canopy->SetActive(false);
    }
    engine::SetActiveIfPresent(showThenLanded.get(), true);
}

void LootboxController::Collect() {
    if (m_collected) return;
    UIIngameController* hud = ui.get();
    if (!hud) return; // nothing could offer the box: the chest stays
    // Set after the HUD test, so a refused pick-up leaves the chest uncollected; from here on
    // further contacts are ignored.
    m_collected = true;
    if (SoundManager* sound = SoundManager::InstanceOrNull()) sound->Play("CoinCollected");
    hud->SetLootboxOfferShown(true);
    if (UIIngameOpenLootbox* window = lootboxUI.get()) {
        // The box is passed on before the chest holding its handle is destroyed. The offer is
        // already shown by now, so an empty handle leaves the window's previous lootbox in place.
        const Lootbox* box = lootbox.get();
        if (box) window->lootbox = *box;
        else engine::Log::Warning("The chest held no lootbox");
    }
    engine::Destroy(gameObject());
}
