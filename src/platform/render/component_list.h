#pragma once
// The enabled components of one type, kept by an engine system so it need not search the scene every
// frame. Components add themselves when enabled (the system also sweeps the scene once, for
// components enabled before it existed); entries that were disabled or destroyed drop out at the
// next Live() and come back when enabled again.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/scene/handle.h"

namespace engine {

template <class T> class ComponentList {
public:
    void Add(T* c) {
        if (!c || !m_keys.insert(c->handle().key()).second) return;
        m_items.emplace_back(c);
    }
    // Live, active and enabled entries in the order they were added. A copy: callers may enable,
    // disable or create components while they walk it.
    std::vector<T*> Live() {
        std::vector<T*> out;
        LiveInto(out);
        return out;
    }
    // The same into `out` (cleared first), so a caller that keeps the buffer allocates nothing.
    void LiveInto(std::vector<T*>& out) {
        out.clear();
        size_t kept = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            T* c = m_items[i].get();
            if (!c || !c->isActiveAndEnabled()) {
                m_keys.erase(m_items[i].handle().key());
                continue;
            }
            m_items[kept++] = m_items[i];
            out.push_back(c);
        }
        m_items.resize(kept);
    }
    void Clear() {
        m_items.clear();
        m_keys.clear();
    }

private:
    std::vector<Ref<T>> m_items;
    std::unordered_set<uint64_t> m_keys;
};

} // namespace engine
