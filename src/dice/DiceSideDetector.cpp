// Face reading: touching the table sets the die's face, leaving it clears the contact.
#include "dice/DiceSideDetector.h"

#include <string>

#include "dice/DiceObject.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TriggerVolume.h"

namespace anvil {

void DiceSideDetector::Awake() {
    auto* volume = gameObject()->GetComponent<platform::TriggerVolume>();
    if (!volume) {
        platform::Log::Error("DiceSideDetector::Awake()[ no TriggerVolume ] : " + gameObject()->name());
        return;
    }
    volume->filterTag = kTableTag;
    // The volume may outlive this component: the listeners hold it weakly.
    platform::Weak<DiceSideDetector> self(this);
    auto touch = [self](platform::GameObject* other, bool enter) {
        DiceSideDetector* d = self.Get();
        if (!d || !other || other->tag() != kTableTag) return;
        if (DiceObject* die = d->dice.Get()) {
            die->isEnter = enter;
            die->roll = d->sideNr;
        }
    };
    volume->onTriggerEnter.AddListener([touch](platform::GameObject* o) { touch(o, true); });
    volume->onTriggerExit.AddListener([touch](platform::GameObject* o) { touch(o, false); });
}

}  // namespace anvil
