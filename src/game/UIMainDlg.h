// UIMainDlg: the main scene's hub screen: the tab strip that switches the panels, the top bar's
// shop and options buttons, the alarm badges and the back key's quit question.
#pragma once
#include <cstdint>
#include <vector>
#include "base/XcSingleton.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "ui/UIMsgBox.h"

namespace anvil {

class UIStrengthenDlg;
class UICastleDlg;
class UIEventDlg;
class UIWorkDlg;
class UIShopDlg;

class UIMainDlg : public MonoSingletonBase<UIMainDlg> {
public:
    enum class eSTATE { strengthen = 0, castle = 1, events = 2, work = 3, shop = 4 };

    platform::Button* btnOption = nullptr;
    platform::Button* btnInapp = nullptr;
    std::vector<platform::Toggle*> toggleTabList;  // in eSTATE order, as many as there are panels
    UIStrengthenDlg* strengthenDlg = nullptr;
    UICastleDlg* castleDlg = nullptr;
    UIEventDlg* eventDlg = nullptr;
    UIWorkDlg* workDlg = nullptr;
    UIShopDlg* shopDlg = nullptr;
    platform::GameObject* imageEventAlarm = nullptr;
    platform::GameObject* imageCastleAlarm = nullptr;
    platform::TweenPosition* tabPosition = nullptr;
    platform::Vec3 startPosition{-850, 0, 0};
    platform::Vec3 endPosition{0, 0, 0};
    int32_t showScore = 0;
    platform::Weak<UIMsgBox> m_msgBox;

    // Reads the save files when the scene was started directly; wires the buttons and tabs.
    void Awake() override;
    void Start() override;
    void Update(float seconds) override;

    void SetState(eSTATE state);
    void OnToggleTab(eSTATE tab, bool on);
    void OnToggleStrengthen(bool on) { OnToggleTab(eSTATE::strengthen, on); }
    void OnToggleCastle(bool on) { OnToggleTab(eSTATE::castle, on); }
    void OnToggleEvents(bool on) { OnToggleTab(eSTATE::events, on); }
    void OnToggleWork(bool on) { OnToggleTab(eSTATE::work, on); }
    void OnToggleShop(bool on) { OnToggleTab(eSTATE::shop, on); }
    void OnClickOption();
    void OnClick_Inapp();
    void ExitUpdate();
    // The events badge follows the finished expeditions.
    void UpdateAlarm();
    eSTATE getState() const { return m_state; }

private:
    eSTATE m_state = eSTATE::strengthen;
};

}  // namespace anvil
