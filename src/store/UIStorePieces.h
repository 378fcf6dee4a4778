// The store's pieces on the main screen: the shop button, the owned-product indicator, the
// floating present (an interstitial for 1 to 3 cash) and the banner strip.
#pragma once

#include <cstdint>

#include "platform/Widgets.h"

namespace anvil {

// Opens the shop dialog on its cash page.
class UIInappOpenButton : public platform::Component {
public:
    platform::Button* btnInapp = nullptr;  // default: the button of this object
    void Awake() override;
};

// Shows the time left until the next payment of the last owned periodic product.
class UICashItemDlg : public platform::Component {
public:
    platform::GameObject* cashItemObject = nullptr;
    platform::Text* textRemainTime = nullptr;
    void Awake() override;
    void Start() override;
    void Update(float seconds) override;
};

// Hidden for 30 to 99 seconds after the scene starts; a touch shows an interstitial and, only
// when one was shown, pays 1 to 3 cash and hides it again for 30 to 299 seconds.
class UIPresent : public platform::Component {
public:
    platform::GameObject* show = nullptr;
    platform::Button* btnClick = nullptr;
    platform::Text* textCount = nullptr;
    int32_t m_count = 1;
    int32_t m_maxCount = 3;
    float m_time = 0;
    float m_maxtime = 0;

    void Awake() override;
    void Update(float seconds) override;
    void OnClickGift();
};

// Puts the advertising banner up as the main screen starts. The banner is kept across scene
// loads and stays up in the other scenes too; a new start of the main screen replaces it.
class UIBannerAds : public platform::Component {
public:
    void Start() override;
};

}  // namespace anvil
