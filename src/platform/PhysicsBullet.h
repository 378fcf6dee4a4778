// Engine-internal: the Bullet objects behind PhysicsWorld, conversions between our maths and
// Bullet's, and the box shape colliders and trigger volumes build. Only src/platform/*.cpp use it.
#pragma once

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Physics.h"

namespace platform {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

inline bool IsFinite(float f) { return std::isfinite(f); }
inline bool IsFinite(Vec3 v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }

// Trigger volumes test their contacts themselves once the bodies have moved, so the step's own
// narrow phase skips every pair that has one (they would only cost time there).
class TriggerSkippingDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
            b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    TriggerSkippingDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btGhostPairCallback ghostPairs;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};  // declared last: goes first

    Impl() { broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs); }
};

// A box of `size` centred on `center` in the object's own units, scaled by its world scale. A box
// off centre is a compound holding the offset box.
class BoxShape {
public:
    void Build(Vec3 size, Vec3 center, Vec3 scale);
    btCollisionShape* shape() const;
    bool built() const { return m_box != nullptr; }

private:
    std::unique_ptr<btBoxShape> m_box;
    std::unique_ptr<btCompoundShape> m_compound;
};

// The object's world pose as a Bullet transform (a degenerate rotation reads as none).
btTransform WorldTransformOf(const GameObject& obj);
// Puts the object at a world pose (its parent's transform undone).
void SetWorldPose(GameObject& obj, const btTransform& t);

// The Bullet object a component joins the world with, made on its first join and pointing back
// at `owner`; kept across leaving and joining again.
template <class T>
T& MadeOnce(std::unique_ptr<T>& object, GameObject* owner) {
    if (!object) {
        object = std::make_unique<T>();
        object->setUserPointer(owner);
    }
    return *object;
}

// Checked setters' shared fallbacks: one log line naming the operation, then the old value stays.
bool CheckFinite(float v, const char* operation);
bool CheckFinite(Vec3 v, const char* operation);
// Negative components become positive (a box has no inside-out); logged once per call.
Vec3 CheckSize(Vec3 size, const char* operation);
// The setters of a box's centre and size: `field` takes the value and true comes back, unless it
// is not finite (logged, the field keeps its value); a size goes through CheckSize.
bool SetFinite(Vec3& field, Vec3 value, const char* operation);
bool SetBoxSize(Vec3& field, Vec3 size, const char* operation);

}  // namespace platform
