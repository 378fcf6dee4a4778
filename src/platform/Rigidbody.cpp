// Rigidbody: joining and leaving the world, settings, forces, teleports and the per-step sync.
#include "platform/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PhysicsBullet.h"

namespace platform {

namespace {

// Our drag takes drag x step of the velocity each step; Bullet scales it by (1 - d)^step.
btScalar BulletDamping(float drag) {
    // A drag of d leaves 1 - d x dt of the velocity after one step, and Bullet's (1 - damping)^dt
    // has to give the same. With a step of 0.02 s and drag 1, keep is 0.98 and the damping 1 -
    // 0.98^50, about 0.636; Bullet's 0.364^0.02 is 0.98 again.
    const double dt = Engine::kFixedStep;
    // A drag of 1/dt or more would turn the factor negative and reverse the motion. Held at 0 it
    // gives damping 1, which stops the body within a step.
    const double keep = std::max(0.0, 1.0 - static_cast<double>(drag) * dt);
    return static_cast<btScalar>(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
}

// Bullet's sleeping timer is one setting for the whole process; each body keeps its own calm
// time instead and tells Bullet, before every step, whether it has been calm long enough.
btScalar WantsSleepNow() { return gDeactivationTime + 1; }

constexpr float kNoColliderFriction = 0.5f;

}  // namespace

// Stands in for the box when the object has no collider, since a Bullet body needs some shape. It
// is declared before m_body and so outlives it.
Rigidbody::Rigidbody() : m_noShape(std::make_unique<btEmptyShape>()) {}

Rigidbody::~Rigidbody() { Leave(); }

void Rigidbody::OnEnable() { Join(); }
void Rigidbody::OnDisable() { Leave(); }
void Rigidbody::OnDestroy() { Leave(); }

// Does nothing when already in the world. The Bullet body is made on the first call and kept by
// Leave, so enabling again reuses it and has to reset everything the last stay left in it.
void Rigidbody::Join() {
    if (m_world) return;
    // Set before Configure runs, which reads the gravity from it.
    m_world = &PhysicsWorld::Of(engine());
    if (!m_body) {
        // No motion state is given: PreStep and PostStep carry the pose between the transform and
        // the body themselves.
        btRigidBody::btRigidBodyConstructionInfo info(m_mass, nullptr, m_noShape.get());
        m_body = std::make_unique<btRigidBody>(info);
        m_body->setUserPointer(gameObject());
    }
    // A live box on the same object gives up its static place before this body uses its shape;
    // otherwise the box would be in the world twice and collide with itself.
    m_collider = BoxCollider::LiveOn(*gameObject());
    if (m_collider) {
        m_collider->LeaveStatic();
        m_collider->m_body = this;
    }
    // A fresh start: at rest, where the transform says.
    const btTransform t = WorldTransformOf(*gameObject());
    m_body->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from this older pose, so a stale one would look
    // like a sudden jump.
    m_body->setInterpolationWorldTransform(t);
    // Has to come before addRigidBody, which sorts the body by its flags at that moment and hands
    // it the world's gravity.
    Configure();
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    m_body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    m_body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    m_body->clearForces();
    // Forces left over from before the body was disabled must not act on the fresh start.
    m_pendingForce = m_pendingTorque = Vec3::Zero();
    m_calm = 0;
    m_wasSleeping = false;
    // Without this the first PreStep would take the current transform for a move made by hand.
    RememberTransform();
    m_world->m_impl->world.addRigidBody(m_body.get());
    m_world->m_bodies.push_back(this);
}

// May run several times, as disabling, destroying and the destructor all call it; after the first
// the null m_world ends it. The Bullet body stays, so velocity() still answers with the last
// value.
void Rigidbody::Leave() {
    if (!m_world) return;
    m_world->m_impl->world.removeRigidBody(m_body.get());
    std::erase(m_world->m_bodies, this);
    m_world = nullptr;
    if (BoxCollider* c = m_collider) {
        // Both links are cut before Attach, so that the box no longer counts as this body's when
        // it settles back into the world.
        m_collider = nullptr;
        c->m_body = nullptr;
        c->Attach();  // the box stays behind as a static one (unless it is going too)
    }
}

// Unlike Join it keeps pose, velocities and pending forces. Outside the world there is nothing to
// rebuild, because the next Join configures the body from the same fields.
void Rigidbody::Rebuild() {
    if (!m_world) return;
    auto& world = m_world->m_impl->world;
    world.removeRigidBody(m_body.get());
    Configure();
    world.addRigidBody(m_body.get());
    WakeUp();
}

// Both callers run this while the body is out of the world. It sets everything from the fields, so
// it can follow a change of any of them.
void Rigidbody::Configure() {
    btCollisionShape* shape = m_collider ? m_collider->m_shape->shape() : m_noShape.get();
    m_body->setCollisionShape(shape);
    int flags = m_body->getCollisionFlags();
    if (m_kinematic) {
        // Mass 0 gives an infinite inertia: contacts and forces cannot push a kinematic body.
        // m_mass keeps the real value for the switch back.
        m_body->setMassProps(0, btVector3(0, 0, 0));
        m_body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic body must not fall asleep, or it would stop carrying along what it touches.
        m_body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(m_mass, inertia);
        m_body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Follows the flags written above, because setMassProps also clears Bullet's static flag
        // for a mass above 0.
        m_body->setMassProps(m_mass, inertia);
        // Forced, because the plain setter refuses to leave DISABLE_DEACTIVATION, the state a
        // kinematic body was in.
        m_body->forceActivationState(ACTIVE_TAG);
        m_body->setDeactivationTime(0);
    }
    m_body->updateInertiaTensor();
    if (m_useGravity) {
        m_body->setFlags(m_body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        m_body->setGravity(ToBt(m_world ? m_world->gravity() : Vec3{0, -9.81f, 0}));
    } else {
        // Without this flag addRigidBody would put the world's gravity back on the body.
        m_body->setFlags(m_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_body->setGravity(btVector3(0, 0, 0));
    }
    m_body->setDamping(BulletDamping(m_drag), BulletDamping(m_angularDrag));
    m_body->setSleepingThresholds(m_sleepLinear, m_sleepAngular);
    m_body->setFriction(m_collider ? m_collider->friction() : kNoColliderFriction);
    m_body->setRestitution(m_collider ? m_collider->restitution() : 0);
}

// ---- settings ----------------------------------------------------------------------------------

void Rigidbody::SetMass(float kg) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(kg > 0) || !std::isfinite(kg)) {
        Log::Error("Rigidbody::SetMass()[ mass must be above 0 ] : " + std::to_string(kg));
        return;
    }
    m_mass = kg;
    if (m_world) Rebuild();
}

void Rigidbody::SetDrag(float drag) {
    if (!CheckFinite(drag, "Rigidbody::SetDrag()")) return;
    m_drag = std::max(0.0f, drag);
    if (m_body) m_body->setDamping(BulletDamping(m_drag), BulletDamping(m_angularDrag));
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!CheckFinite(drag, "Rigidbody::SetAngularDrag()")) return;
    m_angularDrag = std::max(0.0f, drag);
    if (m_body) m_body->setDamping(BulletDamping(m_drag), BulletDamping(m_angularDrag));
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    if (!CheckFinite(radiansPerSecond, "Rigidbody::SetMaxAngularVelocity()")) return;
    m_maxAngularVelocity = std::max(0.0f, radiansPerSecond);
    // A lower limit takes hold of the present spin at once, not just of later changes.
    ClampSpin();
}

void Rigidbody::SetSleepThresholds(float metresPerSecond, float radiansPerSecond) {
    // One bad value leaves both thresholds as they were.
    if (!CheckFinite(metresPerSecond, "Rigidbody::SetSleepThresholds()") ||
        !CheckFinite(radiansPerSecond, "Rigidbody::SetSleepThresholds()"))
        return;
    m_sleepLinear = std::max(0.0f, metresPerSecond);
    m_sleepAngular = std::max(0.0f, radiansPerSecond);
    if (m_body) m_body->setSleepingThresholds(m_sleepLinear, m_sleepAngular);
}

void Rigidbody::SetSleepDelay(float seconds) {
    if (!CheckFinite(seconds, "Rigidbody::SetSleepDelay()")) return;
    // Nothing is passed to Bullet here; PreStep compares the calm time with this before every
    // step.
    m_sleepDelay = std::max(0.0f, seconds);
}

void Rigidbody::SetKinematic(bool on) {
    if (m_kinematic == on) return;
    m_kinematic = on;
    if (m_world) Rebuild();
}

void Rigidbody::SetUseGravity(bool on) {
    if (m_useGravity == on) return;
    m_useGravity = on;
    // Re-adding the body applies the new setting, and the wake-up in Rebuild lets a sleeping body
    // start to fall.
    if (m_world) Rebuild();
}

// ---- motion ------------------------------------------------------------------------------------

Vec3 Rigidbody::velocity() const { return m_body ? FromBt(m_body->getLinearVelocity()) : Vec3::Zero(); }

Vec3 Rigidbody::angularVelocity() const {
    return m_body ? FromBt(m_body->getAngularVelocity()) : Vec3::Zero();
}

void Rigidbody::SetVelocity(Vec3 v) {
    // Before the first Join there is no body and the value is dropped; Join would start it at rest
    // anyway.
    if (!m_body || !CheckFinite(v, "Rigidbody::SetVelocity()")) return;
    m_body->setLinearVelocity(ToBt(v));
    // A zero velocity neither wakes a sleeping body nor restarts its calm time.
    if (v != Vec3::Zero()) WakeUp();
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (!m_body || !CheckFinite(w, "Rigidbody::SetAngularVelocity()")) return;
    m_body->setAngularVelocity(ToBt(w));
    ClampSpin();
    if (w != Vec3::Zero()) WakeUp();
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) { Push(force, mode, false, "Rigidbody::AddForce()"); }

void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) {
    if (!m_body) return;
    // The direction is turned to world axes now, so a pending force does not follow a rotation
    // made before the step.
    AddForce(FromBt(quatRotate(m_body->getWorldTransform().getRotation(), ToBt(force))), mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) { Push(torque, mode, true, "Rigidbody::AddTorque()"); }

// A force (or with `angular` a torque): kept for the next step, or applied at once as an impulse or
// a change of velocity.
void Rigidbody::Push(Vec3 amount, ForceMode mode, bool angular, const char* where) {
    if (!m_world || m_kinematic || !CheckFinite(amount, where)) return;
    switch (mode) {
        case ForceMode::Force: {
            // Forces add up until PreStep: two calls with 5 N act as one of 10 N.
            Vec3& pending = angular ? m_pendingTorque : m_pendingForce;
            pending = pending + amount;
            break;
        }
        case ForceMode::Impulse:
            // Bullet scales an impulse by the inverse mass or inertia: 6 kg m/s on a 2 kg body
            // changes its velocity by 3 m/s.
            angular ? m_body->applyTorqueImpulse(ToBt(amount)) : m_body->applyCentralImpulse(ToBt(amount));
            break;
        case ForceMode::VelocityChange:
            if (angular)
                m_body->setAngularVelocity(m_body->getAngularVelocity() + ToBt(amount));
            else
                m_body->setLinearVelocity(m_body->getLinearVelocity() + ToBt(amount));
            break;
    }
    // Matters for the two modes that act at once; a pending torque is limited in PreStep.
    if (angular) ClampSpin();
    WakeUp();
}

// ---- pose --------------------------------------------------------------------------------------

Vec3 Rigidbody::position() const {
    return m_body && m_world ? FromBt(m_body->getWorldTransform().getOrigin())
                             : gameObject()->WorldPosition();
}

Quat Rigidbody::rotation() const {
    return m_body && m_world ? FromBt(m_body->getWorldTransform().getRotation())
                             : gameObject()->WorldRotation();
}

void Rigidbody::SetPosition(Vec3 p) {
    if (!CheckFinite(p, "Rigidbody::SetPosition()")) return;
    // The transform moves first, because Teleport remembers it as it stands and PreStep would
    // otherwise see a move by hand.
    gameObject()->SetWorldPosition(p);
    if (!m_world) return;
    btTransform t = m_body->getWorldTransform();
    t.setOrigin(ToBt(p));
    Teleport(t);
}

void Rigidbody::SetRotation(Quat q) {
    btTransform t = m_world ? m_body->getWorldTransform() : WorldTransformOf(*gameObject());
    btQuaternion r = ToBt(q);
    // The squared length is tested, so anything shorter than 1e-6 is refused: it has no usable
    // direction to normalize.
    if (!std::isfinite(r.length2()) || r.length2() < btScalar(1e-12)) {
        Log::Error("Rigidbody::SetRotation()[ not a rotation ]");
        return;
    }
    t.setRotation(r.normalized());
    SetWorldPose(*gameObject(), t);
    if (m_world) Teleport(t);
}

// Changes the pose and keeps the velocities. The object's transform must already be at t, since it
// is remembered here as the last one written.
void Rigidbody::Teleport(const btTransform& t) {
    m_body->setWorldTransform(t);
    m_body->setInterpolationWorldTransform(t);
    m_body->updateInertiaTensor();  // the world inertia follows the new rotation
    RememberTransform();
    WakeUp();
}

// Local values are kept, so a moving parent alone does not count as a move by hand.
void Rigidbody::RememberTransform() {
    m_writtenPosition = gameObject()->localPosition;
    m_writtenRotation = gameObject()->localRotation;
}

// ---- sleeping ----------------------------------------------------------------------------------

bool Rigidbody::IsSleeping() const {
    return m_body && m_world && m_body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (!m_world || m_kinematic) return;
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    m_body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (!m_world || m_kinematic) return;
    m_body->activate(true);
    // Otherwise the next PreStep would find the old calm time long enough and ask for sleep again.
    m_calm = 0;
}

// ---- the step ----------------------------------------------------------------------------------

void Rigidbody::ClampSpin() {
    if (!m_body) return;
    const btVector3 w = m_body->getAngularVelocity();
    const btScalar len = w.length();
    // Keeps the axis and shortens the spin: (0, 14, 0) with a limit of 7 becomes (0, 7, 0). The
    // limit is never negative, so len is above 0 here.
    if (len > m_maxAngularVelocity) m_body->setAngularVelocity(w * (m_maxAngularVelocity / len));
}

void Rigidbody::PreStep(float seconds) {
    GameObject& obj = *gameObject();
    if (m_kinematic) {
        // Bullet derives the kinematic body's velocity from where it was to where it is now.
        m_body->setWorldTransform(WorldTransformOf(obj));
        RememberTransform();
        return;
    }
    if (obj.localPosition != m_writtenPosition || obj.localRotation != m_writtenRotation)
        Teleport(WorldTransformOf(obj));
    // Comes after the teleport, so the force acts on the body at its new place.
    if (m_pendingForce != Vec3::Zero()) m_body->applyCentralForce(ToBt(m_pendingForce));
    // The step would add inverse inertia x torque x step to the spin before moving the body; doing
    // it here instead lets the spin limit apply before the body turns.
    if (m_pendingTorque != Vec3::Zero()) {
        // With inverse inertia 2, torque 3 and a step of 0.02 s the spin grows by 0.12 rad/s.
        m_body->setAngularVelocity(m_body->getAngularVelocity() +
                                   m_body->getInvInertiaTensorWorld() * ToBt(m_pendingTorque) * seconds);
        ClampSpin();
    }
    m_pendingForce = m_pendingTorque = Vec3::Zero();
    // The timer is overwritten before each step, so Bullet's own count never decides. It is either
    // past the limit or 0.
    if (m_body->getActivationState() != ISLAND_SLEEPING)
        m_body->setDeactivationTime(m_calm >= m_sleepDelay ? WantsSleepNow() : 0);
}

void Rigidbody::PostStep(float seconds) {
    // Also on the step it fell asleep: that step may still have moved it.
    if (m_kinematic) return;
    const bool sleeping = m_body->getActivationState() == ISLAND_SLEEPING;
    // A sleeping body reads as calm and its time keeps growing; left alone, it would send the body
    // back to sleep right after the hit.
    if (m_wasSleeping && !sleeping) m_calm = 0;  // woken by a body running into it
    m_wasSleeping = sleeping;
    // Squares are compared to spare the roots: 0.04 m/s gives 0.0016, below 0.05 squared, 0.0025.
    // A threshold of 0 is never undercut, so such a body does not become calm.
    const bool calm = m_body->getLinearVelocity().length2() < m_sleepLinear * m_sleepLinear &&
                      m_body->getAngularVelocity().length2() < m_sleepAngular * m_sleepAngular;
    // The calm must be unbroken; a single step above either threshold starts the count again.
    m_calm = calm ? m_calm + seconds : 0;
    ClampSpin();  // contacts may have spun it up
    SetWorldPose(*gameObject(), m_body->getWorldTransform());
    // Follows the write above, so that the step's own result is not taken for a move by hand.
    RememberTransform();
}

}  // namespace platform
