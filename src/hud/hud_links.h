#pragma once
// Where the HUD reaches the parts of a level it draws but does not own: the player's monster body,
// the boss, the player's input component and the picture switchers under the ability buttons.
// The monster subsystem installs the monster, boss and input links in one place (its type
// registration); the widgets subsystem installs the picture link. An empty link means that part is
// not there (tests, a scene without it) and the HUD skips it.
#include <functional>
#include <optional>

namespace engine {
class Component;
class GameObject;
} // namespace engine

// The numbers of a monster body the HUD shows.
struct HudBodyStatus {
    float hpAmount = 0.0f;
    float hpMax = 0.0f;
    int score = 0;
};

struct HudLinks {
    // --- Monster selector / body: the player's monster body, nullopt when there is none.
    std::function<std::optional<HudBodyStatus>()> playerBody;
    // --- Boss manager: the active boss's body, nullopt on levels without a boss.
    std::function<std::optional<HudBodyStatus>()> boss;

    // --- Player input: the input component from the monster selector, or nullptr.
    std::function<engine::Component*()> playerControl;
    // The turn-button flags of that component (leftButtonPressed / rightButtonPressed).
    std::function<void(engine::Component& control, bool pressed)> setLeftButtonPressed;
    std::function<void(engine::Component& control, bool pressed)> setRightButtonPressed;
    // The two ability-button clicks of that component.
    std::function<void(engine::Component& control)> rageButtonClick;
    std::function<void(engine::Component& control)> fireBreathButtonClick;

    // --- Picture switchers: show the current monster's pictures on everything under `button`.
    std::function<void(engine::GameObject& button)> updateMonsterPictures;
};

// The links of this run. Installing replaces; tests reset them with `HudHooks() = {}`.
HudLinks& HudHooks();
