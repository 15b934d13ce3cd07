#pragma once
// What the HUD asks of the folders above it, found through the current world (or, for the picture
// switchers, among the components under a button). The boss and the player's body come through the
// windows' seams (screens/screen_seams.h), and so does IMonsterPictureSwitcher (the image changer
// under the ability buttons lives with the windows).
//
//   asks          interface               answered by (folder)
//   turn and      IPlayerControlsProvider the monster selector (monster): the player's input component
//   ability
//   buttons
//   goal arrow    ILevelGoal              the level's goals (loot): where the nearest goal stands
#include <glm/glm.hpp>

#include "screens/screen_seams.h"

// Where the player's nearest goal stands: what an open task counts (before the clock runs out), the
// enemies of the assault (after it), else the boss, else a chest waiting to be picked up.
class ILevelGoal {
public:
    virtual ~ILevelGoal() = default;
    // False when the level has no goal left (or no player's monster).
    virtual bool NearestGoal(glm::vec3& position) = 0;
};

// The player's input component as the HUD's buttons drive it.
class IPlayerButtons {
public:
    virtual ~IPlayerButtons() = default;
    virtual void SetLeftButtonPressed(bool pressed) = 0;
    virtual void SetRightButtonPressed(bool pressed) = 0;
    // The turn buttons held now (the steering hint hides once either is).
    virtual bool LeftButtonPressed() const = 0;
    virtual bool RightButtonPressed() const = 0;
    virtual void RageButtonClick() = 0;
    virtual void FireBreathButtonClick() = 0;
};

class IPlayerControlsProvider {
public:
    virtual ~IPlayerControlsProvider() = default;
    // The player's input component; nullptr when there is none.
    virtual IPlayerButtons* PlayerControls() = 0;
};
