// Main screen.
#include "game/UIMainDlg.h"

#include "game/GameInfoMgr.h"
#include "core/ServerMgr.h"
#include "core/SoundMgr.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "missions/UIMisstionDlg.h"
#include "platform/Input.h"
#include "store/UIInappDlg.h"
#include "store/UIStorePieces.h"
#include "game/TableMgr.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"
#include "weapons/UIStrengthenDlg.h"
#include "work/UIWorkDlg.h"

namespace anvil {
using namespace platform;

void UIMainDlg::Awake() {
    MonoSingletonBase<UIMainDlg>::Awake();
    GameInfoMgr::Instance();  // the managements are tied to their files before they load
    if (!ServerMgr::isLogin) ServerMgr::Instance()->LoadData();
    Weak<UIMainDlg> self(this);
    // A shop button that carries the store's own opener needs no second one.
    if (btnInapp && !btnInapp->gameObject()->GetComponent<UIInappOpenButton>()) {
        btnInapp->onClick.AddListener([self] {
            if (self) self->OnClick_Inapp();
        });
        btnInapp->onClick.AddListener([] { SoundMgr::Instance()->PlayBtnSound(); });
    }
    // Tab i switches to state i; only the panels built so far have a tab.
    using Handler = void (UIMainDlg::*)(bool);
    const Handler handlers[] = {&UIMainDlg::OnToggleStrengthen, nullptr, nullptr, &UIMainDlg::OnToggleWork};
    for (size_t i = 0; i < toggleTabList.size() && i < std::size(handlers); ++i) {
        if (!toggleTabList[i] || !handlers[i]) continue;
        const Handler h = handlers[i];
        toggleTabList[i]->onValueChanged.AddListener([self, h](bool on) {
            if (self) (self.Get()->*h)(on);
        });
    }
}

void UIMainDlg::Start() {
    SetState(eSTATE::strengthen);
    if (imageEventAlarm) imageEventAlarm->SetActive(false);
    if (imageCastleAlarm) imageCastleAlarm->SetActive(false);
    showScore = GameInfoMgr::Instance()->gameData.getStrengthenGrade();
}

void UIMainDlg::Update(float) { ExitUpdate(); }

void UIMainDlg::SetState(eSTATE state) {
    m_state = state;
    if (tabPosition) {
        tabPosition->gameObject()->localPosition = startPosition;
        tabPosition->from = startPosition;
        tabPosition->to = endPosition;
        tabPosition->Restart();
    }
    if (strengthenDlg) strengthenDlg->Close();
    if (workDlg) workDlg->Close();
    if (state == eSTATE::strengthen && strengthenDlg) strengthenDlg->Open();
    if (state == eSTATE::work && workDlg) workDlg->Open();
}

void UIMainDlg::OnToggleStrengthen(bool on) {
    if (!on) return;
    SoundMgr::Instance()->PlaySound("Sound/SFX_FadeIn", {0, 0, 0}, WrapMode::Once);
    SetState(eSTATE::strengthen);
}

void UIMainDlg::OnToggleWork(bool on) {
    if (!on) return;
    SoundMgr::Instance()->PlaySound("Sound/SFX_FadeIn", {0, 0, 0}, WrapMode::Once);
    SetState(eSTATE::work);
}

void UIMainDlg::OnClick_Inapp() { UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH); }

void UIMainDlg::ResetTextString() {
    std::vector<UIShowText*> labels;
    gameObject()->GetComponentsInChildren(labels, true);
    for (UIShowText* label : labels) label->ResetText();
    // The missions screen writes its own texts: open it again so they follow.
    if (UIMisstionDlg* missions = UIMisstionDlg::Instance()) missions->Open();
}

void UIMainDlg::ExitUpdate() {
    if (!engine().input().GetBackKeyDown() || m_msgBox) return;
    m_msgBox = UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "",
                                                   TableMgr::Instance()->stringTable.GetText(1043),
                                                   [] { Engine::Current().RequestQuit(); });
}

}  // namespace anvil
