// Component: behaviour attached to a GameObject, driven by the engine through its lifecycle.
#pragma once

#include <string>

#include "platform/Object.h"

namespace platform {

class GameObject;
class Engine;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return m_gameObject; }
    Engine& engine() const;

    // Enabled components on active objects get Start, Update and FixedUpdate.
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    // Enabled and its object shown in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}                      // at creation (after the whole template is built)
    virtual void OnEnable() {}                   // each time it becomes active and enabled
    virtual void Start() {}                      // once, before the first Update
    virtual void Update(float /*seconds*/) {}    // once per frame
    virtual void FixedUpdate(float /*step*/) {}  // on every 50 Hz physics step
    virtual void OnDisable() {}                  // each time it stops being active and enabled
    virtual void OnDestroy() {}                  // once, when it or its object is destroyed

private:
    friend class GameObject;
    friend class Engine;

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enableNotified = false;  // OnEnable delivered and not yet matched by OnDisable
    bool m_destroyPending = false;

    void SyncEnableState();  // deliver OnEnable/OnDisable when the effective state changed
};

}  // namespace platform
