// UIInappDlg: the shop dialog. Three pages chosen by toggles: cash (a rewarded advertisement),
// gold (gold for cash) and a third page. Every shortage of the game opens it on its cash or gold
// page; one instance at a time, made on first use and hidden (not destroyed) when closed.
#pragma once

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace anvil {

class UIInappDlg : public platform::Component {
public:
    enum class eSTATE { CASH = 0, GOLD = 1 };

    platform::Button* btnClose = nullptr;
    platform::TweenScale* openTween = nullptr;  // restarted on each opening
    platform::GameObject* cashShopDlg = nullptr;
    platform::GameObject* goldShopDlg = nullptr;
    platform::GameObject* etcShopDlg = nullptr;
    platform::Toggle* toggleCash = nullptr;
    platform::Toggle* toggleGold = nullptr;
    platform::Toggle* toggleTime = nullptr;

    // Opens on the page of `state`, making the dialog under the screen root first if needed.
    static void OpenDlg(eSTATE state);
    // The open (or hidden) dialog of the current scene, if any.
    static UIInappDlg* Instance() { return s_instance.Get(); }

    void Open(eSTATE state);
    void Close();

    void Awake() override;

private:
    static inline platform::Weak<UIInappDlg> s_instance;
    void OnToggleCash(bool on);
    void OnToggleGold(bool on);
    void OnToggleTime(bool on);
};

}  // namespace anvil
