#include "platform/scene/handle.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};
constexpr uint32_t kRetired = UINT32_MAX;

std::vector<Slot> g_slots{Slot{}}; // slot 0 is never used: a zero handle is empty
std::vector<uint32_t> g_free;
size_t g_live = 0;
uint32_t g_debugNextGeneration = 0;
} // namespace

Handle HandleTable::Allocate(Object* object) {
    uint32_t index;
    if (!g_free.empty()) {
        index = g_free.back();
        g_free.pop_back();
    } else {
        index = static_cast<uint32_t>(g_slots.size());
        g_slots.push_back({});
    }
    Slot& slot = g_slots[index];
    if (g_debugNextGeneration != 0) {
        slot.generation = g_debugNextGeneration - 1;
        g_debugNextGeneration = 0;
    }
    slot.object = object;
    ++slot.generation;
    ++g_live;
    return {index, slot.generation};
}

void HandleTable::Release(Handle handle) {
    if (handle.index == 0 || handle.index >= g_slots.size()) return;
    Slot& slot = g_slots[handle.index];
    if (slot.generation != handle.generation || slot.object == nullptr) return;
    slot.object = nullptr;
    --g_live;
    // A slot whose next generation would wrap to an old value is never reused.
    if (slot.generation + 1 >= kRetired) return;
    g_free.push_back(handle.index);
}

Object* HandleTable::Resolve(Handle handle) {
    if (handle.index == 0 || handle.index >= g_slots.size()) return nullptr;
    const Slot& slot = g_slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}

size_t HandleTable::LiveCount() { return g_live; }

void HandleTable::DebugSetNextGeneration(uint32_t generation) { g_debugNextGeneration = generation; }

} // namespace engine
