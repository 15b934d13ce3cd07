#pragma once
// PlayerUserControl: turns the player's swipes, the HUD's turn buttons and the "Horizontal"/"Vertical"
// axes into one steering vector for the player's monster every physics step. It sits on the monster
// selector's object and re-binds when the player changes monster. By default the monster always runs
// forward and the player only steers. The HUD's two ability buttons reach the body through it.
// The developer keys work only with cheats on (the game manager's cheatMode).
#include <glm/glm.hpp>

#include "core/settings_records.h"
#include "hud/hud_seams.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/seam.h"
#include "screens/screen_seams.h"

class PlayerCharacterControl;
class PlayerColliderScript;

class PlayerUserControl : public engine::Behaviour, public IPlayerButtons {
public:
    float nearBossDistance = 2.0f;
    float nearBossTurnSpeed = 360.0f;
    bool alwaysRun = true;
    bool leftButtonPressed = false;
    bool rightButtonPressed = false;

    void OnLeftButtonDown() { leftButtonPressed = true; }
    void OnLeftButtonUp() { leftButtonPressed = false; }
    void OnRightButtonDown() { rightButtonPressed = true; }
    void OnRightButtonUp() { rightButtonPressed = false; }
    void OnRageButtonClick();
    void OnFireBreathButtonClick();
    void UpdateControlTarget();
    // The multiplier on the turn amount: faster turning within nearBossDistance of the boss (whatever
    // the boss's health), so that turning runs at nearBossTurnSpeed degrees per second.
    float GetBossTurnFactor() const;

    // IPlayerButtons (the HUD's buttons)
    void SetLeftButtonPressed(bool pressed) override { leftButtonPressed = pressed; }
    void SetRightButtonPressed(bool pressed) override { rightButtonPressed = pressed; }
    bool LeftButtonPressed() const override { return leftButtonPressed; }
    bool RightButtonPressed() const override { return rightButtonPressed; }
    void RageButtonClick() override { OnRageButtonClick(); }
    void FireBreathButtonClick() override { OnFireBreathButtonClick(); }

    const glm::vec3& lastMove() const { return m_Move; }
    float touchDelta() const { return m_touchDelta; }
    float touchFactor() const { return m_touchFactor; }
    bool swipeEnabled() const { return m_swipeEnabled; }
    float speedFactor() const { return m_speedFactor; }
    DayNightTime currentLighting() const { return m_currentLighting; }
    engine::GameObject* target() const { return m_target.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // First frame: binds the monster; reads the swipe thresholds from the screen width, the saved
    // control scheme, the level's lighting and the speed upgrade (all once, for this level).
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    bool AdvertInProgress() const;
    void DeveloperKeys();

    engine::Ref<PlayerCharacterControl> m_Character;
    engine::Ref<PlayerColliderScript> m_ColliderScript;
    engine::Ref<engine::GameObject> m_target;
    glm::vec3 m_CamForward{0.0f, 0.0f, 1.0f};
    glm::vec3 m_Move{0.0f};
    glm::vec3 groundDirection{1.0f, 0.0f, 1.0f};
    bool m_swipeEnabled = true;
    float m_touchDelta = 0.0f;
    float m_touchFactor = 0.1f;
    DayNightTime m_currentLighting = DayNightTime::Day;
    engine::Ref<engine::GameObject> boss;
    float m_speedFactor = 1.0f;
    mutable engine::Seam<IBossProvider> m_bossSeam{"boss manager"};
    engine::Connection m_monsterChanged;
};
