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

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;

protected:
    void OnDisable() override { m_pressed = false; }

private:
    bool m_pressed = false;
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
