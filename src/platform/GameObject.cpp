// Scene tree nodes: transform, activation, parenting and component attachment.
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Engine.h"

namespace platform {

GameObject::GameObject(Engine& engine, std::string name) : m_engine(&engine), m_name(std::move(name)) {}

GameObject::~GameObject() = default;

// Sets only this node's own switch; whether it counts as active also depends on the parents, so
// RefreshActive works that out. A root is treated as if it had an active parent.
void GameObject::SetActive(bool on) {
    if (m_activeSelf == on) return;
    m_activeSelf = on;
    RefreshActive(m_parent ? m_parent->m_activeInHierarchy : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && m_activeSelf;
    // Stopping here skips the whole subtree, which is correct because children depend on this node
    // only through this one value.
    if (now == m_activeInHierarchy) return;
    m_activeInHierarchy = now;
    for (const auto& component : m_components) component->SyncEnableState();
    for (const auto& child : m_children) child->RefreshActive(now);
}

Vec3 GameObject::WorldPosition() const {
    if (!m_parent) return localPosition;
    // Scale first, then rotate, then add the parent's position: under an unrotated parent at x =
    // 10 with scale 2, a local x of 3 lands at 16.
    return m_parent->WorldPosition() +
           m_parent->WorldRotation().Rotate(localPosition.Scale(m_parent->WorldScale()));
}

Vec3 GameObject::WorldScale() const {
    return m_parent ? m_parent->WorldScale().Scale(localScale) : localScale;
}

Quat GameObject::WorldRotation() const {
    return m_parent ? m_parent->WorldRotation() * localRotation : localRotation;
}

void GameObject::SetWorldPosition(Vec3 p) {
    if (!m_parent) {
        localPosition = p;
        return;
    }
    // Undo the parent's rotation and scale.
    Quat inv = m_parent->WorldRotation();
    // Negating x, y and z inverts a rotation only while the quaternion has unit length.
    inv = {-inv.x, -inv.y, -inv.z, inv.w};
    Vec3 d = inv.Rotate(p - m_parent->WorldPosition());
    const Vec3 s = m_parent->WorldScale();
    // Divides the parent's scale back out, so world x 16 under that parent gives (16 - 10) / 2 =
    // 3. An axis the parent scales to 0 gets 0 instead of a division by zero.
    localPosition = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* c) {
    auto it = std::find_if(m_children.begin(), m_children.end(), [c](auto& p) { return p.get() == c; });
    if (it == m_children.end()) return nullptr;
    // The pointer is moved out before the erase, which would otherwise destroy the child. m_parent
    // stays as it was, so the caller must place the child again or let it go.
    auto owned = std::move(*it);
    m_children.erase(it);
    return owned;
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == m_parent) return;
    for (GameObject* p = parent; p; p = p->m_parent)
        if (p == this) return;  // cannot become its own descendant
    // Sole owner of this object between leaving the old list and entering the new one.
    std::unique_ptr<GameObject> self;
    if (m_parent) {
        self = m_parent->DetachChild(this);
    } else {
        auto& list = m_engine->RootListOf(this);
        auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
        if (it == list.end()) return;
        self = std::move(*it);
        list.erase(it);
    }
    m_parent = parent;
    if (parent) {
        // Only roots persist, and the flag is not restored: a persistent root that is given a
        // parent and later detached joins the scene's roots.
        m_persistent = false;
        parent->m_children.push_back(std::move(self));
    } else if (m_persistent) {
        m_engine->m_persistentRoots.push_back(std::move(self));
    } else {
        m_engine->m_sceneRoots.push_back(std::move(self));
    }
    // Local position, rotation and scale are kept, so the object may move in the world; its active
    // state must follow the new parent.
    RefreshActive(parent ? parent->m_activeInHierarchy : true);
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (auto& c : m_children)
        if (c->m_name == name && !c->m_destroyPending) return c.get();
    return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        cur = cur->FindChild(part);
        // For "a/b" the first pass finds "a" and leaves "b". An empty path returns this object,
        // and a missing part ends the loop with null.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

size_t GameObject::SiblingIndex() const {
    if (!m_parent) return 0;
    for (size_t i = 0; i < m_parent->m_children.size(); ++i)
        if (m_parent->m_children[i].get() == this) return i;
    return 0;
}

void GameObject::SetAsLastSibling() {
    if (!m_parent) return;
    auto self = m_parent->DetachChild(this);
    m_parent->m_children.push_back(std::move(self));
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    // The walk starts at this object, so it counts as a child of itself.
    for (const GameObject* p = this; p; p = p->m_parent)
        if (p == ancestor) return true;
    return false;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    // The owner is set before Register, so the engine receives a component that already knows its
    // object. The vector owns it; the engine gets a plain pointer.
    c->m_gameObject = this;
    Component* raw = c.get();
    m_components.push_back(std::move(c));
    m_engine->Register(raw);
}

}  // namespace platform
