#pragma once
// Modal windows. Every open window holds the game clock stopped; the clock runs again when the last
// one closes, so windows can stack without the world moving underneath. The count of open windows is
// kept per world and shared by every window of every scene.
//
// Drawing: a window that opens is drawn over everything of its canvas drawn so far, so a window opened
// while another shows is always on top of it (and takes the clicks), whatever the authored order.
//
// A window may leave the clock running while it is open (the map's upgrade screen): it is counted
// like any other, but only the windows that hold the clock keep it stopped. So the clock runs exactly
// when no open window holds it, whatever order windows open and close in.
#include <cstdint>

#include "platform/scene/component.h"

class UIBaseWindow : public engine::Behaviour {
public:
    // Windows currently open (each Show() not yet matched by a Hide()), those that leave the clock
    // running included.
    static int TimeStoppedCount();

    bool IsActive() const;
    // Opens the window and brings it to the top of its canvas (see BringToFront).
    virtual void Show();
    virtual void Hide();
    void OnClick(); // the button click sound

    // Repairs the shared count when a scene's interface starts: the count and the clock start again
    // from "nothing open", and every window forgets its earlier opens, so a window open across the
    // repair cannot take the count below zero when it closes later.
    static void ResetTimeStoppedCounter();

protected:
    // False for a window that leaves the clock running while open. A constant of the window's class.
    virtual bool HoldsClock() const { return true; }

private:
    int m_openCount = 0;       // Show() calls of this window not yet matched by a Hide()
    uint64_t m_openEpoch = 0;  // the repair those opens were counted after
};

// Registers the window base (its Show/Hide/OnClick operations); windows of every folder build on it.
void RegisterWindowBaseType();

// Makes the object, and each object above it up to its root canvas, the last child of its parent:
// inside a canvas later siblings are drawn and hit on top, so the object then lies over everything
// else of that canvas. A parent with a layout group keeps its children's order (it places them by it).
void BringToFront(engine::GameObject* object);
