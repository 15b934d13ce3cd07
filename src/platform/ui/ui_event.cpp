/*
 * Turns a binding authored as data into a call by operation name. Each RunUiBinding overload
 * starts from the binding's fixed arguments, lets the event's value replace the numbers when
 * passValue is set, and passes the result to InvokeBinding, which chooses the receivers by the
 * kind of target. The overloads drop the returned bool, so a binding that fails does not stop the
 * ones after it.
 */
#include "platform/ui/ui_event.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/type_registry.h"

namespace engine {

bool InvokeBinding(const UIBinding& binding, const OperationArgs& args) {
    Object* target = binding.target.get();
    if (!target) {
        Log::Warning(fmt::format("UI binding '{}': its target is gone", binding.call));
        return false;
    }
    if (auto* component = dynamic_cast<Component*>(target)) {
        if (TypeRegistry::Invoke(*component, binding.call, args)) return true;
        Log::Warning(fmt::format("UI binding: {} on '{}' has no operation '{}'", TypeRegistry::NameOf(*component),
                                 component->gameObject() ? component->gameObject()->name() : "?", binding.call));
        return false;
    }
    auto* object = dynamic_cast<GameObject*>(target);
    if (!object) return false;
    // The object's own operation (a close button hiding its panel).
    if (binding.call == "SetActive") {
        // Non-zero shows, zero hides. With passValue a toggle's true arrives as 1 and shows the
        // object; without a value, intArgument decides, and its default 0 hides.
        object->SetActive(args.intParameter != 0);
        return true;
    }
    // Every component of the object that has the operation, in component order; a component destroyed
    // or removed by an earlier call is skipped.
    std::vector<Ref<Component>> components;
    for (const auto& c : object->components()) components.emplace_back(c.get());
    bool any = false;
    // Invoke stands left of ||, so it runs even after an earlier component succeeded; swapped,
    // only the first match would be called.
    for (const Ref<Component>& ref : components)
        if (Component* c = ref.get()) any = TypeRegistry::Invoke(*c, binding.call, args) || any;
    if (!any) Log::Warning(fmt::format("UI binding: no component of '{}' has an operation '{}'", object->name(), binding.call));
    return any;
}

namespace {
OperationArgs Fixed(const UIBinding& b) {
    OperationArgs a;
    a.intParameter = b.intArgument;
    a.floatParameter = b.floatArgument;
    a.stringParameter = b.stringArgument;
    return a;
}
} // namespace

void RunUiBinding(const UIBinding& b) { InvokeBinding(b, Fixed(b)); }

void RunUiBinding(const UIBinding& b, bool value) {
    OperationArgs a = Fixed(b);
    if (b.passValue) {
        a.intParameter = value ? 1 : 0;
        a.floatParameter = value ? 1.0f : 0.0f;
    }
    InvokeBinding(b, a);
}

void RunUiBinding(const UIBinding& b, float value) {
    OperationArgs a = Fixed(b);
    if (b.passValue) {
        a.floatParameter = value;
        // Converting a float outside int's range is undefined, so NaN, infinities and magnitudes
        // from 2.0e9 up give 0. Otherwise the fraction is dropped: 2.7 gives 2, -2.7 gives -2.
        a.intParameter = std::isfinite(value) && std::fabs(value) < 2.0e9f ? static_cast<int>(value) : 0;
    }
    InvokeBinding(b, a);
}

} // namespace engine
