#include "platform/scene/object.h"

namespace engine {
namespace {
int g_nextInstanceId = 1;
}

Object::Object() : m_handle(HandleTable::Allocate(this)), m_instanceId(g_nextInstanceId++) {}

Object::~Object() { HandleTable::Release(m_handle); }

} // namespace engine
