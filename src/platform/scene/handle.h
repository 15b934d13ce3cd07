#pragma once
// Generational handles. Every engine Object owns one slot in its world's handle table; a Ref<T> keeps
// {index, generation} and resolves through the current world's table, so it reads empty once its object
// is gone, after the slot is reused, across generation wrap (a slot whose generation would wrap is
// retired), and in another world (the index carries a tag of the world that made it).
#include <cstdint>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

struct Handle {
    uint32_t index = 0;      // the world's tag in the top 8 bits, the slot below
    uint32_t generation = 0; // 0 never names a live object
    bool operator==(const Handle&) const = default;
    // One number per handle, for hash maps and sets.
    uint64_t key() const { return (static_cast<uint64_t>(index) << 32) | generation; }
    static Handle FromKey(uint64_t key) { return {static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key & 0xffffffffu)}; }
};

// One world's slots. Owned by its world; objects still alive when the world goes (never attached to
// an object) keep it until the last of them releases its slot.
class HandleSlots {
public:
    static constexpr uint32_t kSlotBits = 24;
    static constexpr uint32_t kMaxSlots = 1u << kSlotBits;

    explicit HandleSlots(uint64_t worldSerial);
    HandleSlots(const HandleSlots&) = delete;
    HandleSlots& operator=(const HandleSlots&) = delete;

    Handle Allocate(Object* object);
    // Frees the slot; deletes the table when its world has gone and this was the last live slot.
    void Release(Handle handle);
    Object* Resolve(Handle handle) const {
        const uint32_t slot = handle.index - m_tagBase; // wraps to a huge value for another world's tag
        if (slot >= m_slots.size()) return nullptr;
        const Slot& s = m_slots[slot];
        return s.generation == handle.generation ? s.object : nullptr;
    }
    size_t LiveCount() const { return m_live; }
    // Tests: puts the next freshly allocated slot's generation just below the wrap point.
    void DebugSetNextGeneration(uint32_t generation) { m_debugNextGeneration = generation; }
    // Called by the world as it goes: the table lives on while objects still hold slots.
    void WorldGone();
    int NextInstanceId() { return m_nextInstanceId++; }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 0;
    };
    std::vector<Slot> m_slots{Slot{}}; // slot 0 is never used: a zero handle is empty
    std::vector<uint32_t> m_free;
    uint32_t m_tagBase;
    size_t m_live = 0;
    uint32_t m_debugNextGeneration = 0;
    int m_nextInstanceId = 1;
    bool m_worldGone = false;
    bool m_fullReported = false;
};

namespace detail {
// The current world's table (nullptr when no world is current); set by World. Read on every Ref::get.
extern HandleSlots* g_currentHandles;

// New objects take their handles from `slots` for a scope: an object made for a world that is not the
// current one still belongs to its own world's table.
class HandleScope {
public:
    explicit HandleScope(HandleSlots* slots) : m_previous(g_currentHandles) {
        if (slots) g_currentHandles = slots;
    }
    ~HandleScope() { g_currentHandles = m_previous; }
    HandleScope(const HandleScope&) = delete;
    HandleScope& operator=(const HandleScope&) = delete;

private:
    HandleSlots* m_previous;
};
} // namespace detail

// The current world's table.
namespace HandleTable {
inline Object* Resolve(Handle handle) {
    const HandleSlots* slots = detail::g_currentHandles;
    return slots ? slots->Resolve(handle) : nullptr;
}
size_t LiveCount();
// Tests: puts the next freshly allocated slot's generation just below the wrap point.
void DebugSetNextGeneration(uint32_t generation);
} // namespace HandleTable

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object);
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_handle(other.handle()) {}

    T* get() const { return static_cast<T*>(HandleTable::Resolve(m_handle)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return m_handle == other.m_handle; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { m_handle = {}; }
    Handle handle() const { return m_handle; }

private:
    Handle m_handle;
};

} // namespace engine
