// TriggerVolume: a box that bodies pass through and that reports which colliders it touches,
// optionally only those on objects with one tag (a die's face detector and the "Dice Table").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"

class btPairCachingGhostObject;

namespace platform {

class BoxShape;
class GameObject;
class PhysicsWorld;

// After every fixed step (once the bodies have moved) the volume follows its object's transform
// and tests for real overlaps: Enter on the first step a collider touches, Stay on each later
// step, Exit on the step it stops touching (also when that collider is switched off). A collider
// whose object is destroyed is forgotten without Exit. Within a step every volume's Exit reports
// come first, then the Enter reports, then the Stay reports. Disabling the volume forgets every contact
// silently, so enabling it again reports each touching collider afresh. Other trigger volumes are not seen.
class TriggerVolume : public Component {
public:
    TriggerVolume();
    ~TriggerVolume() override;

    // Only colliders on objects with this tag are reported; empty reports every collider.
    std::string filterTag;
    Event<GameObject*> onTriggerEnter;
    Event<GameObject*> onTriggerStay;
    Event<GameObject*> onTriggerExit;

    Vec3 size() const { return m_size; }
    void SetSize(Vec3 size);
    Vec3 center() const { return m_center; }
    void SetCenter(Vec3 center);

    // Colliders touching it as of the last step (after the filter).
    size_t contactCount() const { return m_contacts.size(); }
    bool IsTouching(const GameObject* obj) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;

    std::unique_ptr<BoxShape> m_shape;
    std::unique_ptr<btPairCachingGhostObject> m_ghost;
    PhysicsWorld* m_world = nullptr;
    Vec3 m_size = Vec3::One();
    Vec3 m_center;
    std::vector<Weak<GameObject>> m_contacts;  // in the order they began

    void Join();
    void Leave();
    void Reshape();
    // One contact report, delivered once every volume has been tested.
    enum class Report { Enter, Stay, Exit };
    struct Pending {
        Weak<TriggerVolume> volume;
        Report report;
        Weak<GameObject> other;
    };
    // Follows the transform, tests the overlaps and appends this step's reports.
    void Sense(std::vector<Pending>& out);
};

}  // namespace platform
