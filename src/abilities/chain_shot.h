#pragma once
// The triple shot and the blast it leaves. ChainShot is the ability object of a triple-shot monster:
// once shown it fires its shots at their delays (a sound, copies of the authored blast objects at their
// places, short beams from the launcher tips to the first blast place) and hides itself after
// `timeAlive`. Bomb is an expanding blast sphere that breaks what it touches and hurts the opposing
// monster, never its own; the meteor rain's impacts carry one too.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"

// One shot of a chain.
struct DelayedObject {
    std::vector<engine::Ref<engine::GameObject>> ToActivate; // beam templates, one beam each
    std::vector<engine::Ref<engine::GameObject>> ToClone;    // blast objects at their spots; [0] ends the beams
    float delay = 0.0f;  // seconds after showing
    std::string soundId; // empty: silent
};

class ChainShot : public engine::Behaviour {
public:
    static constexpr float kBlastLifetime = 2.0f;

    std::vector<engine::Ref<engine::GameObject>> launcherTips;
    std::vector<DelayedObject> shots;
    float timeAlive = 3.0f;
    float trailLifetime = 0.1f; // seconds a beam stays

    // Back to the first shot with the owner's damage; the authored shot objects are hidden (only their
    // copies are ever shown). Runs every time the object is shown.
    void Init();

    float curTime() const { return m_curTime; }
    int idx() const { return m_idx; }
    float damage() const { return m_damage; }
    bool areWeFromBoss() const { return m_areWeFromBoss; }

protected:
    void OnEnable() override { Init(); }
    // At most one shot per frame, in order, each once its delay has passed.
    void Update() override;

private:
    void Fire(const DelayedObject& shot);

    float m_curTime = 0.0f;
    int m_idx = 0;
    float m_damage = 5.0f;
    bool m_areWeFromBoss = false;
};

class Bomb : public engine::Behaviour {
public:
    float maxRadius = 3.0f; // scale at full growth = authored scale x maxRadius
    float time = 1.0f;      // seconds to full growth
    float damage = 3.0f;
    bool areWeFromBoss = false; // true: hurts the player's monster; false: hurts the boss

    const glm::vec3& baseScale() const { return m_baseScale; }

protected:
    // First frame: the authored scale; the camera dips.
    void Start() override;
    // Grows along the authored shape; gone 0.1 seconds after reaching full size.
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    glm::vec3 m_baseScale{1.0f};
    float m_curTime = 0.0f;
};
