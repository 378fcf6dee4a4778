// UIShowText: binds a label to a text number and fills it from the text table.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace anvil {

class UIShowText : public platform::Component {
public:
    platform::Weak<platform::Text> textDest;  // none set: the label on this object
    int32_t tableIdx = 0;

    void Awake() override;
    void Start() override { ResetText(); }
    // Re-reads the text of `tableIdx` into the label, when there is one.
    void ResetText();
};

}  // namespace anvil
