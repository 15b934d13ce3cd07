/*
 * Steps a layered animation state machine: it advances state times, fires timed events, takes
 * transitions, calls state hooks and writes curve values to scene objects. Setters and Play only
 * change stored values or record a request; Advance acts on them, layer by layer, and samples the
 * curves last. Loading a controller is lazy: entry points call EnsureBound, which rebuilds layers,
 * parameters, hooks and property targets when the controller name changes. Hooks, events and curve
 * writes run outside code that may switch the object off or ask for a rebind, so Live() is tested
 * after them and rebinds wait for the step to end.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/anim/animator_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"

namespace engine {
namespace {

constexpr int kMaxLoopsPerStep = 100; // a stalled frame must not fire thousands of looping events

std::string_view TypeWord(AnimatorParameterType type) {
    switch (type) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Exit time of a looping state below 1 recurs every loop: eligible from k + exitTime to the loop's
// end, or when a step jumped over that point. Otherwise eligible once the time reaches it.
bool ExitTimeReached(float previous, float current, float exitTime, bool loop) {
    // A step can jump over the eligible stretch of a loop. With exitTime 0.75 and a step from 1.7
    // to 2.1, the fraction 0.1 is too small, but floor(1.35) = 1 exceeds floor(0.95) = 0, so the
    // point at 1.75 was crossed.
    if (loop && exitTime < 1.0f) {
        if (current - std::floor(current) >= exitTime) return true;
        return std::floor(current - exitTime) > std::floor(previous - exitTime);
    }
    return current >= exitTime;
}

// The value of an animated property as it stands; false when the object lacks what it needs.
bool ReadProperty(const GameObject& o, AnimatedProperty property, glm::vec4& out) {
    // Each property is packed into a vec4: colour uses all four parts, alpha and active are read
    // back from x, scale and position from x and y. WriteProperty unpacks the same layout, so the
    // two switches must change together.
    switch (property) {
    case AnimatedProperty::Color: {
        const Graphic* g = o.GetComponent<Graphic>();
        if (!g) return false;
        out = g->color;
        return true;
    }
    case AnimatedProperty::Alpha: {
        // A canvas group takes precedence over a graphic's own alpha. WriteProperty picks in the
        // same order, so the default read here goes back to the place it came from.
        if (const CanvasGroup* group = o.GetComponent<CanvasGroup>()) out.x = group->alpha;
        else if (const Graphic* g = o.GetComponent<Graphic>()) out.x = g->color.a;
        else return false;
        return true;
    }
    case AnimatedProperty::Scale: out = glm::vec4(o.transform().localScale(), 0.0f); return true;
    case AnimatedProperty::AnchoredPosition: out = glm::vec4(o.transform().localPosition(), 0.0f); return true;
    case AnimatedProperty::Active: out = glm::vec4(o.activeSelf() ? 1.0f : 0.0f); return true;
    }
    return false;
}

void WriteProperty(GameObject& o, AnimatedProperty property, const glm::vec4& v) {
    switch (property) {
    case AnimatedProperty::Color:
        if (Graphic* g = o.GetComponent<Graphic>()) g->color = v;
        break;
    case AnimatedProperty::Alpha:
        if (CanvasGroup* group = o.GetComponent<CanvasGroup>()) group->alpha = std::clamp(v.x, 0.0f, 1.0f);
        else if (Graphic* g = o.GetComponent<Graphic>()) g->color.a = std::clamp(v.x, 0.0f, 1.0f);
        break;
    case AnimatedProperty::Scale: {
        const glm::vec3 old = o.transform().localScale();
        // Curves drive x and y only; z keeps what the object has. The comparison avoids calling
        // the setter when a curve holds still.
        if (old.x != v.x || old.y != v.y) o.transform().SetLocalScale({v.x, v.y, old.z});
        break;
    }
    case AnimatedProperty::AnchoredPosition: {
        const glm::vec3 old = o.transform().localPosition();
        if (old.x != v.x || old.y != v.y) o.transform().SetLocalPosition({v.x, v.y, old.z});
        break;
    }
    case AnimatedProperty::Active: {
        // A curve value is continuous, so 0.5 is the switching point: 0.49 is off and 0.5 is on.
        // SetActive may hit the animator's own object, which is why SampleCurves tests Live()
        // after a write.
        const bool on = v.x >= 0.5f;
        if (o.activeSelf() != on) o.SetActive(on);
        break;
    }
    }
}

} // namespace

// Moves current towards target like a critically damped spring and carries the speed over in
// velocity, so the caller must keep that variable between calls. From 0 to 1 at rest, with
// smoothTime 1 and deltaTime 0.5: omega 2, x 1, decay about 0.368, temp -1, giving a result of
// about 0.26 and a velocity of about 0.74.
float SmoothDampValue(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // Keeps omega finite when the smoothing time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x); // ~exp(-x)
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    if ((target - current > 0.0f) == (result > target)) { // crossed the target: stop on it
        result = target;
        velocity = 0.0f;
    }
    return result;
}

Animator::Animator() = default;
Animator::~Animator() = default;

// --- Binding ---

void Animator::EnsureBound() const {
    // Const getters also bind on first use, so that a query made before the first Advance sees the
    // controller's defaults.
    auto* self = const_cast<Animator*>(this);
    if (m_stepping) return; // a rebind during a step waits for its end
    // Assigning another name to controller is enough to switch: the next call that gets here
    // outside a step rebinds, which resets parameters and states.
    if (!m_bound || m_boundName != controller) self->Bind();
}

// Resets everything to the controller's start: parameter values, layer states, pending Play
// requests and hook instances. The old hooks are dropped without an exit call. It must not run
// inside a step, because the stepping methods hold references into m_layers and m_hooks.
void Animator::Bind() {
    m_controller = AnimatorControllers::Load(controller);
    // Set before BindProperties, which compares this name with the one its stored defaults belong
    // to.
    m_boundName = controller;
    m_bound = true;
    const AnimatorController& c = *m_controller;
    m_values.assign(c.parameters.size(), {});
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        // All three fields are filled whatever the parameter's type; the typed accessors and
        // conditions then pick the field they need.
        m_values[i].f = c.parameters[i].defaultFloat;
        m_values[i].i = c.parameters[i].defaultInt;
        m_values[i].b = c.parameters[i].defaultBool;
    }
    m_layers.assign(c.layers.size(), {});
    BindProperties();
    m_hooks.clear();
    m_hooks.resize(c.layers.size());
    for (size_t l = 0; l < c.layers.size(); ++l) {
        const AnimatorLayerDef& layer = c.layers[l];
        LayerState& ls = m_layers[l];
        ls.weight = layer.weight;
        ls.current = layer.defaultState;
        // The enter hooks are left to the first StepLayer, so binding from a plain getter does not
        // run hook code. A layer without a default state has current below zero and enters
        // nothing.
        ls.enterPending = ls.current >= 0;
        m_hooks[l].resize(layer.states.size());
        for (size_t s = 0; s < layer.states.size(); ++s)
            for (const std::string& hookName : layer.states[s].hooks) {
                if (auto hook = StateHooks::Create(hookName)) m_hooks[l][s].push_back(std::move(hook));
                else
                    WarnOnce("hook:" + hookName, fmt::format("Animator controller '{}': unknown state hook '{}' on state '{}'",
                                                             c.name, hookName, layer.states[s].fullPath));
            }
    }
}

// Targets are looked up again at every bind; defaults are taken once per controller, at the first
// bind (as the objects were authored or left by the code before it), so a re-bind after a state moved things does not take the moved values as the defaults.
void Animator::BindProperties() {
    const AnimatorController& c = *m_controller;
    const bool sameController = m_propertiesFor == m_boundName && m_properties.size() == c.bindings.size();
    // Puts the objects back to their defaults while the old targets are still known; the loop
    // below clears them.
    if (sameController) WriteDefaults();
    else m_properties.assign(c.bindings.size(), {});
    for (BoundProperty& p : m_properties) {
        p.resolved = false;
        p.target = {};
    }
    m_propertiesFor = m_boundName;
    // -1 means nothing has been sampled on the layer yet, so the first SampleCurves has no old
    // state whose curves need undoing.
    m_sampledState.assign(c.layers.size(), -1);
    for (size_t b = 0; b < m_properties.size(); ++b) PropertyTarget(static_cast<int>(b)); // takes the defaults
}

// Finds the object a binding animates, once per bind, and returns null when it is missing or lacks
// the needed component. The first successful lookup also records the property's value as its
// default.
GameObject* Animator::PropertyTarget(int binding) {
    BoundProperty& p = m_properties[static_cast<size_t>(binding)];
    if (!p.resolved) {
        // Set before the lookup so that a failed one is remembered as well; later samples then get
        // null without searching the hierarchy again.
        p.resolved = true;
        const AnimatedBindingDef& def = m_controller->bindings[static_cast<size_t>(binding)];
        GameObject* target = gameObject();
        // An empty path means the animator's own object; otherwise the path is searched from its
        // transform.
        if (!def.path.empty()) {
            Transform* t = gameObject()->transform().Find(def.path);
            target = t ? t->gameObject() : nullptr;
        }
        glm::vec4 value(0.0f);
        if (!target || !ReadProperty(*target, def.property, value)) {
            WarnOnce("curve:" + def.path, fmt::format("Animator on '{}': controller '{}' animates '{}', which {}", gameObject()->name(),
                                                      m_controller->name, def.path.empty() ? gameObject()->name() : def.path,
                                                      target ? "has no graphic or canvas group" : "is not below it"));
            return nullptr;
        }
        p.target = Ref<GameObject>(target);
        // BindProperties clears resolved but leaves hasDefault alone for the same controller, so a
        // second bind keeps the first recorded value even if the object has moved since.
        if (!p.hasDefault) {
            p.hasDefault = true;
            p.defaultValue = value;
        }
    }
    return p.target.get();
}

void Animator::WriteDefault(int binding) {
    BoundProperty& p = m_properties[static_cast<size_t>(binding)];
    // A binding that was never resolved successfully has no value to restore.
    if (!p.hasDefault) return;
    if (GameObject* target = p.target.get())
        WriteProperty(*target, m_controller->bindings[static_cast<size_t>(binding)].property, p.defaultValue);
}

void Animator::WriteDefaults() {
    for (size_t b = 0; b < m_properties.size(); ++b) WriteDefault(static_cast<int>(b));
}

// Writes the curves of each layer's current state. During a blend the next state's curves are not
// mixed in; they take over once CompleteTransition makes that state current. Layers run in order,
// so where two animate the same property the later one's value stays.
void Animator::SampleCurves() {
    if (m_controller->bindings.empty()) return;
    for (size_t l = 0; l < m_layers.size() && Live(); ++l) {
        const LayerState& ls = m_layers[l];
        const AnimatorLayerDef& layer = m_controller->layers[l];
        const int state = ls.current;
        int& sampled = m_sampledState[l];
        if (sampled != state && sampled >= 0) { // the defaults of what the old state animated and the new one does not
            for (const AnimationCurveDef& old : layer.states[static_cast<size_t>(sampled)].curves) {
                const bool kept = state >= 0 && std::any_of(layer.states[static_cast<size_t>(state)].curves.begin(),
                                                            layer.states[static_cast<size_t>(state)].curves.end(),
                                                            [&](const AnimationCurveDef& c) { return c.binding == old.binding; });
                if (!kept) WriteDefault(old.binding);
            }
        }
        // Recorded even for a state without curves, or for no state, so that the old state's
        // defaults are written back once and not at every step.
        sampled = state;
        if (state < 0) continue;
        const AnimatorStateDef& def = layer.states[static_cast<size_t>(state)];
        if (def.curves.empty()) continue;
        // Curves are sampled over 0 to 1. At time 2.25 a looping state samples 0.25, while a
        // non-looping one holds its last value at 1.
        const float t = def.loop ? ls.currentTime - std::floor(ls.currentTime) : std::min(ls.currentTime, 1.0f);
        for (const AnimationCurveDef& curve : def.curves) {
            GameObject* target = PropertyTarget(curve.binding);
            if (!target) continue;
            WriteProperty(*target, m_controller->bindings[static_cast<size_t>(curve.binding)].property, curve.Sample(t));
            if (!Live()) return; // a curve switched the animator's own object off
        }
    }
}

void Animator::Rebind() {
    if (m_stepping) {
        // Hooks and event receivers may call this in the middle of a step; Advance performs the
        // bind once its references are no longer in use.
        m_rebindPending = true;
        return;
    }
    Bind();
}

void Animator::OnEnable() {
    // Coming back from a disable restarts the controller from its defaults unless
    // keepAnimatorStateOnDisable is set. An animator that was never bound needs no reset, as its
    // first use binds it.
    if (m_wasDisabled && !keepAnimatorStateOnDisable && m_bound) Rebind();
    m_wasDisabled = false;
    if (AnimatorSystem* system = gameObject()->world().GetSystem<AnimatorSystem>()) system->Add(this);
}

void Animator::OnDisable() {
    m_wasDisabled = true;
    if (AnimatorSystem* system = gameObject()->world().GetSystem<AnimatorSystem>()) system->Remove(this);
}

const AnimatorController& Animator::runtimeController() const {
    EnsureBound();
    // Callers get a reference, so an empty controller stands in when none is loaded.
    return m_controller ? *m_controller : *AnimatorControllers::Empty();
}

void Animator::WarnOnce(const std::string& key, std::string_view line) const {
    // The insert succeeds only for a new key, so each key logs once for this animator. The
    // prefixes (param, type, play and so on) keep equal names of different kinds apart.
    if (m_warned.insert(key).second) Log::Warning(line);
}

// --- Parameters ---

int Animator::Find(std::string_view name, AnimatorParameterType type) const {
    EnsureBound();
    const int index = m_controller ? m_controller->FindParameter(name) : -1;
    const std::string objectName = gameObject() ? gameObject()->name() : std::string();
    if (index < 0) {
        WarnOnce("param:" + std::string(name), fmt::format("Animator on '{}': parameter '{}' does not exist", objectName, name));
        return -1;
    }
    const AnimatorParameterType actual = m_controller->parameters[static_cast<size_t>(index)].type;
    // Bools and triggers share the b field, so SetBool and GetBool may address a trigger. The
    // reverse is refused: SetTrigger on a bool gives the type warning.
    const bool boolOnTrigger = type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger;
    if (actual != type && !boolOnTrigger) {
        WarnOnce("type:" + std::string(name),
                 fmt::format("Animator on '{}': parameter '{}' is {}, not {}", objectName, name, TypeWord(actual), TypeWord(type)));
        return -1;
    }
    return index;
}

bool Animator::HasParameter(std::string_view name) const {
    EnsureBound();
    return m_controller && m_controller->FindParameter(name) >= 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int i = Find(name, AnimatorParameterType::Float);
    if (i < 0) return;
    m_values[static_cast<size_t>(i)].f = value;
    // Drops the speed left by earlier damped calls, so that the next damped one starts from rest
    // at this value.
    m_values[static_cast<size_t>(i)].velocity = 0.0f;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    const int i = Find(name, AnimatorParameterType::Float);
    if (i < 0) return;
    ParameterValue& v = m_values[static_cast<size_t>(i)];
    // Written as a negated comparison so that NaN also counts as no damping and the value is set
    // at once.
    if (!(dampTime > 0.0f)) {
        v.f = value;
        v.velocity = 0.0f;
        return;
    }
    // No time has passed, so both the value and its velocity stay as they are.
    if (!(deltaTime > 0.0f)) return;
    v.f = SmoothDampValue(v.f, value, v.velocity, dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view name) const {
    const int i = Find(name, AnimatorParameterType::Float);
    return i < 0 ? 0.0f : m_values[static_cast<size_t>(i)].f;
}

void Animator::SetInteger(std::string_view name, int value) {
    const int i = Find(name, AnimatorParameterType::Int);
    if (i >= 0) m_values[static_cast<size_t>(i)].i = value;
}

int Animator::GetInteger(std::string_view name) const {
    const int i = Find(name, AnimatorParameterType::Int);
    return i < 0 ? 0 : m_values[static_cast<size_t>(i)].i;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = Find(name, AnimatorParameterType::Bool);
    if (i >= 0) m_values[static_cast<size_t>(i)].b = value;
}

bool Animator::GetBool(std::string_view name) const {
    const int i = Find(name, AnimatorParameterType::Bool);
    return i >= 0 && m_values[static_cast<size_t>(i)].b;
}

void Animator::SetTrigger(std::string_view name) {
    const int i = Find(name, AnimatorParameterType::Trigger);
    if (i >= 0) m_values[static_cast<size_t>(i)].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    const int i = Find(name, AnimatorParameterType::Trigger);
    if (i >= 0) m_values[static_cast<size_t>(i)].b = false;
}

// --- States ---

int Animator::layerCount() const {
    EnsureBound();
    return static_cast<int>(m_layers.size());
}

float Animator::GetLayerWeight(int layer) const {
    EnsureBound();
    return layer >= 0 && layer < layerCount() ? m_layers[static_cast<size_t>(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureBound();
    // A non-finite weight is ignored, as a clamp would let NaN through.
    if (layer >= 0 && layer < layerCount() && std::isfinite(weight))
        m_layers[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    EnsureBound();
    for (size_t l = 0; l < m_controller->layers.size(); ++l)
        if (m_controller->layers[l].name == layerName) return static_cast<int>(l);
    return -1;
}

// Only records the request; StepLayer applies it when the layer is next stepped. Until then the
// state queries report the old state, a second Play on the same layer replaces the first, and a
// rebind drops it.
void Animator::Play(std::string_view stateNameOrPath, int layer, float normalizedTime) {
    EnsureBound();
    const AnimatorController& c = *m_controller;
    int state = -1;
    if (layer < 0) {
        // With a negative layer, the first layer that has the state is used. An explicit layer
        // past the end leaves state at -1 and ends in the warning below.
        for (size_t l = 0; l < c.layers.size() && state < 0; ++l)
            if ((state = c.layers[l].FindState(stateNameOrPath)) >= 0) layer = static_cast<int>(l);
    } else if (layer < static_cast<int>(c.layers.size())) {
        state = c.layers[static_cast<size_t>(layer)].FindState(stateNameOrPath);
    }
    if (state < 0) {
        WarnOnce("play:" + std::string(stateNameOrPath),
                 fmt::format("Animator on '{}': state '{}' not found in controller '{}'", gameObject()->name(), stateNameOrPath,
                             c.name));
        return;
    }
    LayerState& ls = m_layers[static_cast<size_t>(layer)];
    ls.hasPendingPlay = true;
    ls.playState = state;
    ls.playTime = normalizedTime;
}

AnimatorStateInfo Animator::MakeInfo(int layer, int state, float normalizedTime) const {
    AnimatorStateInfo info;
    // Returns an info with valid false, which matches no name; this is how a layer without a
    // current or next state is reported.
    if (state < 0) return info;
    const AnimatorStateDef& s = m_controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.nameHash;
    info.normalizedTime = normalizedTime;
    info.length = s.length;
    info.speed = s.speed;
    // Read from the parameter at this moment, so the same state can report another multiplier on a
    // later call.
    info.speedMultiplier = s.speedParameter >= 0 ? m_values[static_cast<size_t>(s.speedParameter)].f : 1.0f;
    info.loop = s.loop;
    info.valid = true;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    EnsureBound();
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerState& ls = m_layers[static_cast<size_t>(layer)];
    return MakeInfo(layer, ls.current, ls.currentTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    EnsureBound();
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerState& ls = m_layers[static_cast<size_t>(layer)];
    return MakeInfo(layer, ls.next, ls.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    EnsureBound();
    return layer >= 0 && layer < layerCount() && m_layers[static_cast<size_t>(layer)].next >= 0;
}

// --- Stepping ---

float Animator::StateStep(const AnimatorStateDef& state, float step) const {
    float multiplier = state.speedParameter >= 0 ? m_values[static_cast<size_t>(state.speedParameter)].f : 1.0f;
    const float rate = state.speed * multiplier;
    // A zero, negative or NaN rate freezes the state. Its time must not fall, because FireEvents
    // and ExitTimeReached both compare an earlier time with a later one.
    if (!(rate > 0.0f)) return 0.0f; // events and exit times only move forward
    // A runaway speed or a tiny clip length moves at most this many clip lengths per step.
    return std::min(step * rate / state.length, static_cast<float>(kMaxLoopsPerStep + 1));
}

// Runs one step. A zero or invalid deltaTime still processes pending plays, enter hooks and
// transitions; only the clocks stand still.
void Animator::Advance(float deltaTime) {
    EnsureBound();
    if (!std::isfinite(deltaTime) || deltaTime < 0.0f) deltaTime = 0.0f;
    const float step = deltaTime * std::max(0.0f, std::isfinite(speed) ? speed : 0.0f);
    // From here until the flag is cleared, EnsureBound and Rebind leave the layers alone, which
    // keeps the references held by StepLayer and its helpers valid.
    m_stepping = true;
    for (int l = 0; l < static_cast<int>(m_layers.size()) && Live(); ++l) StepLayer(l, step);
    if (Live()) SampleCurves();
    m_stepping = false;
    // A rebind asked for during the step is done here, after the flag is cleared and nothing
    // refers to the old layers.
    if (m_rebindPending) {
        m_rebindPending = false;
        Bind();
    }
}

// The order within a layer matters: a pending Play, the first enter, the clocks, events, then
// finishing a blend or looking for a transition, and the update hooks last. Events thus belong to
// the states as they were before this step's transition, while the update hooks see the result of
// it.
void Animator::StepLayer(int layer, float step) {
    LayerState& ls = m_layers[static_cast<size_t>(layer)];
    const AnimatorLayerDef& def = m_controller->layers[static_cast<size_t>(layer)];
    if (ls.hasPendingPlay) {
        ApplyPlay(layer);
        if (!Live()) return;
    }
    if (ls.current < 0) return;
    if (ls.enterPending) {
        ls.enterPending = false;
        CallHooks(HookCall::Enter, layer, ls.current, ls.currentTime);
        if (!Live()) return;
    }

    // The time before the step is needed twice: as the start of the event interval and to detect
    // an exit time that was jumped over.
    const float previous = ls.currentTime;
    ls.currentTime += StateStep(def.states[static_cast<size_t>(ls.current)], step);
    const float previousNext = ls.nextTime;
    float w = 0.0f;
    if (ls.next >= 0) {
        ls.nextTime += StateStep(def.states[static_cast<size_t>(ls.next)], step);
        ls.blendElapsed += step;
        // The next state's share of the blend, used as the event weight. After 0.1 s of a 0.25 s
        // blend, w is 0.4, so events of the current state carry 0.6 and those of the next 0.4.
        w = ls.blendDuration > 0.0f ? std::min(1.0f, ls.blendElapsed / ls.blendDuration) : 1.0f;
    }

    // The flag lets an event placed exactly at the start time fire. It is cleared before the
    // dispatch, so it counts for one step only.
    const bool currentFresh = ls.currentFresh;
    ls.currentFresh = false;
    FireEvents(layer, ls.current, previous, ls.currentTime, currentFresh, ls.next >= 0 ? 1.0f - w : 1.0f);
    if (!Live()) return;
    if (ls.next >= 0) {
        const bool nextFresh = ls.nextFresh;
        ls.nextFresh = false;
        FireEvents(layer, ls.next, previousNext, ls.nextTime, nextFresh, w);
        if (!Live()) return;
    }

    // A running blend is not interrupted by another transition; only Play can break it. The step
    // that finishes a blend does not look for a new one either.
    if (ls.next >= 0) {
        if (ls.blendElapsed >= ls.blendDuration) {
            CompleteTransition(layer);
            if (!Live()) return;
        }
    } else {
        const int t = FindTransition(layer, previous);
        if (t >= 0) {
            StartTransition(layer, t);
            if (!Live()) return;
        }
    }

    // Reads ls.current again on purpose: after a finished transition this is the new state. If a
    // blend has just started, both of its states get an update.
    CallHooks(HookCall::Update, layer, ls.current, ls.currentTime);
    if (!Live()) return;
    if (ls.next >= 0) CallHooks(HookCall::Update, layer, ls.next, ls.nextTime);
}

// Carries out a recorded Play at once, without a blend. Here the exit hooks come before the enter
// hook, whereas a transition enters the new state first and exits the old one when its blend ends.
void Animator::ApplyPlay(int layer) {
    LayerState& ls = m_layers[static_cast<size_t>(layer)];
    // Cleared first, so that a Play made by a hook below is kept for the layer's next step.
    ls.hasPendingPlay = false;
    const int target = ls.playState;
    float time = ls.playTime;
    if (time == kKeepTime && target == ls.current) {
        if (ls.next < 0) return; // already playing: keep it
        const int cancelled = ls.next; // stay in the source, drop the blend
        const float cancelledTime = ls.nextTime;
        // The blend is removed before the exit hook runs, so IsInTransition is already false when
        // the hook asks.
        ls.next = -1;
        CallHooks(HookCall::Exit, layer, cancelled, cancelledTime);
        return;
    }
    if (!std::isfinite(time) || time < 0.0f) time = 0.0f;
    // enterPending stays set, so StepLayer calls the enter hooks of the played state right
    // afterwards; the skipped default state gets neither enter nor exit.
    if (ls.enterPending) { // the default state was never entered: start straight in the played one
        ls.current = target;
        ls.currentTime = time;
        ls.currentFresh = true;
        return;
    }
    // Copies are taken because the layer is switched before any hook runs; the exit hooks still
    // receive the state and time that were left behind.
    const int oldCurrent = ls.current, oldNext = ls.next;
    const float oldTime = ls.currentTime, oldNextTime = ls.nextTime;
    ls.current = target;
    ls.currentTime = time;
    ls.currentFresh = true;
    ls.next = -1;
    if (oldCurrent >= 0) {
        CallHooks(HookCall::Exit, layer, oldCurrent, oldTime);
        if (!Live()) return;
    }
    // The target of a broken blend had its enter call when the blend started, so it is owed an
    // exit as well.
    if (oldNext >= 0) {
        CallHooks(HookCall::Exit, layer, oldNext, oldNextTime);
        if (!Live()) return;
    }
    CallHooks(HookCall::Enter, layer, target, time);
}

// All conditions must hold; a transition without conditions passes at once.
bool Animator::ConditionsHold(const AnimatorTransitionDef& t) const {
    for (const AnimatorConditionDef& c : t.conditions) {
        const ParameterValue& v = m_values[static_cast<size_t>(c.parameter)];
        const AnimatorParameterType type = m_controller->parameters[static_cast<size_t>(c.parameter)].type;
        const float number = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
        case AnimatorConditionMode::If: holds = v.b; break;
        case AnimatorConditionMode::IfNot: holds = !v.b; break;
        case AnimatorConditionMode::Greater: holds = number > c.threshold; break;
        case AnimatorConditionMode::Less: holds = number < c.threshold; break;
        // Integers are compared with the rounded threshold, so a stored 2.9999 still matches 3.
        case AnimatorConditionMode::Equals: holds = v.i == static_cast<int>(std::lround(c.threshold)); break;
        case AnimatorConditionMode::NotEqual: holds = v.i != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!holds) return false;
    }
    return true;
}

// Any-state transitions first, then the current state's, each in file order; the first that holds wins.
int Animator::FindTransition(int layer, float previousTime) const {
    const LayerState& ls = m_layers[static_cast<size_t>(layer)];
    const AnimatorLayerDef& def = m_controller->layers[static_cast<size_t>(layer)];
    for (int index : def.anyStateTransitions) {
        const AnimatorTransitionDef& t = def.transitions[static_cast<size_t>(index)];
        // While its condition stays true, an any-state transition would otherwise restart its own
        // target again and again.
        if (t.to == ls.current && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t)) return index;
    }
    const AnimatorStateDef& state = def.states[static_cast<size_t>(ls.current)];
    for (int index : state.transitions) {
        const AnimatorTransitionDef& t = def.transitions[static_cast<size_t>(index)];
        if (t.hasExitTime && !ExitTimeReached(previousTime, ls.currentTime, t.exitTime, state.loop)) continue;
        if (ConditionsHold(t)) return index;
    }
    return -1;
}

void Animator::StartTransition(int layer, int transition) {
    LayerState& ls = m_layers[static_cast<size_t>(layer)];
    const AnimatorTransitionDef& t = m_controller->layers[static_cast<size_t>(layer)].transitions[static_cast<size_t>(transition)];
    // Done before the enter hooks, so a trigger that a hook sets anew survives for a later
    // transition. Bools, ints and floats in the conditions keep their values.
    for (const AnimatorConditionDef& c : t.conditions) // a taken transition uses up its triggers
        if (m_controller->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            m_values[static_cast<size_t>(c.parameter)].b = false;
    ls.next = t.to;
    ls.nextTime = t.offset;
    ls.nextFresh = true;
    ls.blendElapsed = 0.0f;
    ls.blendDuration = t.duration;
    CallHooks(HookCall::Enter, layer, ls.next, ls.nextTime);
    if (!Live()) return;
    // A transition of zero duration ends within the same step, so the old state's exit follows
    // directly on the new state's enter.
    if (ls.next >= 0 && ls.blendDuration <= 0.0f) CompleteTransition(layer);
}

// Makes the blend's target the current state, at the time it has reached, and then calls the old
// state's exit hooks. The layer is already switched when they run.
void Animator::CompleteTransition(int layer) {
    LayerState& ls = m_layers[static_cast<size_t>(layer)];
    const int old = ls.current;
    const float oldTime = ls.currentTime;
    ls.current = ls.next;
    ls.currentTime = ls.nextTime;
    // With a zero-length blend the new state has not fired events yet. Passing the flag on lets an
    // event exactly at its start offset fire in the next step.
    ls.currentFresh = ls.nextFresh;
    ls.next = -1;
    CallHooks(HookCall::Exit, layer, old, oldTime);
}

void Animator::CallHooks(HookCall call, int layer, int state, float normalizedTime) {
    if (state < 0) return;
    auto& hooks = m_hooks[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    if (hooks.empty()) return;
    // All hooks of this call share one snapshot, so a hook that changes a parameter does not alter
    // what the following ones are given.
    const AnimatorStateInfo info = MakeInfo(layer, state, normalizedTime);
    for (auto& hook : hooks) {
        switch (call) {
        case HookCall::Enter: hook->OnStateEnter(*this, info, layer); break;
        case HookCall::Update: hook->OnStateUpdate(*this, info, layer); break;
        case HookCall::Exit: hook->OnStateExit(*this, info, layer); break;
        }
        if (!Live()) return;
    }
}

// Fires the events the state's time passed in this step, from exclusive and to inclusive, so that
// adjoining steps do not fire one twice: an event at 0.5 fires in the step 0.4 to 0.5 and not in
// 0.5 to 0.6. A fresh state includes its start as well, even when the step has no length.
void Animator::FireEvents(int layer, int state, float from, float to, bool fresh, float weight) {
    const AnimatorStateDef& s = m_controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    if (s.events.empty() || (to <= from && !fresh)) return;
    auto due = [&](float t) { return (fresh ? t >= from : t > from) && t <= to; };
    if (!s.loop) {
        for (const AnimationEventDef& e : s.events) {
            if (due(e.normalizedTime)) Dispatch(layer, state, e, weight, to);
            if (!Live()) return;
        }
        return;
    }
    if (!std::isfinite(to) || !std::isfinite(from)) return;
    // Loop numbers in double with a small integer count: a long-running state's time is beyond int.
    const double last = std::floor(static_cast<double>(to));
    // Events are tested in each loop the step touches. From 1.9 to 3.2 covers loops 1 to 3, so an
    // event at 0.1 is tried at 1.1, 2.1 and 3.1 and fires for the last two. A longer jump keeps
    // only the latest loops.
    const double first = std::max(std::floor(static_cast<double>(from)), last - kMaxLoopsPerStep);
    const int loops = last >= first ? static_cast<int>(last - first) : -1;
    for (int k = 0; k <= loops; ++k)
        for (const AnimationEventDef& e : s.events) {
            if (due(static_cast<float>(first + k + e.normalizedTime))) Dispatch(layer, state, e, weight, to);
            if (!Live()) return;
        }
}

// Hands the event to every active component on the object that has an operation of this name, not
// just the first.
void Animator::Dispatch(int layer, int state, const AnimationEventDef& def, float weight, float normalizedTime) {
    AnimationEvent evt;
    evt.functionName = def.functionName;
    evt.intParameter = def.intParameter;
    evt.floatParameter = def.floatParameter;
    evt.stringParameter = def.stringParameter;
    evt.clipWeight = weight;
    evt.layerIndex = layer;
    // The state's time here is the one at the end of the step, while evt.time below is the event's
    // own place in the clip, in seconds.
    evt.animatorStateInfo = MakeInfo(layer, state, normalizedTime);
    evt.time = def.normalizedTime * evt.animatorStateInfo.length;
    OperationArgs args;
    args.intParameter = def.intParameter;
    args.floatParameter = def.floatParameter;
    args.stringParameter = def.stringParameter;
    // Points at a local, so a receiver may use the event only during the call and must copy what
    // it wants to keep.
    args.event = &evt;

    bool received = false;
    GameObject* object = gameObject();
    // By index: an operation may add components to the object.
    for (size_t i = 0; i < object->components().size(); ++i) {
        Component* c = object->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (TypeRegistry::Invoke(*c, def.functionName, args)) received = true;
        // Returns without the missing-receiver warning, since the remaining components were not
        // asked.
        if (!Live()) return;
    }
    if (!received)
        WarnOnce("event:" + def.functionName,
                 fmt::format("Animation event '{}' on '{}' has no receiver", def.functionName, object->name()));
}

} // namespace engine
