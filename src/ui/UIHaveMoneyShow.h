// UIHaveGoldShow and UIHaveCashShow: labels that show the purse's gold and cash every frame.
#pragma once
#include "platform/Component.h"
#include "platform/Widgets.h"

namespace anvil {

class UIHaveGoldShow : public platform::Component {
public:
    platform::Text* textShow = nullptr;  // default: the label on the same object
    void Awake() override;
    void Update(float seconds) override;
};

class UIHaveCashShow : public platform::Component {
public:
    platform::Text* textShow = nullptr;  // default: the label on the same object
    void Awake() override;
    void Update(float seconds) override;
};

}  // namespace anvil
