#pragma once
// Widgets the player presses: Button, Toggle (with ToggleGroup) and Slider. A widget reacts only
// while it is interactable: its own flag and every canvas group above it. A widget that does not
// react still takes the hit, so nothing behind it is pressed either.
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/handle.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace engine {

class Selectable : public Behaviour, public PointerHandler {
public:
    bool interactable = true;
    // Active, enabled, interactable, and no canvas group above says otherwise.
    bool IsInteractable() const;
    bool HandlesPress() const override { return true; }
    bool isPressed() const { return m_pressed; }
    // Presses this widget took while interactable (held by a pointer or clicked by Button::Press
    // without one); a press animation follows it.
    int pressCount() const { return m_presses; }

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;

protected:
    void OnDisable() override { m_pressed = false; }
    void CountPress() { ++m_presses; }

private:
    bool m_pressed = false;
    int m_presses = 0;
};

class Button : public Selectable {
public:
    UIEvent onClick;
    void OnPointerClick(const PointerEventData&) override;
    // As a click would (tests and keyboard navigation); nothing when not interactable.
    void Press();
};

class Toggle;

class ToggleGroup : public Behaviour {
public:
    bool allowSwitchOff = false;

    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    // Toggles of the group on active objects, in creation order.
    std::vector<Toggle*> toggles() const;
    std::vector<Toggle*> ActiveToggles() const;   // those that are on
    void SetAllTogglesOff(bool sendCallback = true);

protected:
    // With switching off not allowed, exactly one toggle is on after the first frame.
    void Start() override;
};

class Toggle : public Selectable {
public:
    Ref<ToggleGroup> group;
    UIEventBool onValueChanged;

    bool isOn() const { return m_isOn; }
    // In a group that does not allow switching off, the last toggle on stays on; turning one on turns
    // the others off. onValueChanged runs for each real change.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    void OnPointerClick(const PointerEventData&) override;

private:
    friend class ToggleGroup;
    friend void RegisterUiTypes();
    void Set(bool on, bool sendCallback);
    bool m_isOn = true;
};

class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;      // drawn up to the value
    Ref<RectTransform> handleRect;
    UIEventFloat onValueChanged;

    float value() const { return m_value; }
    void SetValue(float value) { Set(value, true); }   // limited to min..max (rounded for whole numbers)
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

protected:
    // A value read from a file is brought into min..max before anyone reads it.
    void Awake() override { Set(m_value, false); }

private:
    friend void RegisterUiTypes();
    void Set(float value, bool sendCallback);
    void SetFromPointer(glm::vec2 pixel);
    float m_value = 0.0f;
};

// The press animation of the widget on the same object: while a pointer holds it, the object (and
// its children) shrinks to `pressedScale` of its resting scale within `seconds`, and grows back as
// fast on release. A press that came and went between two frames (a quick tap, Button::Press) still
// dips and returns. Runs on real time, so it also plays in windows that stop the game's clock. The
// object's scale is only written while the animation runs and is left at the resting scale after it.
class PressScale : public Behaviour {
public:
    float pressedScale = 0.9f;
    float seconds = 0.08f;

    // 0 at rest, 1 fully pressed.
    float amount() const { return m_amount; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    float m_amount = 0.0f;
    bool m_dipping = false;        // going down for a press that was already released
    int m_seenPresses = -1;
    glm::vec3 m_rest{1.0f};
};

// Pointer events of any interface object as bindable events (press-and-hold buttons). Presses and
// clicks follow the same rules as widgets (canvas groups, and the interactable flag of any widget on
// the same object); the release of a delivered press is always delivered.
class PointerEvents : public Behaviour, public PointerHandler {
public:
    UIEvent onPointerDown;
    UIEvent onPointerUp;
    UIEvent onPointerClick;
    bool HandlesPress() const override { return true; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;

private:
    bool Reacts() const;
    int m_held = 0;   // presses delivered and not yet released
};

} // namespace engine
