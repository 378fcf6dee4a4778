// PhysicsWorld: the engine's rigid-body world (one per Engine, stepped on every 50 Hz fixed step),
// the force modes, and reading which face of a box points up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Math.h"

namespace platform {

class Engine;
class Rigidbody;
class BoxCollider;
class TriggerVolume;

// How AddForce and AddTorque act on a body.
enum class ForceMode {
    Force,           // newtons (newton-metres), acting during the next fixed step only
    Impulse,         // newton-seconds, changes the velocity at once
    VelocityChange,  // metres (radians) per second added at once, whatever the mass
};

class PhysicsWorld {
public:
    // The engine's world, made on first use and hooked to its fixed step. It lives exactly as long
    // as the engine: the hook owns it, so it goes after the engine has destroyed every object.
    static PhysicsWorld& Of(Engine& engine);

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const { return m_gravity; }
    // Applies to every body that uses gravity; a non-finite value is logged and ignored.
    void SetGravity(Vec3 g);

    // Collision objects in the simulation (bodies, static colliders and trigger volumes).
    size_t objectCount() const;
    uint64_t stepCount() const { return m_steps; }

    struct Impl;  // the Bullet objects (PhysicsBullet.h), shared with the components

private:
    friend class Rigidbody;
    friend class BoxCollider;
    friend class TriggerVolume;

    PhysicsWorld();
    // One fixed step: pending forces and moved transforms go in, exactly one simulation step of
    // `seconds`, transforms come back out, trigger volumes report their contacts.
    void Step(float seconds);

    std::unique_ptr<Impl> m_impl;
    Vec3 m_gravity{0, -9.81f, 0};
    uint64_t m_steps = 0;
    // In the order they joined, so every run steps them alike.
    std::vector<Rigidbody*> m_bodies;
    std::vector<BoxCollider*> m_statics;
    std::vector<TriggerVolume*> m_triggers;
};

// A box's six faces, named by their outward normal in the box's own axes.
enum class BoxFace { PosX, NegX, PosY, NegY, PosZ, NegZ };

// The face whose outward normal points most nearly along `up` once the box has `rotation`
// (the face a die shows). Ties go to the first face in the order above.
BoxFace UpFace(Quat rotation, Vec3 up = {0, 1, 0});
// The face's outward normal in the box's own axes.
Vec3 FaceNormal(BoxFace face);

}  // namespace platform
