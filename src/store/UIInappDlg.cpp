// Shop dialog: opening, pages and toggles.
#include "store/UIInappDlg.h"

#include "core/ResUtil.h"
#include "core/SoundMgr.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace anvil {

void UIInappDlg::OpenDlg(eSTATE state) {
    if (!s_instance) {
        platform::GameObject* attach = platform::Engine::Current().FindWithTag("AttachUI");
        if (!attach) {
            platform::Log::Error("UIMsgBoxMgr::OpenLoadingImg()[ null == attachUI ]");
            return;
        }
        platform::GameObject* obj = ResUtil::CreateObject("UI/UIInappDlg", attach);
        if (!obj) return;
        if (!obj->GetComponent<UIInappDlg>()) {
            platform::Log::Error("UIInappDlg::OpenDlg()[ null == UIInappDlg ] : UI/UIInappDlg");
            platform::Engine::Current().Destroy(obj);
            return;
        }
    }
    s_instance->Open(state);
}

void UIInappDlg::Awake() {
    s_instance = this;
    platform::Weak<UIInappDlg> self(this);
    auto bind = [self](platform::Toggle* t, void (UIInappDlg::*handler)(bool)) {
        if (!t) return;
        t->onValueChanged.AddListener([self, handler](bool on) {
            if (self) (self.Get()->*handler)(on);
        });
    };
    bind(toggleCash, &UIInappDlg::OnToggleCash);
    bind(toggleGold, &UIInappDlg::OnToggleGold);
    bind(toggleTime, &UIInappDlg::OnToggleTime);
    if (cashShopDlg) cashShopDlg->SetActive(true);
    if (goldShopDlg) goldShopDlg->SetActive(false);
    if (btnClose) {
        btnClose->onClick.AddListener([self] {
            if (self) self->Close();
        });
        btnClose->onClick.AddListener([] { SoundMgr::Instance()->PlayBtnSound(); });
    }
}

void UIInappDlg::Open(eSTATE state) {
    gameObject()->SetActive(true);
    gameObject()->localPosition = {0, 0, -1000};
    if (openTween) openTween->Restart();
    const bool cash = state == eSTATE::CASH;
    // Set quietly: the pages follow below, and an opening plays no toggle sound.
    if (toggleCash) toggleCash->SetIsOn(cash, false);
    if (toggleGold) toggleGold->SetIsOn(!cash, false);
    if (toggleTime) toggleTime->SetIsOn(false, false);
    if (cashShopDlg) cashShopDlg->SetActive(cash);
    if (goldShopDlg) goldShopDlg->SetActive(!cash);
    if (etcShopDlg) etcShopDlg->SetActive(false);
}

void UIInappDlg::Close() { gameObject()->SetActive(false); }

void UIInappDlg::OnToggleCash(bool on) {
    if (on) SoundMgr::Instance()->PlayBtnSound();
    if (cashShopDlg) cashShopDlg->SetActive(on);
    if (goldShopDlg) goldShopDlg->SetActive(!on);
    if (etcShopDlg) etcShopDlg->SetActive(false);
}

void UIInappDlg::OnToggleGold(bool on) {
    if (on) SoundMgr::Instance()->PlayBtnSound();
    if (goldShopDlg) goldShopDlg->SetActive(on);
    if (cashShopDlg) cashShopDlg->SetActive(!on);
    if (etcShopDlg) etcShopDlg->SetActive(false);
}

void UIInappDlg::OnToggleTime(bool on) {
    if (on) SoundMgr::Instance()->PlayBtnSound();
    if (cashShopDlg) cashShopDlg->SetActive(false);
    if (goldShopDlg) goldShopDlg->SetActive(false);
    if (etcShopDlg) etcShopDlg->SetActive(on);
}

}  // namespace anvil
