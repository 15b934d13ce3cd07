#pragma once
// Generational handles. Every engine Object owns one slot in the handle table; a Ref<T> keeps
// {index, generation} and resolves through the table, so it reads empty once its object is gone,
// after the slot is reused, and across generation wrap (a slot whose generation would wrap is retired).
#include <cstdint>
#include <cstddef>
#include <type_traits>

namespace engine {

class Object;

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 never names a live object
    bool operator==(const Handle&) const = default;
    // One number per handle, for hash maps and sets.
    uint64_t key() const { return (static_cast<uint64_t>(index) << 32) | generation; }
    static Handle FromKey(uint64_t key) { return {static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key & 0xffffffffu)}; }
};

namespace HandleTable {
Handle Allocate(Object* object);
void Release(Handle handle);
Object* Resolve(Handle handle);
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
