// Rigidbody: a body of the physics world moved by gravity, forces and contacts; after every fixed
// step its pose is written to the object's transform.
#pragma once

#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Physics.h"

class btRigidBody;
class btEmptyShape;
class btTransform;

namespace platform {

class BoxCollider;

// The body collides through the BoxCollider on its own object (without one it only falls). It is
// in the world while enabled on an active object; enabling it again starts it at rest from the
// transform. Moving the object's transform by hand teleports the body there before the next step;
// a kinematic body follows its transform every step and pushes dynamic bodies it meets.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return m_mass; }
    void SetMass(float kg);  // must be > 0; otherwise logged and kept
    // Linear drag: each step the velocity loses drag x step of itself (0 = none, the default).
    float drag() const { return m_drag; }
    void SetDrag(float drag);
    float angularDrag() const { return m_angularDrag; }  // the same for spin; default 0.05
    void SetAngularDrag(float drag);
    bool isKinematic() const { return m_kinematic; }
    void SetKinematic(bool on);
    bool useGravity() const { return m_useGravity; }
    void SetUseGravity(bool on);
    // Spin is held to this many rad/s (default 7), so a hard-thrown die tumbles visibly.
    float maxAngularVelocity() const { return m_maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond);

    // World-space velocity (m/s) and angular velocity (rad/s). Setting one wakes the body.
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);

    // A force (world axes) through the centre of mass. ForceMode::Force acts during exactly the
    // next fixed step (Bullet clears forces after each step, so it is added right before it);
    // the other modes change the velocity at once.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // The same in the body's own axes.
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // A torque in world axes, with the same modes.
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    // The body's world pose. Setting it teleports the body and its object there.
    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);

    // A body whose speed and spin stay below the sleep thresholds for the sleep delay sleeps (its
    // velocities read zero) until something wakes it: a force, a teleport, a body running into it.
    // Defaults: 0.05 m/s, 0.1 rad/s, 2 s.
    float sleepLinearThreshold() const { return m_sleepLinear; }
    float sleepAngularThreshold() const { return m_sleepAngular; }
    void SetSleepThresholds(float metresPerSecond, float radiansPerSecond);
    float sleepDelay() const { return m_sleepDelay; }
    void SetSleepDelay(float seconds);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // The collider the body collides through, if any.
    BoxCollider* collider() const { return m_collider; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class BoxCollider;

    void Push(Vec3 amount, ForceMode mode, bool angular, const char* where);

    PhysicsWorld* m_world = nullptr;  // set while the body is in it
    std::unique_ptr<btEmptyShape> m_noShape;
    std::unique_ptr<btRigidBody> m_body;
    BoxCollider* m_collider = nullptr;
    float m_mass = 1;
    float m_drag = 0;
    float m_angularDrag = 0.05f;
    float m_maxAngularVelocity = 7;
    bool m_kinematic = false;
    bool m_useGravity = true;
    float m_sleepLinear = 0.05f;
    float m_sleepAngular = 0.1f;
    float m_sleepDelay = 2;
    float m_calm = 0;  // seconds spent below the sleep thresholds
    bool m_wasSleeping = false;
    Vec3 m_pendingForce, m_pendingTorque;
    // The transform as the last step left it: anything else means the object was moved by hand.
    Vec3 m_writtenPosition;
    Quat m_writtenRotation;

    void Join();
    void Leave();
    // Out of the world, re-shaped and re-weighed, back in: for changes Bullet takes only outside.
    void Rebuild();
    void Configure();  // shape, mass, inertia, flags, damping, material from the current settings
    void Teleport(const btTransform& t);
    void RememberTransform();
    void ClampSpin();
    void PreStep(float seconds);   // moved transform in, pending force and torque applied
    void PostStep(float seconds);  // pose out to the transform, the calm time counted
};

}  // namespace platform
