// UIHaveGoldShow and UIHaveCashShow: labels that show the purse's gold and cash every frame; a
// tap on the balance shows its exact figure (Korean money is written in units, the top groups only).
#pragma once
#include "platform/Component.h"
#include "platform/Widgets.h"

namespace anvil {

class UIHaveGoldShow : public platform::Component {
public:
    platform::Text* textShow = nullptr;   // default: the label on the same object
    platform::Button* btnFull = nullptr;  // optional: shows the exact figure
    void Awake() override;
    void Update(float seconds) override;
    void OnClickFull();
};

class UIHaveCashShow : public platform::Component {
public:
    platform::Text* textShow = nullptr;   // default: the label on the same object
    platform::Button* btnFull = nullptr;  // optional: shows the exact figure
    void Awake() override;
    void Update(float seconds) override;
    void OnClickFull();
};

}  // namespace anvil
