#pragma once
// The level's clock: minutes and seconds left, the hurry warning in the last seconds, the enemy
// assault at time-out and the level end once every counted enemy is down. It runs on game time,
// so open windows do not eat the player's time.
#include <limits>

#include "core/core_seams.h"
#include "platform/anim/animator.h"
#include "platform/render/color.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/time/sequence.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

class UIIngameEnd;
class UILevelTaskText;

class UITimerController : public engine::Behaviour, public ILevelClock {
public:
    static constexpr float kHurrySeconds = 21.0f;

    engine::Ref<UIIngameEnd> uiIngameEnd;
    float timerTime = 300.0f; // seconds left; 0 or less: the time is up
    engine::Color hurryColor{1.0f, 0.25f, 0.2f, 1.0f};
    engine::Ref<UILevelTaskText> uiLevelTask;
    engine::Ref<engine::GameObject> enemyIcon; // optional: shown beside the enemy count after time-out

    // The timer of the running level, or nullptr.
    static UITimerController* instance();

    float LevelTimeLeft() const override { return timerTime; }

    void DoUpdateTimer();
    void UpdateTimerText(float time);

    float levelTime() const { return m_levelTime; }
    bool endTimeShown() const { return m_endTimeShown; }

protected:
    void Start() override;

private:
    engine::Sequence TickLoop();

    float m_levelTime = 300.0f;
    float m_startTime = 0.0f;
    engine::Ref<engine::Text> m_timerText;
    engine::Ref<engine::Animator> m_timerAnim;
    bool m_endTimeShown = false;
    bool m_simplifiedNoTimer = false;
    engine::Ref<engine::CanvasGroup> m_canvasGroup;
};

void RegisterLevelTimerTypes();
