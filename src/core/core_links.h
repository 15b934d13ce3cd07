#pragma once
// Where the game core reaches subsystems built on top of it (the level timer, enemy spawn points,
// sound, adverts, the monster selector, the HUD and the map screen). Each link is installed
// by the subsystem that provides it, usually in its type registration; an empty link means the
// subsystem is not there (tests, a scene without it) and the core skips the call.
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Component;
class GameObject;
} // namespace engine

// The flags of an enemy spawn point that decide whether it counts for a level.
struct SpawnPointFlags {
    bool activeDay = true;
    bool activeNight = true;
    bool activeNormal = true;
    bool activeHM1 = true;
};

struct CoreLinks {
    // --- Level timer: seconds left on the running level's clock; nullopt when no level timer runs.
    std::function<std::optional<float>()> levelTimeLeft;
    // --- Enemy spawn points: the flags of an active spawn point component, nullopt for other components.
    std::function<std::optional<SpawnPointFlags>(engine::Component&)> spawnPointFlags;

    // --- Sound manager.
    std::function<void()> applySoundSetting;               // master volume from the saved mute flag
    std::function<void(const std::string&)> playMusic;     // looping music by sound id

    // --- Ad manager.
    std::function<void()> hideBanner;
    std::function<std::string()> adEngineVersion;          // the SDK's version label

    // --- Monster selector: re-select the player's monster after selectedMonster changed.
    std::function<void()> updateActivePlayer;

    // --- HUD: the in-level controller of the current scene, or nullptr.
    std::function<engine::Component*()> findIngameUI;

    // --- Map screen (the component given is the map screen a widget points at).
    std::function<void(engine::Component& mapScreen)> updateMapRads;       // also refreshes upgrade buttons
    std::function<void(engine::Component& mapScreen)> showNotEnoughRads;
    std::function<void(engine::Component& mapScreen, bool shown)> setDailyExclamation;
    std::function<void(engine::Component& mapScreen, const std::string& text)> showInfo;
};

// The links of this run. Installing replaces; tests reset them with `Links() = {}`.
CoreLinks& Links();
