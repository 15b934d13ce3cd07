#pragma once
// State hooks: small objects a controller attaches to a state by type name. Every Animator gets its
// own instances when it binds its controller.
//
// Call order (what a hook that sets and clears a flag can rely on):
//  - The default state is entered at the animator's first step.
//  - A transition: OnStateEnter of the target when the transition starts; OnStateExit of the source
//    when the blend completes (in the same step when its duration is 0). So with A -> B both hooked,
//    the calls run Enter(B), then later Exit(A): the exit comes last.
//  - Play(): OnStateExit of the current state (then of the blend's target, if a blend was running),
//    then OnStateEnter of the played state. Playing the current state from a given time re-enters it.
//  - OnStateUpdate: every step, for the current state and the blend target, after time advanced.
// Hooks are not called while the animator is disabled; a disabled animator leaves its state
// without an exit call.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/anim/animation_event.h"

namespace engine {

class Animator;

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
};

using StateHookFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

namespace StateHooks {
// Registering a name twice replaces the factory.
void Register(std::string name, StateHookFactory factory);
// nullptr when the name is not registered.
std::unique_ptr<StateMachineBehaviour> Create(std::string_view name);
bool IsRegistered(std::string_view name);
} // namespace StateHooks

template <class T> void RegisterStateHook(std::string name) {
    static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
    StateHooks::Register(std::move(name), [] { return std::unique_ptr<StateMachineBehaviour>(new T()); });
}

} // namespace engine
