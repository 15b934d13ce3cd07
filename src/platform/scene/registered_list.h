#pragma once
// The components an engine system steps, as handles. Each component keeps a registered flag (passed
// in by the system, which is its friend) so adding twice is a no-op; removal empties the slot, and the
// system compacts empty slots after its step, so a component may leave while the system walks the list.
#include <vector>

#include "platform/scene/handle.h"

namespace engine {

template <class T> void AddRegistered(std::vector<Ref<T>>& list, T* component, bool& registered) {
    if (registered) return;
    registered = true;
    list.emplace_back(component);
}

template <class T> void RemoveRegistered(std::vector<Ref<T>>& list, T* component, bool& registered) {
    if (!registered) return;
    registered = false;
    for (Ref<T>& r : list)
        if (r.get() == component) r.reset();
}

} // namespace engine
