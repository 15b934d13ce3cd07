#pragma once
// The window that closes a level, won or lost, and the no-video notice.
#include <string>

#include "core/base_window.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"

class UIIngameEnd : public UIBaseWindow {
public:
    engine::Ref<engine::GameObject> frameWin;  // optional
    engine::Ref<engine::GameObject> frameLose; // optional
    engine::Ref<engine::GameObject> nextButton; // optional: the way on to the next level, offered on a win only

    using UIBaseWindow::Show;
    virtual void Show(const std::string& source);

    void OnLevelFinish(bool hasWon);
    void LevelRestart();
    void LevelEnd();
    void OnContinue();

    bool isWin = false;
    bool skipInterstitialOnce = false;
    // The source the window was last shown with ("Timer", "DoDamage Boss", "DoDamage Player").
    const std::string& source() const { return m_source; }

    // Raised (per world) each time a level-end window opens, after the result is settled; the headless
    // runner ends its run there.
    static engine::Event<const UIIngameEnd&>& onShown();

protected:
    // Steps shared with the win window: log, settle the result, frames, sound, clear the skip flag.
    void SettleResult(const std::string& source);

private:
    std::string m_source;
};

// Tells the player that no rewarded video is available; its button closes it.
class UINoVideo : public UIBaseWindow {};
