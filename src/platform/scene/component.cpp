/*
 * Passes a component's enabled switch and its timed sequences on to the world of its object, once
 * the component is in a state to take them.
 */
#include "platform/scene/component.h"

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"
#include "platform/time/sequence.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const { return m_gameObject->transform(); }

std::string_view Component::typeName() const { return TypeRegistry::NameOf(*this); }

void Component::SetEnabledInternal(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The flag is already stored, so a component without an object keeps the choice though no
    // world is told.
    if (!m_gameObject || m_destroyed) return;
    World& world = m_gameObject->world();
    if (enabled) world.EnableComponent(this);
    else world.DisableComponent(this);
}

void Component::StartSequence(Sequence sequence) {
    // Tests whether the enable call is live, not the flag: an enabled component on a hidden object
    // is refused too.
    if (!m_enableCalled || m_destroyed) {
        Log::Warning("A timed sequence cannot start on an inactive or disabled component");
        return;
    }
    m_gameObject->world().sequences().Start(this, std::move(sequence));
}

void Component::StopAllSequences() {
    if (m_gameObject) m_gameObject->world().sequences().StopAll(this);
}

} // namespace engine
