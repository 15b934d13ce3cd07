#pragma once
// Autopilot: plays a level the way a player's fingers do. Before each frame it looks at the world
// (the player's monster, what still stands in the city, the level's tasks, the open windows) and
// answers with the next frame's input and nothing else:
//   - steering: a finger held on free screen space and moved sideways on the scripted input
//     backend (a swipe), or, when the saved control scheme has no swipes, the HUD's turn buttons held
//     through the UI pointer;
//   - the HUD's rage, special-ability and lootbox buttons, clicked through the UI pointer;
//   - the buttons of an open window (revive, lootbox, no-video, pause, level end), found by the
//     operation their click is bound to and clicked through the UI pointer.
// It never calls game code to act. Parts of the game a build lacks (pick-ups, enemies, a boss, a
// window) are simply not found, and their steps are skipped.
//
// What it aims for, nearest first: the objects the unfinished tasks count; once the tasks are done
// (or have nothing left to break), enemies and the boss, then anything still standing. Pick-ups and
// lootbox chests close by come first. A target it makes no progress towards is given up for a while.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/handle.h"
#include "platform/scene/seam.h"
#include "screens/screen_seams.h"

namespace engine {
class GameObject;
class ScriptedInput;
class World;
struct TypeInfo;
} // namespace engine

class UIBaseWindow;

enum class ReviveChoice { Take, Decline };
enum class LevelEndChoice { Next, Map, Restart };

struct AutopilotSettings {
    ReviveChoice revive = ReviveChoice::Take;
    LevelEndChoice levelEnd = LevelEndChoice::Map;
    int windowDelayFrames = 20;   // frames an opened window is left to settle before its button is pressed
    int retargetFrames = 10;      // frames between two looks for the nearest target
    float pickupRadius = 6.0f;    // pick-ups and chests within this distance come before anything else
};

// What the autopilot did, for the run's result.
struct AutopilotCounters {
    int rageClicks = 0;
    int specialClicks = 0;
    int lootboxesOpened = 0;      // clicks on the HUD's or the win window's lootbox button
    int revivesTaken = 0;
    int revivesDeclined = 0;
    int windowClicks = 0;         // every window button pressed
    int targetsGivenUp = 0;
    std::string levelEndPressed;  // the operation of the level-end button pressed; "" until then
};

class Autopilot {
public:
    enum class TargetKind { Building, Prop, Enemy, Boss, Pickup, Chest };

    // `input` is the scripted backend of the world's input system; it must outlive the autopilot.
    explicit Autopilot(engine::ScriptedInput& input, AutopilotSettings settings = {});

    // Reads the world after a frame and schedules the next frame's input. Call once between frames.
    void Step(engine::World& world);

    const AutopilotCounters& counters() const { return m_counters; }
    // The level-end window was answered (its button pressed).
    bool levelEndAnswered() const { return !m_counters.levelEndPressed.empty(); }
    // Something to go for was found at the last look (false: nothing stands that it could break).
    bool hasTarget() const { return static_cast<bool>(m_target.object); }

private:
    struct Target {
        engine::Ref<engine::GameObject> object;
        TargetKind kind = TargetKind::Building;
    };

    bool HandleWindows(engine::World& world);
    void Play(engine::World& world);
    void UseAbilities(engine::World& world, const glm::vec3& position);
    void ChooseTarget(engine::World& world, const glm::vec3& position);
    bool StillStanding(const Target& target) const;
    void Steer(engine::World& world, float turn);
    void ReleaseSteering(engine::World& world);
    void CheckProgress(const glm::vec3& position, const glm::vec3& targetPosition);
    bool GivenUp(const engine::GameObject* object) const;
    glm::vec2 FreeTouchPoint(engine::World& world) const;
    void CollectByTypeName(engine::World& world, const std::vector<const engine::TypeInfo*>& types, TargetKind kind,
                           std::vector<Target>& out) const;

    engine::ScriptedInput& m_input;
    AutopilotSettings m_settings;
    AutopilotCounters m_counters;

    Target m_target;
    std::vector<Target> m_candidates, m_loot; // the last sweep's standing targets and loot
    int64_t m_nextCandidateScan = 0;
    std::vector<engine::Ref<UIBaseWindow>> m_windows;
    int64_t m_nextWindowScan = 0;
    int64_t m_steps = 0;
    int64_t m_nextRetarget = 0;
    // Progress towards the current target: the best distance seen and when it last got better.
    float m_bestDistance = 0.0f;
    int64_t m_bestDistanceStep = 0;
    struct GivenUpTarget {
        engine::Ref<engine::GameObject> object;
        int64_t until = 0;
    };
    std::vector<GivenUpTarget> m_givenUp;

    // The steering finger.
    bool m_fingerDown = false;
    glm::vec2 m_fingerPosition{0.0f};
    // The turn button held through the UI pointer: -1 left, +1 right, 0 none.
    int m_buttonHeld = 0;

    // Windows: the window answered last and the frame it was first seen open.
    engine::Ref<engine::GameObject> m_window;
    int64_t m_windowSeenStep = 0;
    bool m_winLootboxTried = false;
    int64_t m_nextAbilityStep = 0;
    engine::Seam<IBossProvider> m_bossSeam{"boss manager"};

    // Registered type names of the loot folder's pick-ups and chests (empty while it is not built).
    std::vector<const engine::TypeInfo*> m_pickupTypes;
    std::vector<const engine::TypeInfo*> m_chestTypes;
};
