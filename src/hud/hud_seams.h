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
#include "screens/screen_seams.h"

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
