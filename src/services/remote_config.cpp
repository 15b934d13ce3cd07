#include "services/remote_config.h"

void RemoteConfig::Init(const engine::RemoteConfigUserAttributes& userAttrs,
                        const engine::RemoteConfigAppAttributes& appAttrs) {
    m_userAttributes = userAttrs;
    m_appAttributes = appAttrs;
    m_initialized = true;
    if (service) service->Fetch(m_userAttributes, m_appAttributes);
}
