// The physics world's lifetime and fixed step, the box shape, pose conversions, face reading.
#include "platform/Physics.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PhysicsBullet.h"
#include "platform/Rigidbody.h"
#include "platform/TriggerVolume.h"

namespace platform {

// ---- the world ---------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    // The engine's fixed-step hook holds the only strong reference; an entry of an engine that
    // is gone has expired and is never confused with a later engine at the same address.
    static std::vector<std::pair<const Engine*, std::weak_ptr<PhysicsWorld>>> worlds;
    std::erase_if(worlds, [](auto& e) { return e.second.expired(); });
    for (auto& [owner, weak] : worlds)
        if (owner == &engine)
            if (auto world = weak.lock()) return *world;
    std::shared_ptr<PhysicsWorld> world(new PhysicsWorld());
    engine.AddFixedStepHook([world](float seconds) { world->Step(seconds); });
    worlds.emplace_back(&engine, world);
    return *world;
}

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) { m_impl->world.setGravity(ToBt(m_gravity)); }

PhysicsWorld::~PhysicsWorld() {
    // Components leave when disabled, and the engine disables every one before this runs.
    if (m_impl->world.getNumCollisionObjects() != 0)
        Log::Error("PhysicsWorld::~PhysicsWorld()[ objects left in the world ] : " +
                   std::to_string(m_impl->world.getNumCollisionObjects()));
}

void PhysicsWorld::SetGravity(Vec3 g) {
    if (!CheckFinite(g, "PhysicsWorld::SetGravity()")) return;
    m_gravity = g;
    // Bullet hands the new gravity to awake bodies only.
    for (Rigidbody* b : m_bodies) b->WakeUp();
    m_impl->world.setGravity(ToBt(g));
}

size_t PhysicsWorld::objectCount() const {
    return static_cast<size_t>(m_impl->world.getNumCollisionObjects());
}

void PhysicsWorld::Step(float seconds) {
    ++m_steps;
    for (Rigidbody* b : m_bodies) b->PreStep(seconds);
    for (BoxCollider* c : m_statics) c->PreStep();
    // Exactly one step of `seconds`: no sub-stepping, no interpolated poses.
    m_impl->world.stepSimulation(seconds, 0);
    for (Rigidbody* b : m_bodies) b->PostStep(seconds);
    if (m_triggers.empty()) return;

    // The volumes test against where the bodies are now, not where the step found them.
    for (Rigidbody* b : m_bodies)
        if (b->m_body->isActive()) m_impl->world.updateSingleAabb(b->m_body.get());
    std::vector<TriggerVolume::Pending> reports;
    for (TriggerVolume* t : m_triggers) t->Sense(reports);
    // A step's endings go out before its beginnings, across all volumes: a listener that keeps
    // the latest contact of several volumes (a die's faces) ends with one that is still there.
    std::stable_sort(
        reports.begin(), reports.end(), [](const TriggerVolume::Pending& a, const TriggerVolume::Pending& b) {
            auto rank = [](TriggerVolume::Report r) {
                return r == TriggerVolume::Report::Exit ? 0 : r == TriggerVolume::Report::Enter ? 1 : 2;
            };
            return rank(a.report) < rank(b.report);
        });
    // Listeners may disable, destroy or add anything: the reports hold weak handles only.
    for (auto& r : reports) {
        TriggerVolume* volume = r.volume.Get();
        GameObject* other = r.other.Get();
        if (!volume || !volume->m_world || !other) continue;  // a listener switched it off
        switch (r.report) {
            case TriggerVolume::Report::Enter: volume->onTriggerEnter.Invoke(other); break;
            case TriggerVolume::Report::Stay: volume->onTriggerStay.Invoke(other); break;
            case TriggerVolume::Report::Exit: volume->onTriggerExit.Invoke(other); break;
        }
    }
}

// ---- shapes and poses --------------------------------------------------------------------------

void BoxShape::Build(Vec3 size, Vec3 center, Vec3 scale) {
    const Vec3 scaled = size.Scale(scale);
    constexpr float kMinHalf = 0.0005f;  // Bullet needs a box with some thickness
    btVector3 half(std::max(std::abs(scaled.x) / 2, kMinHalf), std::max(std::abs(scaled.y) / 2, kMinHalf),
                   std::max(std::abs(scaled.z) / 2, kMinHalf));
    m_compound.reset();
    m_box = std::make_unique<btBoxShape>(half);
    // Bullet keeps its margin inside a box; a small box gets a margin to match, so it stays a box.
    m_box->setMargin(std::min(btScalar(0.04), half.minAxis() * btScalar(0.2)));
    const Vec3 offset = center.Scale(scale);
    if (offset != Vec3::Zero()) {
        m_compound = std::make_unique<btCompoundShape>(false, 1);
        btTransform local;
        local.setIdentity();
        local.setOrigin(ToBt(offset));
        m_compound->addChildShape(local, m_box.get());
    }
}

btCollisionShape* BoxShape::shape() const {
    if (m_compound) return m_compound.get();
    return m_box.get();
}

btTransform WorldTransformOf(const GameObject& obj) {
    btQuaternion q = ToBt(obj.WorldRotation());
    const btScalar len2 = q.length2();
    if (!(len2 > btScalar(1e-12)) || !std::isfinite(len2))
        q = btQuaternion::getIdentity();
    else
        q /= btSqrt(len2);
    Vec3 p = obj.WorldPosition();
    if (!IsFinite(p)) p = Vec3::Zero();
    return btTransform(q, ToBt(p));
}

void SetWorldPose(GameObject& obj, const btTransform& t) {
    obj.SetWorldPosition(FromBt(t.getOrigin()));
    const Quat world = FromBt(t.getRotation());
    if (GameObject* parent = obj.parent()) {
        const Quat p = parent->WorldRotation();
        obj.localRotation = Quat{-p.x, -p.y, -p.z, p.w} * world;
    } else {
        obj.localRotation = world;
    }
}

bool CheckFinite(float v, const char* operation) {
    if (IsFinite(v)) return true;
    Log::Error(std::string(operation) + "[ not a finite number ]");
    return false;
}

bool CheckFinite(Vec3 v, const char* operation) {
    if (IsFinite(v)) return true;
    Log::Error(std::string(operation) + "[ not a finite vector ]");
    return false;
}

Vec3 CheckSize(Vec3 size, const char* operation) {
    if (size.x >= 0 && size.y >= 0 && size.z >= 0) return size;
    Log::Warning(std::string(operation) + "[ negative size made positive ]");
    return {std::abs(size.x), std::abs(size.y), std::abs(size.z)};
}

bool SetFinite(Vec3& field, Vec3 value, const char* operation) {
    if (!CheckFinite(value, operation)) return false;
    field = value;
    return true;
}

bool SetBoxSize(Vec3& field, Vec3 size, const char* operation) {
    if (!CheckFinite(size, operation)) return false;
    field = CheckSize(size, operation);
    return true;
}

// ---- reading a die -----------------------------------------------------------------------------

Vec3 FaceNormal(BoxFace face) {
    switch (face) {
        case BoxFace::PosX: return {1, 0, 0};
        case BoxFace::NegX: return {-1, 0, 0};
        case BoxFace::PosY: return {0, 1, 0};
        case BoxFace::NegY: return {0, -1, 0};
        case BoxFace::PosZ: return {0, 0, 1};
        case BoxFace::NegZ: return {0, 0, -1};
    }
    return {0, 1, 0};
}

BoxFace UpFace(Quat rotation, Vec3 up) {
    constexpr BoxFace kFaces[] = {BoxFace::PosX, BoxFace::NegX, BoxFace::PosY,
                                  BoxFace::NegY, BoxFace::PosZ, BoxFace::NegZ};
    BoxFace best = BoxFace::PosY;
    float bestDot = -2;
    for (BoxFace f : kFaces) {
        const Vec3 n = rotation.Rotate(FaceNormal(f));
        const float d = n.x * up.x + n.y * up.y + n.z * up.z;
        if (d > bestDot) {
            bestDot = d;
            best = f;
        }
    }
    return best;
}

}  // namespace platform
