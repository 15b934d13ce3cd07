#include "platform/anim/state_hook.h"

#include <map>

namespace engine {
namespace {
// Process-wide: filled by the registration functions at start-up and only read after.
std::map<std::string, StateHookFactory, std::less<>>& Factories() {
    static std::map<std::string, StateHookFactory, std::less<>> factories;
    return factories;
}
} // namespace

void StateHooks::Register(std::string name, StateHookFactory factory) { Factories()[std::move(name)] = std::move(factory); }

std::unique_ptr<StateMachineBehaviour> StateHooks::Create(std::string_view name) {
    auto it = Factories().find(name);
    return it == Factories().end() || !it->second ? nullptr : it->second();
}

bool StateHooks::IsRegistered(std::string_view name) { return Factories().count(name) > 0; }

} // namespace engine
