#pragma once
// Lootboxes dropped from the sky. The level's spawner drops a chest on a parachute at one of its
// spots: the first when play starts, then one every spawnInterval + a random part of
// spawnRandomAdditive seconds of game time, but never while the last chest still waits in the city
// or while the HUD offers an unopened lootbox. The kind is a weighted random choice. The player's
// monster picks a chest up by touching it; the HUD then offers the box, and its window opens it.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/time/sequence.h"
#include "platform/ui/selectable.h"
#include "screens/loot_records.h"

class UIIngameController;
class UIIngameOpenLootbox;

// One kind the spawner can drop.
struct LootboxSpawn {
    engine::Asset<Lootbox> lootbox;
};

class LootboxSpawner : public engine::Behaviour {
public:
    static constexpr float kDropHeight = 3.0f; // chests appear this far above their spot

    float spawnInterval = 60.0f;       // fixed part of the pause between drops, seconds
    float spawnRandomAdditive = 60.0f; // random extra part: 0 to this many seconds
    std::vector<LootboxSpawn> lootboxSpawns;
    std::vector<engine::Ref<engine::GameObject>> spawnPoints; // markers; consumed at start
    engine::TemplateRef chestTemplate; // the falling chest: parachute, collider, LootboxController

    // One drop attempt (the timer's): nothing while a chest waits or a box is offered.
    void SpawnLootbox();

    // The kind a draw r in 0..weightSum-1 picks from the sorted list: the first whose running sum of
    // weights exceeds r; nullptr when none does.
    const LootboxSpawn* ChooseLootbox(int r) const;

    int weightSum() const { return m_weightSum; }
    size_t spotCount() const { return spawnPositions.size(); }
    engine::GameObject* lastSpawnedChest() const { return m_lastSpawnedChest.get(); }

protected:
    // First frame: kinds sorted by weight, spots taken from the markers (which are removed), the
    // HUD's lootbox button, and the periodic drop, whose first attempt runs at once.
    void Start() override;
    // Enabled again after its first frame: the periodic drop resumes with an attempt at once.
    void OnEnable() override;

private:
    engine::Sequence DropRoutine();

    std::vector<glm::vec3> spawnPositions;
    std::vector<glm::quat> spawnRotations;
    engine::Ref<engine::GameObject> m_lastSpawnedChest;
    engine::Ref<engine::GameObject> uiButton;
    int m_weightSum = 0;
    bool m_loggedNoKind = false;
    bool m_loggedNoSpot = false;
};

// The falling chest. Lands on "Terrain" (the parachute gives way to the landed look) and is picked
// up by the player's monster (never by the boss).
class LootboxController : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> parachute;      // may carry a landing platform (an "OnLanded" operation)
    engine::Ref<engine::GameObject> showThenLanded; // shown once landed
    engine::Ref<engine::GameObject> chestModel;     // the lootbox kind's model inside the chest
    engine::Asset<Lootbox> lootbox;                 // the kind this chest holds

    // Picked up: the HUD offers the box and its window gets it; the chest goes. Nothing without a HUD.
    virtual void Collect();
    // Each ground contact; the landing platform ignores repeats.
    void OnLanded();

protected:
    // First frame: the HUD, its lootbox button and window; the landed look hidden.
    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<UIIngameController> ui;
    engine::Ref<engine::Button> lootboxButton;
    engine::Ref<UIIngameOpenLootbox> lootboxUI;
    bool m_collected = false;
};
