// BoxCollider: a solid box other bodies bounce off. It moves with the Rigidbody on its object, or
// stands still (a table, a floor, a wall) when the object has none.
#pragma once

#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"

class btCollisionObject;

namespace platform {

class BoxShape;
class GameObject;
class PhysicsWorld;
class Rigidbody;

class BoxCollider : public Component {
public:
    BoxCollider();
    ~BoxCollider() override;

    // Size and centre in the object's own units; the object's world scale applies on top, as
    // it stands when the collider is enabled or changed.
    Vec3 size() const { return m_size; }
    void SetSize(Vec3 size);
    Vec3 center() const { return m_center; }
    void SetCenter(Vec3 center);
    // Surface material; Bullet multiplies the two values of a touching pair.
    float friction() const { return m_friction; }
    void SetFriction(float friction);
    float restitution() const { return m_restitution; }
    void SetRestitution(float restitution);

    // The body this collider moves with (an enabled Rigidbody on the same object), if any.
    Rigidbody* attachedRigidbody() const { return m_body; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    std::unique_ptr<BoxShape> m_shape;
    std::unique_ptr<btCollisionObject> m_static;  // used while no body carries the box
    PhysicsWorld* m_world = nullptr;              // set while the static box is in it
    Rigidbody* m_body = nullptr;
    bool m_live = false;  // between OnEnable and OnDisable
    Vec3 m_size = Vec3::One();
    Vec3 m_center;
    float m_friction = 0.6f;
    float m_restitution = 0;
    // The transform the static box was placed from: a change moves the box before the next step.
    Vec3 m_placedPosition;
    Quat m_placedRotation;

    // The first enabled box on the object that no other body has taken.
    static BoxCollider* LiveOn(const GameObject& obj);
    // Joins the body on this object, or stands alone as a static box.
    void Attach();
    void JoinStatic();
    void LeaveStatic();
    void ShapeChanged();  // size or centre: the box is built again and its owner takes it
    void MaterialChanged();
    void PreStep();  // a static box follows a moved transform
};

}  // namespace platform
