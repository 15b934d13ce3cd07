/*
 * Turns pointer events and direct calls into widget state changes and the events bound to them.
 * Pointer-down records and counts a press, which PressScale polls each frame to animate the
 * object's scale. Toggles and their group call each other to keep the group's rule, and slider
 * input passes through one setter that limits the value and drops repeats. Interactability is
 * checked again at each step, because it can change between press, drag and click.
 */
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && EvaluateCanvasGroups(gameObject()).interactable;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    m_pressed = IsInteractable();
    if (m_pressed) CountPress();
}
void Selectable::OnPointerUp(const PointerEventData&) { m_pressed = false; }

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Invoke();   // the press was counted when the pointer went down
}

void Button::Press() {
    if (!IsInteractable()) return;
    // No pointer-down came before this call, so the press is counted here for PressScale to see.
    CountPress();
    onClick.Invoke();
}

// --- Press animation ---

void PressScale::Update() {
    const Selectable* widget = gameObject()->GetComponent<Selectable>();
    if (!widget) return;
    const int presses = widget->pressCount();
    // The first update takes the current count as its baseline, so earlier presses do not play.
    if (m_seenPresses < 0) m_seenPresses = presses;
    const bool newPress = presses != m_seenPresses;
    m_seenPresses = presses;
    const bool held = widget->isPressed();
    if (m_amount == 0.0f && !held && !newPress) return;   // at rest: the scale is the object's own
    // Captured only when leaving rest; taken in mid-animation, the shrunken scale would become the
    // new resting scale.
    if (m_amount == 0.0f) m_rest = transform().localScale();
    // The press is already over, so this flag keeps the scale going down until it is fully
    // pressed.
    if (newPress && !held) m_dipping = true;
    // At 0.08 seconds and a 0.016 second frame the step is 0.2, so five frames reach the full
    // press. The lower limit avoids dividing by zero.
    const float step = Time::unscaledDeltaTime() / std::max(seconds, 1e-3f);
    const bool down = held || m_dipping;
    m_amount = std::clamp(m_amount + (down ? step : -step), 0.0f, 1.0f);
    if (m_amount >= 1.0f) m_dipping = false;
    const float s = 1.0f + (std::clamp(pressedScale, 0.1f, 2.0f) - 1.0f) * m_amount;
    transform().SetLocalScale(m_amount == 0.0f ? m_rest : glm::vec3(m_rest.x * s, m_rest.y * s, m_rest.z));
}

void PressScale::OnDisable() {
    // Update no longer runs once disabled, so an unfinished animation would leave the object at a
    // partial scale.
    if (m_amount > 0.0f) transform().SetLocalScale(m_rest);
    m_amount = 0.0f;
    m_dipping = false;
}

// --- Toggles ---

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    World* w = World::Current();
    if (!w) return out;
    // The group keeps no list of its own: membership is each toggle's group reference, looked up
    // across the world on every call.
    for (Toggle* t : w->FindObjectsOfType<Toggle>())
        if (t->group.get() == this && t->isActiveAndEnabled()) out.push_back(t);
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    // Handles are collected first and resolved again in the loop, because a callback may destroy
    // or switch a toggle before its turn.
    std::vector<Ref<Toggle>> others;
    for (Toggle* t : toggles())
        if (t != toggle) others.emplace_back(t);
    for (const Ref<Toggle>& ref : others)
        if (Toggle* t = ref.get(); t && t->isOn()) {
            // Switched off directly: the group's rule only guards the last toggle on, and `toggle` is on.
            t->m_isOn = false;
            if (sendCallback) t->onValueChanged.Invoke(false);
        }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool allowed = allowSwitchOff;
    // Without this, Toggle::Set would turn the last toggle straight back on.
    allowSwitchOff = true;
    for (Toggle* t : toggles()) t->Set(false, sendCallback);
    allowSwitchOff = allowed;
}

void ToggleGroup::Start() {
    if (allowSwitchOff) return;
    std::vector<Toggle*> all = toggles();
    if (all.empty()) return;
    std::vector<Toggle*> on = ActiveToggles();
    Toggle* keep = on.empty() ? all.front() : on.front();
    // Set switches the others off as well. A toggle that is already on has no change to report, so
    // only the others need handling.
    if (!keep->m_isOn) keep->Set(true, true);
    else NotifyToggleOn(keep, true);
}

void Toggle::Set(bool on, bool sendCallback) {
    const bool before = m_isOn;
    m_isOn = on;
    ToggleGroup* g = group.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // m_isOn is already written, so AnyTogglesOn sees the requested state. Switching off the
        // last toggle finds none on and restores true, which matches `before` and sends no event.
        if (m_isOn || (!g->allowSwitchOff && !g->AnyTogglesOn())) {
            m_isOn = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    if (sendCallback && m_isOn != before) onValueChanged.Invoke(m_isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!m_isOn);
}

// --- Slider ---

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. Reversed limits work: value 4 between 10 and 0 gives 0.6.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((m_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    if (!std::isfinite(t)) return;
    SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::Set(float value, bool sendCallback) {
    if (!std::isfinite(value)) return;
    // std::clamp needs its limits in order, and minValue may be above maxValue.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float v = std::clamp(value, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == m_value) return;
    m_value = v;
    if (sendCallback) onValueChanged.Invoke(v);
}

void Slider::SetFromPointer(glm::vec2 pixel) {
    if (!IsInteractable()) return;
    const Rect r = ComputeUiLayout(gameObject()) ? ComputeUiLayout(gameObject())->screenRect() : Rect{};
    // Also stops an object under no canvas, whose rectangle is empty. With the left edge at 200
    // and a width of 400, a pointer at 300 gives 0.25.
    if (r.width <= 0.0f) return;
    SetNormalizedValue((pixel.x - r.x) / r.width);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    SetFromPointer(e.position);
}
void Slider::OnDrag(const PointerEventData& e) { SetFromPointer(e.position); }

// --- Pointer events ---

bool PointerEvents::Reacts() const {
    if (!isActiveAndEnabled() || !EvaluateCanvasGroups(gameObject()).interactable) return false;
    std::vector<Selectable*> selectables;
    gameObject()->GetComponents(selectables);
    // Reads only the widgets' own flags; an object without widgets passes, as all_of is true for
    // an empty list.
    return std::all_of(selectables.begin(), selectables.end(), [](const Selectable* s) { return s->interactable; });
}

void PointerEvents::OnPointerDown(const PointerEventData&) {
    if (!Reacts()) return;
    // A count rather than a flag, so presses from several pointers can overlap.
    ++m_held;
    onPointerDown.Invoke();
}
// Every delivered press gets its release, even if the object stopped reacting (or was hidden) while
// held, so a held flag set on press is always cleared.
void PointerEvents::OnPointerUp(const PointerEventData&) {
    // Drops the release of a press that was refused.
    if (m_held == 0) return;
    --m_held;
    onPointerUp.Invoke();
}
void PointerEvents::OnPointerClick(const PointerEventData&) {
    if (Reacts()) onPointerClick.Invoke();
}

} // namespace engine
