/*
 * Takes a handle from the table current at construction and releases it to that same table.
 */
#include "platform/scene/object.h"

namespace engine {

Object::Object()
    : m_slots(detail::g_currentHandles), m_handle(m_slots ? m_slots->Allocate(this) : Handle{}),
      m_instanceId(m_slots ? m_slots->NextInstanceId() : 0) {}

Object::~Object() {
    if (m_slots) m_slots->Release(m_handle);
}

} // namespace engine
