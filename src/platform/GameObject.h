// GameObject: a named node of the scene tree with a transform, a tag, an active flag and
// components. Created and destroyed through the Engine; destroy is deferred to the frame's end.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

class Engine;

class GameObject final : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& engine() const { return *m_engine; }
    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }

    // Shown/hidden. activeInHierarchy is true when this and every parent are active.
    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool on);

    // Transform, relative to the parent.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::One();
    Vec3 WorldPosition() const;
    Vec3 WorldScale() const;
    Quat WorldRotation() const;
    void SetWorldPosition(Vec3 p);

    // Tree. SetParent(nullptr) makes it a root of the scene it lives in.
    GameObject* parent() const { return m_parent; }
    void SetParent(GameObject* parent);
    size_t childCount() const { return m_children.size(); }
    GameObject* child(size_t i) const { return i < m_children.size() ? m_children[i].get() : nullptr; }
    GameObject* FindChild(std::string_view name) const;  // direct child by name
    // Path of names joined with "/" below this object.
    GameObject* Find(std::string_view path) const;
    size_t SiblingIndex() const;
    void SetAsLastSibling();
    bool IsChildOf(const GameObject* ancestor) const;

    // Components. AddComponent runs Awake at once, or when the template being built is done.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyPending) return t;
        return nullptr;
    }
    // This object first, then its descendants in tree order; inactive ones too when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : m_children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyPending) out.push_back(t);
        for (auto& ch : m_children) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    bool destroyPending() const { return m_destroyPending; }

private:
    friend class Engine;
    friend class Component;

    Engine* m_engine;
    std::string m_name;
    std::string m_tag;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyPending = false;
    bool m_persistent = false;  // kept across scene loads (roots only)
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;

    void Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
};

}  // namespace platform
