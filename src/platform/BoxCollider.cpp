// BoxCollider: building the box, handing it to the object's body or standing alone as a static box.
#include "platform/BoxCollider.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/PhysicsBullet.h"
#include "platform/Rigidbody.h"

namespace platform {

namespace {

// The object's enabled Rigidbody (one that is being destroyed does not count), if any.
Rigidbody* EnabledBody(const GameObject& obj) {
    Rigidbody* rb = obj.GetComponent<Rigidbody>();
    return rb && rb->IsAlive() && rb->isActiveAndEnabled() ? rb : nullptr;
}

}  // namespace

// The shape is only built in OnEnable, since its scale comes from the object, which is not set yet
// during construction.
BoxCollider::BoxCollider() : m_shape(std::make_unique<BoxShape>()) {}

// The physics world holds plain pointers to this box, so it must be out of there before its memory
// goes.
BoxCollider::~BoxCollider() { LeaveStatic(); }

// Tests m_live and not just the enabled flag, so a box is offered only after OnEnable has begun
// its work.
BoxCollider* BoxCollider::LiveOn(const GameObject& obj) {
    for (auto& c : obj.components())
        if (auto* box = dynamic_cast<BoxCollider*>(c.get());
            box && box->IsAlive() && box->m_live && !box->m_body)
            return box;
    return nullptr;
}

void BoxCollider::OnEnable() {
    m_live = true;
    // Built before Attach, because both ways of joining use the shape. A later change of world
    // scale is not picked up until the box is enabled again or its size or centre changes.
    m_shape->Build(m_size, m_center, gameObject()->WorldScale());
    Attach();
}

void BoxCollider::OnDisable() {
    m_live = false;
    LeaveStatic();
    if (Rigidbody* rb = m_body) {
        // Both ends of the link are cleared before the rebuild, so the body no longer finds this
        // box.
        m_body = nullptr;
        rb->m_collider = nullptr;
        rb->Rebuild();  // it falls on without a shape
    }
}

// Harmless after an earlier OnDisable: with no world and no body set, there is nothing left to
// undo.
void BoxCollider::OnDestroy() { OnDisable(); }

void BoxCollider::Attach() {
    if (!m_live || !isActiveAndEnabled() || gameObject()->destroyPending() || m_body) return;
    Rigidbody* rb = EnabledBody(*gameObject());
    if (rb && rb->m_world) {
        // A body carries one box. A second one is left as it was, with a warning.
        if (rb->m_collider) {
            Log::Warning("BoxCollider::Attach()[ the body already has a box ] : " + gameObject()->name());
            return;
        }
        // The static box leaves first, or the moving body would collide with a standing copy of
        // itself.
        LeaveStatic();
        m_body = rb;
        rb->m_collider = this;
        rb->Rebuild();
        return;
    }
    // A body that is enabled but not yet joined takes the box itself when it joins.
    if (rb) return;
    JoinStatic();
}

void BoxCollider::JoinStatic() {
    // m_world doubles as the mark that the static box is in the world, so a second call cannot add
    // it twice.
    if (m_world) return;
    m_world = &PhysicsWorld::Of(engine());
    MadeOnce(m_static, gameObject());
    // Set on every joining: m_static outlives LeaveStatic, and ShapeChanged does not update it
    // while the box is out of the world or carried by a body.
    m_static->setCollisionShape(m_shape->shape());
    m_static->setCollisionFlags(m_static->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    m_static->setFriction(m_friction);
    m_static->setRestitution(m_restitution);
    m_static->setWorldTransform(WorldTransformOf(*gameObject()));
    m_placedPosition = gameObject()->localPosition;
    m_placedRotation = gameObject()->localRotation;
    // The mask is everything except the static group, so standing boxes are not paired with each
    // other.
    m_world->m_impl->world.addCollisionObject(m_static.get(), btBroadphaseProxy::StaticFilter,
                                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    m_world->m_statics.push_back(this);
}

void BoxCollider::LeaveStatic() {
    if (!m_world) return;
    m_world->m_impl->world.removeCollisionObject(m_static.get());
    std::erase(m_world->m_statics, this);
    m_world = nullptr;
}

void BoxCollider::PreStep() {
    GameObject& obj = *gameObject();
    // A box that has not moved costs just this comparison.
    if (obj.localPosition == m_placedPosition && obj.localRotation == m_placedRotation) return;
    m_placedPosition = obj.localPosition;
    m_placedRotation = obj.localRotation;
    m_static->setWorldTransform(WorldTransformOf(obj));
    // Brings the bounds kept by the broadphase along with the transform, so pairs are looked for
    // at the new place.
    m_world->m_impl->world.updateSingleAabb(m_static.get());
}

// ---- settings ----------------------------------------------------------------------------------

void BoxCollider::SetSize(Vec3 size) {
    if (SetBoxSize(m_size, size, "BoxCollider::SetSize()")) ShapeChanged();
}

void BoxCollider::SetCenter(Vec3 center) {
    if (SetFinite(m_center, center, "BoxCollider::SetCenter()")) ShapeChanged();
}

void BoxCollider::SetFriction(float friction) {
    if (!CheckFinite(friction, "BoxCollider::SetFriction()")) return;
    m_friction = std::max(0.0f, friction);
    MaterialChanged();
}

void BoxCollider::SetRestitution(float restitution) {
    // std::clamp would let a NaN through unchanged, so it is turned away first.
    if (!CheckFinite(restitution, "BoxCollider::SetRestitution()")) return;
    m_restitution = std::clamp(restitution, 0.0f, 1.0f);
    MaterialChanged();
}

void BoxCollider::ShapeChanged() {
    if (!m_live) return;  // built when enabled
    // The old box stays alive until its owner has let go of it outside the world.
    auto old = std::move(m_shape);
    m_shape = std::make_unique<BoxShape>();
    m_shape->Build(m_size, m_center, gameObject()->WorldScale());
    if (m_body) {
        m_body->Rebuild();
    } else if (m_world) {
        auto& world = m_world->m_impl->world;
        // Taking the box out and adding it again drops the pairs made with the old shape and gives
        // the broadphase bounds for the new one.
        world.removeCollisionObject(m_static.get());
        m_static->setCollisionShape(m_shape->shape());
        world.addCollisionObject(m_static.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
}

void BoxCollider::MaterialChanged() {
    // The collider may be linked to a Rigidbody that has no Bullet body at the moment, hence the
    // second test.
    if (m_body && m_body->m_body) {
        m_body->m_body->setFriction(m_friction);
        m_body->m_body->setRestitution(m_restitution);
    }
    if (m_static) {
        m_static->setFriction(m_friction);
        m_static->setRestitution(m_restitution);
    }
}

}  // namespace platform
