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
// lootbox chests close by come first; when hurt, hearts and then health boxes farther off. The
// enemies left once the tasks are done are taken in the order of the shortest walk past them all.
// Rage is lit to charge an enemy or the boss inside its guns' reach (and kept for them while any
// are left); the special ability when something is close. A target it makes no progress towards
// is given up for a while.
//
// What it finds in the world is kept between looks: a sweep for targets once a second, the
// level's windows at the scene's start (and seldom after), the boss once a second on a boss
// level. Everything is counted in its own steps, so a run repeats exactly for the same seed.
#include <chrono>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "core/game_enums.h"
#include "platform/scene/handle.h"
#include "platform/scene/seam.h"
#include "screens/screen_seams.h"

class PlayArea;

namespace engine {
class GameObject;
class ScriptedInput;
class World;
struct TypeInfo;
} // namespace engine

class UIBaseWindow;
class UIIngameWin;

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
    enum class TargetKind { Building, Prop, Enemy, Boss, Pickup, Heart, Chest };

    // `input` is the scripted backend of the world's input system; it must outlive the autopilot.
    explicit Autopilot(engine::ScriptedInput& input, AutopilotSettings settings = {});

    // Reads the world after a frame and schedules the next frame's input. Call once between frames.
    void Step(engine::World& world);

    const AutopilotCounters& counters() const { return m_counters; }
    // The level-end window was answered (its button pressed).
    bool levelEndAnswered() const { return !m_counters.levelEndPressed.empty(); }
    // Something to go for was found at the last look (false: nothing stands that it could break).
    bool hasTarget() const { return static_cast<bool>(m_target.object); }

    // An autoplayed run's free play is over this long after nothing was left to break.
    static constexpr double kFreePlayIdleSeconds = 5.0;
    // Seconds on the wall clock, for the runs' reports of how long they took.
    static double WallNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

private:
    struct Target {
        engine::Ref<engine::GameObject> object;
        TargetKind kind = TargetKind::Building;
        // What says whether it still stands: its BuildingController (Building), UtilityController
        // (Prop, Enemy) or PlayerColliderScript (Boss); empty for loot.
        engine::Ref<engine::Component> part;
    };
    struct KnownWindow {
        engine::Ref<UIBaseWindow> window;
        bool levelEnd = false;       // a level-end window (won or lost)
        engine::Ref<UIIngameWin> win; // the same window as the win window, when it is one
    };

    bool HandleWindows(engine::World& world);
    void Play(engine::World& world);
    void UseAbilities(engine::World& world, float distance, float headingError);
    void ChooseTarget(engine::World& world, const glm::vec3& position);
    bool StillStanding(const Target& target) const;
    void Steer(engine::World& world, float turn);
    void ReleaseSteering(engine::World& world);
    void CheckProgress(const glm::vec3& position, const glm::vec3& targetPosition);
    bool GivenUp(const engine::GameObject* object) const;
    // Whether `position` lies inside every play area that stands (beyond an edge nothing is reached).
    bool Reachable(const glm::vec3& position) const;
    // The stop to walk to first on the shortest walk from `position` past all `stops`; nullptr when
    // there are none or more than kMaxTourStops.
    const Target* FirstOfShortestTour(const std::vector<const Target*>& stops, const glm::vec3& position);
    glm::vec2 FreeTouchPoint(engine::World& world) const;
    // Looks through the whole world for what stands and what lies about.
    void Sweep(engine::World& world);

    engine::ScriptedInput& m_input;
    AutopilotSettings m_settings;
    AutopilotCounters m_counters;

    Target m_target;
    std::vector<Target> m_candidates, m_loot; // the last sweep's standing targets and loot
    std::vector<engine::Ref<PlayArea>> m_areas; // the last sweep's play areas
    int64_t m_nextCandidateScan = 0;
    std::vector<KnownWindow> m_windows;
    int64_t m_nextWindowScan = 0;
    // An object of the scene the lookups were made in: gone or elsewhere, the scene changed.
    engine::Ref<engine::GameObject> m_sceneAnchor;
    Target m_boss;
    int64_t m_nextBossLook = 0;
    int64_t m_steps = 0;
    int64_t m_nextRetarget = 0;
    // Progress towards the current target: the best distance seen and when it last got better.
    float m_bestDistance = 0.0f;
    int64_t m_bestDistanceStep = 0;
    // Where the monster stood at the last step played, for its speed.
    glm::vec3 m_lastPosition{0.0f};
    int64_t m_lastPositionStep = -2;
    struct GivenUpTarget {
        engine::Ref<engine::GameObject> object;
        int64_t until = 0;
    };
    std::vector<GivenUpTarget> m_givenUp;
    // The shortest walks through the enemies standing at the last choice, for that set of them.
    static constexpr size_t kMaxTourStops = 10;
    std::vector<const engine::GameObject*> m_tourKey;
    std::vector<float> m_tourRest;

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
    std::vector<const engine::TypeInfo*> m_heartTypes;
    std::vector<const engine::TypeInfo*> m_chestTypes;
    const engine::TypeInfo* m_buildingType = nullptr;
    const engine::TypeInfo* m_propType = nullptr;
    const engine::TypeInfo* m_playAreaType = nullptr;
    // Per component class: its registered type when the sweep wants it, else nullptr.
    std::unordered_map<const std::type_info*, const engine::TypeInfo*> m_typeOfClass;
};

// What the map pilot is to do on this visit of the map: the level to start (its index in the level
// list) and the mode, chosen in the play window by the mode's button.
struct MapPlan {
    int level = 0;
    LevelModeEnum mode = LevelModeEnum::normal;
    bool shop = true;      // buy upgrades, monsters and a rage pack when they can be afforded
    bool unlock = false;   // the level is locked: buy it open in the locked-level window first
};

struct MapPilotCounters {
    int upgradesBought = 0;
    int monstersBought = 0;
    int ragePacksBought = 0;
    int dailyRewardsCollected = 0;
    int levelsBought = 0;  // levels opened with rads in the locked-level window
    int clicks = 0;        // every button pressed on the map
    int levelsStarted = 0; // mode buttons pressed in the play window
};

// Plays the map the way a player's finger does: closes the notices that pop up, collects the daily
// reward, buys the cheapest upgrade it can afford (on the upgrade screen), a monster it can afford
// (on the monster screen) and, with no rage charges left, the smallest rage pack (in the shop), then
// scrolls the level row to the planned level, clicks its button and the mode's button in the play
// window. Every action is a click through the UI pointer, one at a time, each after the screen had
// `settleFrames` frames to settle. It reads what the screens show (prices, rads, locks) to decide,
// and never calls game code to act.
class MapPilot {
public:
    explicit MapPilot(int settleFrames = 20) : m_settleFrames(settleFrames) {}

    // A new visit of the map: the plan for it, and the shopping starts afresh.
    void Plan(const MapPlan& plan);
    // Reads the map after a frame and clicks what comes next. Call once between frames, on the map.
    void Step(engine::World& world);

    const MapPilotCounters& counters() const { return m_counters; }
    // The planned level's mode button was pressed (the level is loading).
    bool started() const { return m_started; }
    // Why the plan cannot be carried out ("" while it can): the level's button cannot be reached,
    // or the mode's button is locked.
    const std::string& failure() const { return m_failure; }

private:
    enum class Errand { None, Upgrade, Monster, Rage };
    bool HandleWindows(engine::World& world);
    bool Shop(engine::World& world);
    void GoToLevel(engine::World& world);
    bool Click(engine::World& world, engine::GameObject* button);

    int m_settleFrames;
    MapPlan m_plan;
    MapPilotCounters m_counters;
    int64_t m_steps = 0;
    int64_t m_nextAction = 0;
    Errand m_errand = Errand::None;
    // Errands that found nothing to buy on this visit are not run again.
    bool m_upgradesDone = false, m_monstersDone = false, m_rageDone = false;
    int m_scrolls = 0;
    bool m_unlockTried = false;
    bool m_started = false;
    int64_t m_startedStep = 0;
    std::string m_failure;
};
