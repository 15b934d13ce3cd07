#pragma once
// Small widgets of the HUD and the map: the information label, the new-monster message, the upgrade
// exclamation mark and the pause window.
#include <string>

#include "core/base_window.h"
#include "core/settings_records.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/ui/graphic.h"
#include "screens/screen_seams.h"

// A short message with a close control.
class UIInfoLabel : public engine::Behaviour, public IInfoLabel {
public:
    engine::Ref<engine::Text> infoText;

    void ShowInfo(const std::string& text) override; // logs the text, shows the label
    void Hide();
};

// "New monster" message on the map.
class UIMessage : public engine::Behaviour, public INewMonsterMessage {
public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> image;              // optional
    engine::Ref<engine::GameObject> GUIMonsterScreen;
    UIPlace monsterIcon = UIPlace::IcoMonsterSelect;

    void ShowMessage(int monsterOffset) override;
    void ShowNewMonster();
};

// Shown exactly while some upgrade can be bought.
class UIExclamationWidget : public engine::Behaviour, public IUpgradeExclamation {
public:
    engine::Ref<engine::Component> mapScreen; // kept for the layout; not read here

    void Refresh() override;

protected:
    void Start() override;
};

// The development builds' frame counter: "FPS: N" on the text of its object, every half second of
// real time.
class UIFramerateCounter : public engine::Behaviour {
public:
    static constexpr float kInterval = 0.5f;

protected:
    void Update() override;

private:
    float m_elapsed = 0.0f;
    int m_frames = 0;
};

// The pause window: stops game time while shown, like every window.
class UIIngamePause : public UIBaseWindow {};
