#pragma once
// Small widgets of the HUD and the map: the information label, the new-monster message, the upgrade
// exclamation mark, the rads that fly to the HUD's counter and the pause window.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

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

// Rads on their way to the HUD's counter: a sprite per caught rad flies on a curve from where it was
// caught (its screen point) to the counter, which counts it and pulses when it lands. The sprites
// are a small pool made under `canvasRoot` on the first flight and reused; a run that draws nothing
// (headless) sends none and makes none, so its objects and results are those of a game without
// them. The HUD shows the saved rads less those still flying (inFlight()) and steps the flights.
class RadsFlight {
public:
    static constexpr int kPoolSize = 12;
    static constexpr float kFlightSeconds = 0.6f;
    static constexpr float kPulseSeconds = 0.25f;
    static constexpr float kPulseScale = 1.35f;
    static constexpr float kSpriteSize = 56.0f;
    static constexpr const char* kSprite = "ico_task_radiation";

    // Whether the world is drawn to a screen (not the null backend of a headless run): the HUD sets
    // it from WorldDraws() when it starts. A run that is not drawn sends no sprite.
    bool drawn = false;
    static bool WorldDraws();
    engine::Ref<engine::GameObject> canvasRoot; // the sprites' parent: the HUD's root canvas
    engine::Ref<engine::Text> counter;          // where the sprites land
    std::function<void()> onLanded;             // redraws the counter (the HUD's UpdateCoins)

    // Sends `amount` rads from the screen point of `worldPosition` to the counter. False when none
    // flies (not drawn, every sprite is busy, the point is behind the camera, no counter):
    // those rads are on the counter at once.
    bool Launch(const glm::vec3& worldPosition, int amount);
    // One frame of real seconds: flights land while a window holds the game clock.
    void Step(float dt);
    int inFlight() const { return m_inFlight; }   // rads not on the counter yet
    int flying() const;                           // sprites in the air
    int spritesMade() const { return static_cast<int>(m_pool.size()); }
    int landings() const { return m_landings; }

private:
    struct Flight {
        engine::Ref<engine::GameObject> sprite;
        glm::vec2 from{0.0f}, bend{0.0f}, to{0.0f}; // canvas units from its lower-left corner
        float t = 0.0f;
        int amount = 0;
        bool busy = false;
    };
    Flight* FreeFlight();
    void Land(Flight& flight);

    std::vector<Flight> m_pool;
    int m_inFlight = 0;
    int m_landings = 0;
    int m_launches = 0;    // bends alternate left and right, no random draw
    float m_pulse = -1.0f; // seconds into the counter's pulse, < 0 when none
};

// The pause window: stops game time while shown, like every window.
class UIIngamePause : public UIBaseWindow {};
