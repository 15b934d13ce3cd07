#pragma once
// Object: the base of everything a scene can destroy (game objects and components).
#include <string>
#include <string_view>

#include "platform/scene/handle.h"

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return m_handle; }
    // Unique within its world, never reused there (0 for objects made with no world current); a readable
    // id for logs and generated names, and the creation order.
    int GetInstanceID() const { return m_instanceId; }

protected:
    // The handle table this object belongs to (its world's), nullptr for none.
    HandleSlots* handleSlots() const { return m_slots; }

private:
    HandleSlots* m_slots; // the table of the world current at construction (nullptr: none, no handle)
    Handle m_handle;
    int m_instanceId;
};

template <class T>
Ref<T>::Ref(T* object) : m_handle(object ? static_cast<const Object*>(object)->handle() : Handle{}) {}

} // namespace engine
