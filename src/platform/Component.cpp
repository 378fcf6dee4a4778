// Component enable state and its OnEnable/OnDisable notifications.
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace platform {

// Turns changes of the enabled state into matched OnEnable and OnDisable calls, by comparing the
// wanted state with the one last reported.
Engine& Component::engine() const { return m_gameObject->engine(); }

void Component::SetEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    SyncEnableState();
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && m_gameObject && m_gameObject->activeInHierarchy();
}

void Component::SyncEnableState() {
    const bool want = m_awoken && !m_destroyPending && isActiveAndEnabled();
    if (want && !m_enableNotified) {
        // Noted before the call, so a SetEnabled(false) made inside OnEnable is answered with
        // OnDisable.
        m_enableNotified = true;
        OnEnable();
    } else if (!want && m_enableNotified) {
        m_enableNotified = false;
        OnDisable();
    }
}

}  // namespace platform
