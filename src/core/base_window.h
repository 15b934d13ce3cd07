#pragma once
// Modal windows. Every open window holds the game clock stopped; the clock runs again when the last
// one closes, so windows can stack without the world moving underneath. The count of windows holding
// the clock is kept per world and shared by every window of every scene.
#include "platform/scene/component.h"

class UIBaseWindow : public engine::Behaviour {
public:
    // Windows currently holding the clock stopped.
    static int TimeStoppedCount();

    bool IsActive() const;
    virtual void Show();
    virtual void Hide();
    void OnClick(); // the button click sound

    // Repairs the shared count when a scene's interface starts.
    static void ResetTimeStoppedCounter();

private:
    int m_openCount = 0; // Show() calls of this window not yet matched by a Hide()
};

// Registers the window base (its Show/Hide/OnClick operations); windows of every folder build on it.
void RegisterWindowBaseType();
