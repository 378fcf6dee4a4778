// ObjectManager and ObjectBase: the display-object pool. Objects made from a resource path are
// kept under one holder and handed out again once their user has let them die.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "base/XcSingleton.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace anvil {

class ObjectBase : public platform::Component {
public:
    bool isLife() const { return m_isLife; }
    // An effect a user attached to this object; it stays with the object across reuses.
    platform::Weak<platform::GameObject> effect;
    // Back to the pool: hidden, ready for the next GetObject of its key.
    void Death();
    void Revive();

private:
    bool m_isLife = true;
};

class ObjectManager : public XcSingleton<ObjectManager> {
public:
    // A live object for the resource at `key` placed at `position`, reused when one sleeps;
    // nothing (logged) when the resource cannot be made.
    ObjectBase* GetObject(const std::string& key, platform::Vec3 position);
    // The pool of `key` holds an object that still exists and is not alive.
    bool IsExistToDie(const std::string& key) const;
    // A picture resource becomes an object showing it at this size (before the user's scale).
    static constexpr float kPictureSize = 170;

private:
    friend class XcSingleton<ObjectManager>;
    ObjectManager() = default;
    std::map<std::string, std::vector<platform::Weak<ObjectBase>>> m_objectList;
    platform::Weak<platform::GameObject> m_parent;
    platform::GameObject* Create(const std::string& key);
};

}  // namespace anvil
