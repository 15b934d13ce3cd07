#pragma once
// The control-scheme selector and the steering hint.
//
// UIChangeControls: three buttons choosing how the player steers (swipes, turn buttons, both); the
// choice is saved and takes effect when the next level starts. The selected button is shown enlarged
// and not clickable.
// UIControlsTutor: a hint shown only on a first play; it hides for good as soon as the player steers.
// Its parts follow the saved scheme: the drag hint where swipes steer (Swipe, Both), the turn-button
// hint and the marks over the buttons where they show (ScreenButtons, Both); the keys always.
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/seam.h"
#include "platform/ui/selectable.h"
#include "hud/hud_seams.h"

class UIChangeControls : public engine::Behaviour {
public:
    engine::Ref<engine::Button> swipeBtn;
    engine::Ref<engine::Button> screenBtn;
    engine::Ref<engine::Button> bothBtn;

    // Bound to the three buttons with the Controls value of each (Both 0, Swipe 1, ScreenButtons 2).
    void OnSelect(int option);
    void RefreshButtons();

protected:
    void Start() override;
};

class UIControlsTutor : public engine::Behaviour {
public:
    static constexpr float kAxisThreshold = 0.1f;

    engine::Ref<engine::GameObject> swipeHint;   // optional parts of the hint
    engine::Ref<engine::GameObject> keysHint;
    engine::Ref<engine::GameObject> buttonsHint;
    engine::Ref<engine::GameObject> buttonMarks;

protected:
    // First frame: takes the player's input component; stays shown only on a first play.
    void Start() override;
    void Update() override;

private:
    engine::Seam<IPlayerControlsProvider> m_controls{"player's input"};
    engine::Ref<engine::Component> playerControl;
};

// Registers the two components. Call once at start-up.
void RegisterControlsUiTypes();
