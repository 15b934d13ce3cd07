#pragma once
// Modal windows. Every open window holds the game clock stopped; the clock runs again when the last
// one closes, so windows can stack without the world moving underneath.
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"

class UIBaseWindow : public engine::Behaviour {
public:
    // Windows currently holding the clock stopped, shared by every window of every scene.
    static int timeStoppedCount;

    bool IsActive() const;
    virtual void Show();
    virtual void Hide();
    void OnClick(); // the button click sound

    // Repairs the shared counter when a scene's interface starts.
    static void ResetTimeStoppedCounter();

private:
    int m_openCount = 0; // Show() calls of this window not yet matched by a Hide()
};

// Registers the window base (its Show/Hide/OnClick operations); windows of every subsystem build on it.
void RegisterWindowBaseType();

// The window that closes a level, won or lost.
class UIIngameEnd : public UIBaseWindow {
public:
    engine::Ref<engine::GameObject> frameWin;  // optional
    engine::Ref<engine::GameObject> frameLose; // optional

    using UIBaseWindow::Show;
    virtual void Show(const std::string& source);

    void OnLevelFinish(bool hasWon);
    void LevelRestart();
    void LevelEnd();
    void OnContinue();

    bool isWin = false;
    bool skipInterstitialOnce = false;

    // Raised each time a level-end window opens, after the result is settled (the headless runner
    // ends its run there).
    static inline engine::Event<const UIIngameEnd&> onShown;

protected:
    // Steps shared with the win window: log, settle the result, frames, sound, clear the skip flag.
    void SettleResult(const std::string& source);
};

// Tells the player that no rewarded video is available; its button closes it.
class UINoVideo : public UIBaseWindow {};
