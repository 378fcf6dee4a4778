// The display-object pool.
#include "ui/ObjectManager.h"
#include "base/ResUtil.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"

namespace anvil {
using namespace platform;

// A pool of display objects, kept in one list per resource key. GetObject wakes the first sleeping
// object of the key, or else builds one and adds it to the list. Death only marks and hides an
// object, so it stays listed for reuse, and the weak references let the lists outlive objects
// destroyed elsewhere.
void ObjectBase::Death() {
    m_isLife = false;
    gameObject()->SetActive(false);
}

void ObjectBase::Revive() {
    m_isLife = true;
    gameObject()->SetActive(true);
}

ObjectBase* ObjectManager::GetObject(const std::string& key, Vec3 position) {
    Engine& engine = Engine::Current();
    if (!m_parent) m_parent = engine.CreateObject("parent");
    auto& list = m_objectList[key];
    for (auto& w : list) {
        ObjectBase* o = w.Get();
        if (!o || o->isLife()) continue;
        // Moved while still hidden, so it does not appear at the spot where it died.
        o->gameObject()->localPosition = position;
        o->Revive();
        return o;
    }
    GameObject* obj = Create(key);
    if (!obj) return nullptr;
    auto* base = obj->GetComponent<ObjectBase>();
    if (!base) base = obj->AddComponent<ObjectBase>();
    // Revive also switches on an object that was built inactive.
    base->Revive();
    obj->localPosition = position;
    list.push_back(base);
    return base;
}

bool ObjectManager::IsExistToDie(const std::string& key) const {
    auto it = m_objectList.find(key);
    if (it == m_objectList.end()) return false;
    for (auto& w : it->second)
        if (ObjectBase* o = w.Get(); o && !o->isLife()) return true;
    return false;
}

// Templates are built; a picture (the weapons' art) becomes a flat object that shows it.
GameObject* ObjectManager::Create(const std::string& key) {
    Engine& engine = Engine::Current();
    if (engine.resources().KindOf(key) != ResourceKind::Sprite)
        return ResUtil::CreateObject(key, m_parent.Get());
    auto sprite = ResUtil::LoadSprite(key);
    if (!sprite) return nullptr;
    // Named after the last path part: "UI/Sword" gives "Sword". Without a slash, rfind gives npos,
    // and npos + 1 wraps to 0, so the whole key is used.
    GameObject* obj = engine.CreateObject(key.substr(key.rfind('/') + 1), m_parent.Get());
    auto* img = obj->AddComponent<Image>();
    img->sprite = std::move(sprite);
    img->size = {kPictureSize, kPictureSize};
    img->raycastTarget = false;
    return obj;
}

}  // namespace anvil
