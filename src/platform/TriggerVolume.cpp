// TriggerVolume: a ghost box in the world whose broad-phase pairs are narrowed by a contact test.
#include "platform/TriggerVolume.h"

#include <algorithm>
#include <type_traits>

#include "platform/PhysicsBullet.h"

namespace platform {

namespace {

// True when the two shapes overlap or touch (no mere nearness).
struct OverlapTest : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) hit = true;
        return 0;
    }
};

// Bullet's pair test finds nothing against compound shapes (the boxes of colliders with a
// centre off their object), so a compound is tested child by child, each as an object of its own.
struct Part {
    const btCollisionShape* shape;
    btTransform transform;
};

void PartsOf(const btCollisionObject& o, std::vector<Part>& out) {
    const btCollisionShape* shape = o.getCollisionShape();
    if (!shape->isCompound()) {
        out.push_back({shape, o.getWorldTransform()});
        return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        out.push_back({compound->getChildShape(i), o.getWorldTransform() * compound->getChildTransform(i)});
}

bool Touches(btCollisionWorld& world, btCollisionObject& a, btCollisionObject& b) {
    if (!a.getCollisionShape()->isCompound() && !b.getCollisionShape()->isCompound()) {
        OverlapTest test;
        world.contactPairTest(&a, &b, test);
        return test.hit;
    }
    std::vector<Part> pa, pb;
    PartsOf(a, pa);
    PartsOf(b, pb);
    for (const Part& x : pa)
        for (const Part& y : pb) {
            btCollisionObject ox, oy;
            ox.setCollisionShape(const_cast<btCollisionShape*>(x.shape));
            ox.setWorldTransform(x.transform);
            oy.setCollisionShape(const_cast<btCollisionShape*>(y.shape));
            oy.setWorldTransform(y.transform);
            OverlapTest test;
            world.contactPairTest(&ox, &oy, test);
            if (test.hit) return true;
        }
    return false;
}

template <class T>
bool Contains(const std::vector<T>& list, const GameObject* obj) {
    return std::any_of(list.begin(), list.end(), [obj](const T& e) {
        if constexpr (std::is_pointer_v<T>)
            return e == obj;
        else
            return e.Get() == obj;
    });
}

}  // namespace

TriggerVolume::TriggerVolume() : m_shape(std::make_unique<BoxShape>()) {}

TriggerVolume::~TriggerVolume() { Leave(); }

void TriggerVolume::OnEnable() { Join(); }
void TriggerVolume::OnDisable() { Leave(); }
void TriggerVolume::OnDestroy() { Leave(); }

bool TriggerVolume::IsTouching(const GameObject* obj) const { return obj && Contains(m_contacts, obj); }

void TriggerVolume::Join() {
    if (m_world) return;
    m_world = &PhysicsWorld::Of(engine());
    btPairCachingGhostObject& ghost = MadeOnce(m_ghost, gameObject());
    ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    m_shape->Build(m_size, m_center, gameObject()->WorldScale());
    m_ghost->setCollisionShape(m_shape->shape());
    m_ghost->setWorldTransform(WorldTransformOf(*gameObject()));
    // Volumes see colliders and bodies, never each other.
    m_world->m_impl->world.addCollisionObject(
        m_ghost.get(), btBroadphaseProxy::SensorTrigger,
        btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
    m_world->m_triggers.push_back(this);
    m_contacts.clear();
}

void TriggerVolume::Leave() {
    if (!m_world) return;
    m_world->m_impl->world.removeCollisionObject(m_ghost.get());
    std::erase(m_world->m_triggers, this);
    m_world = nullptr;
    m_contacts.clear();
}

void TriggerVolume::SetSize(Vec3 size) {
    if (SetBoxSize(m_size, size, "TriggerVolume::SetSize()")) Reshape();
}

void TriggerVolume::SetCenter(Vec3 center) {
    if (SetFinite(m_center, center, "TriggerVolume::SetCenter()")) Reshape();
}

void TriggerVolume::Reshape() {
    if (!m_world) return;  // built when enabled
    auto& world = m_world->m_impl->world;
    world.removeCollisionObject(m_ghost.get());
    auto old = std::move(m_shape);  // freed once the ghost has let go of it
    m_shape = std::make_unique<BoxShape>();
    m_shape->Build(m_size, m_center, gameObject()->WorldScale());
    m_ghost->setCollisionShape(m_shape->shape());
    world.addCollisionObject(m_ghost.get(), btBroadphaseProxy::SensorTrigger,
                             btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
}

void TriggerVolume::Sense(std::vector<Pending>& out) {
    auto& world = m_world->m_impl->world;
    // Follow the object, which the step may just have moved; the broad phase adds the pairs
    // this new place brings at once (stale ones fail the contact test below).
    m_ghost->setWorldTransform(WorldTransformOf(*gameObject()));
    world.updateSingleAabb(m_ghost.get());

    // Broad-phase boxes are padded; the shapes' own bounds rule out most pairs before the
    // (much dearer) contact test, e.g. a die's side detectors while it lies flat.
    btVector3 ownMin, ownMax;
    m_ghost->getCollisionShape()->getAabb(m_ghost->getWorldTransform(), ownMin, ownMax);

    std::vector<GameObject*> touching;
    for (int i = 0; i < m_ghost->getNumOverlappingObjects(); ++i) {
        btCollisionObject* other = m_ghost->getOverlappingObject(i);
        if (other->getInternalType() == btCollisionObject::CO_GHOST_OBJECT) continue;
        auto* obj = static_cast<GameObject*>(other->getUserPointer());
        if (!obj || Contains(touching, obj)) continue;
        if (!filterTag.empty() && obj->tag() != filterTag) continue;
        btVector3 otherMin, otherMax;
        other->getCollisionShape()->getAabb(other->getWorldTransform(), otherMin, otherMax);
        if (!TestAabbAgainstAabb2(ownMin, ownMax, otherMin, otherMax)) continue;
        if (Touches(world, *m_ghost, *other)) touching.push_back(obj);
    }

    std::vector<Weak<GameObject>> still;
    for (auto& known : m_contacts) {
        GameObject* obj = known.Get();
        if (!obj) continue;  // destroyed: forgotten without a report
        if (Contains(touching, obj)) {
            out.push_back({this, Report::Stay, known});
            still.push_back(known);
        } else {
            out.push_back({this, Report::Exit, known});
        }
    }
    for (GameObject* obj : touching) {
        if (Contains(m_contacts, obj)) continue;
        out.push_back({this, Report::Enter, obj});
        still.push_back(obj);
    }
    m_contacts = std::move(still);
}

}  // namespace platform
