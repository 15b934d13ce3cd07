#pragma once
// Animator: plays an animation-controller asset on its object. Game code sets parameters, plays
// states and asks which state runs; the AnimatorSystem steps every active animator once per frame
// in the animate step (after timed sequences, before LateUpdate): time, transitions, state hooks
// (see state_hook.h for their order) and clip events.
//
// Clip events call the named operation (TypeRegistry::Invoke) on every active and enabled component
// of the animator's object, in component order, with the event's int / float / string parameters
// and the AnimationEvent itself. During a blend both states play: the source's events carry
// clipWeight 1 - w and the target's w, where w = blend time / blend duration.
//
// Property curves (animator_controller.h) are sampled after every step, each layer's playing state
// at its time (during a blend the source plays on until the blend is over). A property some state of
// the controller animates is remembered as it stood when the animator first bound (its default);
// when a layer moves to a state that does not animate it, and when the animator starts over
// (Rebind, re-enabling), the default is written back once. Between states nothing is written, so
// game code may set such a property (a counter's colour) while no state animates it.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/anim/animation_event.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/state_hook.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
public:
    // Play() with this time keeps a state that is already playing and starts any other at 0.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator();
    ~Animator() override;

    // --- Saved fields ---
    std::string controller;  // asset name (assets/animators/<name>.json); a change rebinds at the next use
    float speed = 1.0f;      // playback speed of every layer; below 0 counts as 0
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal; // UnscaledTime: steps in real time
    bool keepAnimatorStateOnDisable = false; // false: re-enabling starts over from the defaults

    // --- Parameters. An unknown name or a wrong type logs once per name and does nothing (reads 0). ---
    void SetFloat(std::string_view name, float value);
    // Eases toward value with a critically damped spring of time constant dampTime seconds, advanced by
    // deltaTime. dampTime <= 0 sets the value directly; deltaTime <= 0 leaves it where it is.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // A trigger stays set until a transition that tests it is taken, or until reset. GetBool/SetBool
    // also read and write triggers.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // --- States ---
    // Switches the layer to the state (short name or full path) at its next step, without a blend.
    // layer -1: the first layer that has the state. normalizedTime: see kKeepTime. Unknown states log.
    void Play(std::string_view stateNameOrPath, int layer = -1, float normalizedTime = kKeepTime);
    // The playing state (during a blend: the source). Empty info for a layer without states.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The blend's target; empty info when no blend runs.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    int layerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    int GetLayerIndex(std::string_view layerName) const;
    // The bound controller (the empty controller when none could be loaded).
    const AnimatorController& runtimeController() const;

    // Back to the controller's defaults: parameter values, default states (entered at the next step).
    // Deferred to the end of the step when called from a hook or event.
    void Rebind();

    // One step of deltaTime seconds (before `speed`). Called by AnimatorSystem.
    void Advance(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct ParameterValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
        float velocity = 0.0f; // damping state of a float
    };
    struct LayerState {
        float weight = 1.0f;
        int current = -1;
        float currentTime = 0.0f;
        bool currentFresh = true;  // not advanced since it started: events at its start time still fire
        bool enterPending = false; // the default state's enter call is due at the next step
        int next = -1;
        float nextTime = 0.0f;
        bool nextFresh = true;
        float blendElapsed = 0.0f;
        float blendDuration = 0.0f;
        bool hasPendingPlay = false;
        int playState = -1;
        float playTime = 0.0f;
    };
    enum class HookCall { Enter, Update, Exit };

    void EnsureBound() const;
    void Bind();
    int Find(std::string_view name, AnimatorParameterType type) const;
    void WarnOnce(const std::string& key, std::string_view line) const;
    bool Live() const { return isActiveAndEnabled(); }
    float StateStep(const AnimatorStateDef& state, float step) const;
    AnimatorStateInfo MakeInfo(int layer, int state, float normalizedTime) const;
    void StepLayer(int layer, float step);
    void ApplyPlay(int layer);
    int FindTransition(int layer, float previousTime) const;
    bool ConditionsHold(const AnimatorTransitionDef& t) const;
    void StartTransition(int layer, int transition);
    void CompleteTransition(int layer);
    void CallHooks(HookCall call, int layer, int state, float normalizedTime);
    void FireEvents(int layer, int state, float from, float to, bool fresh, float weight);
    void Dispatch(int layer, int state, const AnimationEventDef& def, float weight, float normalizedTime);

    friend class AnimatorSystem;

    struct BoundProperty {
        Ref<GameObject> target;
        bool resolved = false;   // looked up; an empty target stays empty until the next bind
        bool hasDefault = false;
        glm::vec4 defaultValue{0.0f};
    };
    void BindProperties();
    GameObject* PropertyTarget(int binding);
    void SampleCurves();
    void WriteDefault(int binding);
    void WriteDefaults();

    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<BoundProperty> m_properties;  // one per controller binding
    std::string m_propertiesFor;              // the controller whose defaults m_properties holds
    std::vector<int> m_sampledState;          // per layer: the state last sampled, -1 none
    std::string m_boundName;
    bool m_bound = false;
    std::vector<ParameterValue> m_values;
    std::vector<LayerState> m_layers;
    std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>> m_hooks; // [layer][state]
    mutable std::unordered_set<std::string> m_warned;
    bool m_stepping = false;
    bool m_rebindPending = false;
    bool m_wasDisabled = false;
    bool m_registered = false; // with the world's AnimatorSystem
};

// The damped-float step SetFloat uses (critically damped spring; never overshoots the target).
float SmoothDampValue(float current, float target, float& velocity, float smoothTime, float deltaTime);

} // namespace engine
