#pragma once
// The pick-ups. Each waits its cooling time after it was dropped, is then caught by the player's
// magnet once the monster's pick-up point (just ahead of the monster) comes within the magnet radius
// (an upgrade), follows that point at a speed rising every physics step, and is collected within
// 0.6 units of it. Collecting applies the kind's effect, refreshes the HUD and removes the pick-up.
// Without a player's monster a pick-up waits; without a HUD its effect still applies.
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

class UIIngameController;
class PlayerColliderScript;

// The rads pick-up, and the base of every other kind.
class BonusCollector : public engine::Behaviour {
public:
    static constexpr float acceleration = 0.05f;    // speed added per physics step while magnetised
    static constexpr float maxSpeed = 10.0f;        // not increased at or above this
    static constexpr float kPickUpAhead = 0.4f;     // the pick-up point: this far ahead of the monster
    static constexpr float kCollectDistance = 0.6f; // collected this close to the pick-up point

    float coolingTime = 0.5f; // seconds after creation before the pick-up reacts
    float startTime = 0.0f;   // game time of creation
    float speed = 0.0f;       // units per second, while magnetised
    bool isMagnetizing = false; // caught by the magnet; never cleared

    // Applies the pick-up and removes it: one rad, counted for the collect-rads task.
    virtual void CollectBonus();

    bool collected() const { return m_collected; }

protected:
    // First frame: the HUD, the creation time, the magnet radius.
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    UIIngameController* Hud() const;
    // Plays a sound through the sound manager, when there is one.
    static void PlaySound(const char* name);
    // Marks the pick-up collected and removes its object; false when it already was.
    bool Remove();

    engine::Ref<UIIngameController> ui;

private:
    float m_magnetRadius = 0.0f;
    bool m_collected = false;
};

// A rage charge, with a toast and a blink of the rage button.
class RageBonusCollector : public BonusCollector {
public:
    void CollectBonus() override;
};

// A charge of the current monster's special ability, with a toast and a blink of its button.
class FirebreathBonusCollector : public BonusCollector {
public:
    void CollectBonus() override;
};

// Heals the player's monster by the heart-refill upgrade.
class HeartBonusCollector : public BonusCollector {
public:
    void CollectBonus() override;
};

// The player's monster body when it is in play (shown), or nullptr.
PlayerColliderScript* PlayerBodyInPlay();
