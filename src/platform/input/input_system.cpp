/*
 * Turns the backend's raw events into the key, button, touch and axis state that the queries read
 * until the next sample. SampleFrame first ages last frame's state, then polls and applies new
 * events in arrival order, and only then builds the touch list and moves the axes, since both
 * depend on what the events left behind. The static Input calls forward to the InputSystem of the
 * current world.
 */
#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/ui/screen.h"

namespace engine {
namespace {
constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::Count);
constexpr size_t kMouseButtons = 3;

// Lands exactly on the target once within one step, so the value can't swing around it. With
// maxStep 0.1 and target 1, 0.5 becomes 0.6 and 0.95 becomes 1.
float MoveTowards(float value, float target, float maxStep) {
    if (std::fabs(target - value) <= maxStep) return target;
    return value + (target > value ? maxStep : -maxStep);
}
size_t KeyIndex(KeyCode k) { return static_cast<size_t>(k); }
bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
} // namespace

// A press and a release inside one frame still show as "down" in that frame and "up" in the next.
void InputSystem::Buttons::BeginFrame() {
    std::fill(down.begin(), down.end(), false);
    std::fill(up.begin(), up.end(), false);
    for (size_t i = 0; i < held.size(); ++i) {
        // A release that Release held back shows up here. This runs before new events are applied,
        // so a fresh press in the same frame registers again, and that frame shows both up and
        // down.
        if (releasePending[i]) {
            releasePending[i] = false;
            held[i] = false;
            up[i] = true;
        }
    }
}
void InputSystem::Buttons::Press(size_t i) {
    if (i >= held.size()) return;
    // Pressing something already held raises no second down, but it cancels a waiting release:
    // down, up, down within one frame reads as one press that is still held.
    if (held[i]) {
        releasePending[i] = false;
        return;
    }
    held[i] = true;
    down[i] = true;
}
void InputSystem::Buttons::Release(size_t i) {
    if (i >= held.size() || !held[i]) return;
    if (down[i]) {
        releasePending[i] = true;
        return;
    }
    held[i] = false;
    up[i] = true;
}

InputSystem::InputSystem(std::unique_ptr<InputBackend> backend) : m_backend(std::move(backend)) {
    m_keys.Resize(kKeyCount);
    m_mouse.Resize(kMouseButtons);
    DefineAxis({.name = "Horizontal", .negativeKey = KeyCode::LeftArrow, .positiveKey = KeyCode::RightArrow,
                .altNegativeKey = KeyCode::A, .altPositiveKey = KeyCode::D});
    DefineAxis({.name = "Vertical", .negativeKey = KeyCode::DownArrow, .positiveKey = KeyCode::UpArrow,
                .altNegativeKey = KeyCode::S, .altPositiveKey = KeyCode::W});
}

void InputSystem::DefineAxis(VirtualAxis axis) {
    // Redefining an axis swaps only its settings; its current value and any held override carry
    // on.
    if (AxisState* existing = FindAxis(axis.name)) {
        existing->def = std::move(axis);
        return;
    }
    AxisState state;
    state.def = std::move(axis);
    m_axes.push_back(std::move(state));
}

InputSystem::AxisState* InputSystem::FindAxis(std::string_view name) {
    for (AxisState& a : m_axes)
        if (a.def.name == name) return &a;
    return nullptr;
}
const InputSystem::AxisState* InputSystem::FindAxis(std::string_view name) const {
    for (const AxisState& a : m_axes)
        if (a.def.name == name) return &a;
    return nullptr;
}

void InputSystem::FrameBegin(World& world) {
    SampleFrame(world.time().frameCount, static_cast<float>(world.time().unscaledDelta));
}

void InputSystem::SampleFrame(int64_t frame, float unscaledDelta) {
    // A repeat call in the same frame must do nothing: it would clear the down and up flags and
    // poll the backend again.
    if (frame == m_sampledFrame) return;
    m_sampledFrame = frame;

    m_keys.BeginFrame();
    m_mouse.BeginFrame();
    m_scroll = glm::vec2(0.0f);

    // Touches that ended last frame are gone; a lift that came in the frame a finger touched down ends it now.
    std::erase_if(m_fingers, [](const Finger& f) {
        return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled;
    });
    for (Finger& f : m_fingers) {
        f.previous = f.touch.position;
        f.beganThisFrame = false;
        // A cancel wins over a plain lift. A finger that goes down and up in frame 10 reads Began
        // in 10, Ended in 11, and is erased in 12.
        f.touch.phase = f.cancelPending ? TouchPhase::Canceled : f.upPending ? TouchPhase::Ended : TouchPhase::Stationary;
        f.upPending = f.cancelPending = false;
    }

    m_events.clear();
    if (m_backend) m_backend->Poll(m_events);
    for (const InputEvent& e : m_events) Apply(e);

    m_touches.clear();
    for (Finger& f : m_fingers) {
        Touch& t = f.touch;
        t.deltaTime = unscaledDelta;
        if (f.beganThisFrame) {
            t.phase = TouchPhase::Began;
            t.deltaPosition = glm::vec2(0.0f);
        } else {
            t.deltaPosition = t.position - f.previous;
            // Only a Stationary touch can become Moved; an Ended or Canceled one keeps its phase
            // and still reports its last delta.
            if (t.phase == TouchPhase::Stationary && t.deltaPosition != glm::vec2(0.0f)) t.phase = TouchPhase::Moved;
        }
        m_touches.push_back(t);
    }

    for (AxisState& a : m_axes) {
        auto heldKey = [&](KeyCode k) { return ValidKey(k) && m_keys.held[KeyIndex(k)]; };
        float raw = 0.0f;
        if (heldKey(a.def.positiveKey) || heldKey(a.def.altPositiveKey)) raw += 1.0f;
        if (heldKey(a.def.negativeKey) || heldKey(a.def.altNegativeKey)) raw -= 1.0f;
        // A value set by an Axis event replaces the keys and skips smoothing. Because value is
        // written too, an axis released at 0.6 with no keys down sinks from 0.6 towards 0 at its
        // gravity rate.
        if (a.held) {
            a.raw = a.value = a.heldValue;
            continue;
        }
        a.raw = raw;
        if (raw != 0.0f) {
            // With snap, a reversal drops the old value first: at 0.4 with raw -1, the step starts
            // from 0. The product is negative only when the signs differ.
            if (a.def.snap && a.value * raw < 0.0f) a.value = 0.0f;
            a.value = MoveTowards(a.value, raw, a.def.sensitivity * unscaledDelta);
        } else {
            a.value = MoveTowards(a.value, 0.0f, a.def.gravity * unscaledDelta);
        }
    }
}

void InputSystem::Apply(const InputEvent& e) {
    using T = InputEvent::Type;
    auto findFinger = [&](int id) -> Finger* {
        for (Finger& f : m_fingers)
            if (f.touch.fingerId == id) return &f;
        return nullptr;
    };
    switch (e.type) {
    case T::KeyDown:
        if (ValidKey(e.key)) m_keys.Press(KeyIndex(e.key));
        break;
    case T::KeyUp:
        if (ValidKey(e.key)) m_keys.Release(KeyIndex(e.key));
        break;
    case T::FingerDown:
        if (Finger* f = findFinger(e.id)) {
            f->touch.position = e.position; // a second "down" for a finger that is down is a move
            break;
        }
        {
            Finger f;
            f.touch.fingerId = e.id;
            f.touch.position = e.position;
            f.previous = e.position;
            f.beganThisFrame = true;
            m_fingers.push_back(f);
        }
        break;
    case T::FingerMove:
        if (Finger* f = findFinger(e.id)) f->touch.position = e.position;
        break;
    case T::FingerUp:
    case T::FingerCancel:
        if (Finger* f = findFinger(e.id)) {
            const bool cancel = e.type == T::FingerCancel;
            // SampleFrame sets Began on a new finger after all events are applied, which would
            // overwrite an end phase set here. The lift is therefore noted and becomes a phase in
            // the next frame.
            if (f->beganThisFrame) (cancel ? f->cancelPending : f->upPending) = true;
            else f->touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
        }
        break;
    case T::MouseMove: m_mousePosition = e.position; break;
    case T::MouseDown:
        m_mousePosition = e.position;
        if (e.id >= 0) m_mouse.Press(static_cast<size_t>(e.id));
        break;
    case T::MouseUp:
        m_mousePosition = e.position;
        if (e.id >= 0) m_mouse.Release(static_cast<size_t>(e.id));
        break;
    case T::MouseWheel: m_scroll += e.position; break;
    case T::Axis: {
        AxisState* a = FindAxis(e.axis);
        if (!a) {
            // An unknown name gets an axis on first use. DefineAxis returns nothing, hence the
            // second lookup, which now finds it.
            DefineAxis({.name = e.axis});
            a = FindAxis(e.axis);
        }
        a->held = true;
        // std::clamp would let NaN through, so non-finite values become 0 first; 3.0 becomes 1.0.
        a->heldValue = std::isfinite(e.value) ? std::clamp(e.value, -1.0f, 1.0f) : 0.0f;
        break;
    }
    case T::AxisRelease:
        if (AxisState* a = FindAxis(e.axis)) a->held = false;
        break;
    case T::Resize: Screen::SetResolution(e.width, e.height); break;
    }
}

const Touch& InputSystem::GetTouch(int index) const {
    // A bad index gets this shared default touch, so there is always something to refer to. A
    // reference into m_touches lasts only until the next sample rebuilds the list.
    static const Touch none{};
    if (index < 0 || index >= touchCount()) return none;
    return m_touches[static_cast<size_t>(index)];
}

bool InputSystem::GetKey(KeyCode key) const { return ValidKey(key) && m_keys.held[KeyIndex(key)]; }
bool InputSystem::GetKeyDown(KeyCode key) const { return ValidKey(key) && m_keys.down[KeyIndex(key)]; }
bool InputSystem::GetKeyUp(KeyCode key) const { return ValidKey(key) && m_keys.up[KeyIndex(key)]; }
bool InputSystem::anyKey() const { return std::find(m_keys.held.begin(), m_keys.held.end(), true) != m_keys.held.end(); }
bool InputSystem::anyKeyDown() const { return std::find(m_keys.down.begin(), m_keys.down.end(), true) != m_keys.down.end(); }

float InputSystem::GetAxis(std::string_view name) const {
    const AxisState* a = FindAxis(name);
    if (!a) return 0.0f;
    // The dead zone hides small values from this query only; the stored value keeps moving and
    // GetAxisRaw ignores the zone.
    return std::fabs(a->value) < a->def.dead ? 0.0f : a->value;
}
float InputSystem::GetAxisRaw(std::string_view name) const {
    const AxisState* a = FindAxis(name);
    return a ? a->raw : 0.0f;
}

bool InputSystem::GetMouseButton(int b) const { return b >= 0 && b < 3 && m_mouse.held[static_cast<size_t>(b)]; }
bool InputSystem::GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && m_mouse.down[static_cast<size_t>(b)]; }
bool InputSystem::GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && m_mouse.up[static_cast<size_t>(b)]; }

// --- The current world's input ---

InputSystem* Input::System() {
    // Looked up on each call, so calls follow whichever world is current. Without a world or an
    // InputSystem, callers get false, zero or a default Touch.
    World* w = World::Current();
    return w ? w->GetSystem<InputSystem>() : nullptr;
}
int Input::touchCount() { InputSystem* s = System(); return s ? s->touchCount() : 0; }
Touch Input::GetTouch(int index) { InputSystem* s = System(); return s ? s->GetTouch(index) : Touch{}; }
bool Input::GetKey(KeyCode key) { InputSystem* s = System(); return s && s->GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { InputSystem* s = System(); return s && s->GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { InputSystem* s = System(); return s && s->GetKeyUp(key); }
bool Input::anyKey() { InputSystem* s = System(); return s && s->anyKey(); }
bool Input::anyKeyDown() { InputSystem* s = System(); return s && s->anyKeyDown(); }
float Input::GetAxis(std::string_view name) { InputSystem* s = System(); return s ? s->GetAxis(name) : 0.0f; }
float Input::GetAxisRaw(std::string_view name) { InputSystem* s = System(); return s ? s->GetAxisRaw(name) : 0.0f; }
glm::vec2 Input::mousePosition() { InputSystem* s = System(); return s ? s->mousePosition() : glm::vec2(0.0f); }
bool Input::GetMouseButton(int b) { InputSystem* s = System(); return s && s->GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { InputSystem* s = System(); return s && s->GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { InputSystem* s = System(); return s && s->GetMouseButtonUp(b); }

} // namespace engine
