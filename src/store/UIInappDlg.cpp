// Shop dialog: opening, pages and toggles.
#include "store/UIInappDlg.h"
#include "ui/UIBackAction.h"

#include "base/ResUtil.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/Binding.h"

namespace anvil {

// Keeps one shop dialog and switches it between three pages. OpenDlg makes it when s_instance is
// empty, Awake binds the fields and sets s_instance, and Open then picks the page and restarts the
// tween. The toggles' handlers swap pages after that, and Close hides the object so the next
// OpenDlg can reuse it.
void UIInappDlg::OpenDlg(eSTATE state) {
    if (!s_instance && !ResUtil::OpenDialog<UIInappDlg>(
                           "UI/UIInappDlg", "UIMsgBoxMgr::OpenLoadingImg()[ null == attachUI ]", std::nullopt,
                           "UIInappDlg::OpenDlg()[ null == UIInappDlg ] : UI/UIInappDlg"))
        return;
    s_instance->Open(state);
}

void UIInappDlg::Awake() {
    if (!FieldsBound(*this, "UIInappDlg::Awake()",
                     {ANVIL_BOUND(btnClose), ANVIL_BOUND(openTween), ANVIL_BOUND(cashShopDlg),
                      ANVIL_BOUND(goldShopDlg), ANVIL_BOUND(etcShopDlg), ANVIL_BOUND(toggleCash),
                      ANVIL_BOUND(toggleGold), ANVIL_BOUND(toggleTime)}))
        return;
    // Set after the field check, so a dialog with a missing field is not handed out by Instance().
    s_instance = this;
    // The page toggles are one group: the page pressed clicks, the one it turns off does not.
    OnToggle(toggleCash, this, &UIInappDlg::OnToggleCash);
    OnToggle(toggleGold, this, &UIInappDlg::OnToggleGold);
    OnToggle(toggleTime, this, &UIInappDlg::OnToggleTime);
    cashShopDlg->SetActive(true);
    goldShopDlg->SetActive(false);
    BindClose(btnClose, this, &UIInappDlg::Close);
}

void UIInappDlg::Open(eSTATE state) {
    gameObject()->SetActive(true);
    gameObject()->localPosition = {0, 0, -1000};
    openTween->Restart();
    // Two pages can be opened from outside: a state other than CASH gives gold, and the third page
    // is reached by its toggle.
    const bool cash = state == eSTATE::CASH;
    // Set quietly: the pages follow below, and an opening plays no toggle sound.
    toggleCash->SetIsOn(cash, false);
    toggleGold->SetIsOn(!cash, false);
    toggleTime->SetIsOn(false, false);
    cashShopDlg->SetActive(cash);
    goldShopDlg->SetActive(!cash);
    etcShopDlg->SetActive(false);
}

void UIInappDlg::Close() { gameObject()->SetActive(false); }

void UIInappDlg::OnToggleCash(bool on) {
    cashShopDlg->SetActive(on);
    goldShopDlg->SetActive(!on);
    etcShopDlg->SetActive(false);
}

void UIInappDlg::OnToggleGold(bool on) {
    goldShopDlg->SetActive(on);
    cashShopDlg->SetActive(!on);
    etcShopDlg->SetActive(false);
}

// Unlike the other two handlers, turning this one off shows no page in its place.
void UIInappDlg::OnToggleTime(bool on) {
    cashShopDlg->SetActive(false);
    goldShopDlg->SetActive(false);
    etcShopDlg->SetActive(on);
}

}  // namespace anvil
