/*
 * Hands out and takes back the slots behind object handles. Allocate pairs a slot with a raised
 * generation, and Release empties the slot and queues it for reuse, so older handles to it no
 * longer match. The table outlives WorldGone while objects still hold slots, and the last Release
 * then deletes it, so it must be heap allocated.
 */
#include "platform/scene/handle.h"

#include "platform/log/log.h"

namespace engine {
namespace detail {
HandleSlots* g_currentHandles = nullptr; // follows World::Current()
} // namespace detail

namespace {
constexpr uint32_t kRetired = UINT32_MAX;
} // namespace

HandleSlots::HandleSlots(uint64_t worldSerial)
    // Tags 1..255: a handle of one world never resolves in the next 254 worlds made after it.
    : m_tagBase(static_cast<uint32_t>(worldSerial % 255u + 1u) << kSlotBits) {}

Handle HandleSlots::Allocate(Object* object) {
    uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        if (m_slots.size() >= kMaxSlots) {
            if (!m_fullReported) Log::Error("Handle table full: new objects get no handle (references to them read empty)");
            m_fullReported = true;
            return {};
        }
        slot = static_cast<uint32_t>(m_slots.size());
        m_slots.push_back({});
    }
    Slot& s = m_slots[slot];
    if (m_debugNextGeneration != 0) {
        s.generation = m_debugNextGeneration - 1;
        m_debugNextGeneration = 0;
    }
    s.object = object;
    // The first use of a slot gives generation 1, as 0 is kept for the empty handle.
    ++s.generation;
    ++m_live;
    return {m_tagBase | slot, s.generation};
}

void HandleSlots::Release(Handle handle) {
    // An empty handle has index 0, so with tag 1 this wraps to 0xFF000000 and fails the range
    // check.
    const uint32_t slot = handle.index - m_tagBase;
    if (slot == 0 || slot >= m_slots.size()) return;
    Slot& s = m_slots[slot];
    if (s.generation != handle.generation || s.object == nullptr) return;
    s.object = nullptr;
    --m_live;
    if (m_worldGone) {
        if (m_live == 0) delete this;
        return;
    }
    // A slot whose next generation would wrap to an old value is never reused.
    if (s.generation + 1 >= kRetired) return;
    m_free.push_back(slot);
}

void HandleSlots::WorldGone() {
    // Cleared before the delete so that lookups through the current table don't read freed memory.
    if (detail::g_currentHandles == this) detail::g_currentHandles = nullptr;
    if (m_live == 0) delete this;
    else m_worldGone = true;
}

size_t HandleTable::LiveCount() { return detail::g_currentHandles ? detail::g_currentHandles->LiveCount() : 0; }

void HandleTable::DebugSetNextGeneration(uint32_t generation) {
    if (detail::g_currentHandles) detail::g_currentHandles->DebugSetNextGeneration(generation);
}

} // namespace engine
