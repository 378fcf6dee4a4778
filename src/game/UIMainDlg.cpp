// Main screen.
#include "game/UIMainDlg.h"
#include "ui/UIBackAction.h"

#include "castles/UICastleDlg.h"
#include "core/ServerMgr.h"
#include "core/SoundMgr.h"
#include "events/EventManagement.h"
#include "events/UIEventDlg.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "game/UIOptionDlg.h"
#include "missions/UIMisstionDlg.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "store/UIInappDlg.h"
#include "store/UIStorePieces.h"
#include "ui/Binding.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"
#include "weapons/UIShopDlg.h"
#include "weapons/UIStrengthenDlg.h"
#include "work/UIWorkDlg.h"

namespace anvil {
using namespace platform;

void UIMainDlg::Awake() {
    if (!FieldsBound(*this, "UIMainDlg::Awake()",
                     {ANVIL_BOUND(btnInapp), ANVIL_BOUND(strengthenDlg),
                      // The tabs of panels not built yet are empty places; the forge tab is first.
                      BoundField{"toggleTabList", !toggleTabList.empty() && toggleTabList.front()},
                      ANVIL_BOUND(imageEventAlarm), ANVIL_BOUND(imageCastleAlarm), ANVIL_BOUND(tabPosition)}))
        return;
    MonoSingletonBase<UIMainDlg>::Awake();
    GameInfoMgr::Instance();  // the managements are tied to their files before they load
    if (!ServerMgr::isLogin) ServerMgr::Instance()->LoadData();
    // A shop button that carries the store's own opener needs no second one.
    if (!btnInapp->gameObject()->GetComponent<UIInappOpenButton>())
        OnClick(btnInapp, this, &UIMainDlg::OnClick_Inapp);
    OnClick(btnOption, this, &UIMainDlg::OnClickOption);
    // Tab i switches to state i; only the panels built so far have a tab. The tab plays its own sound.
    using Handler = void (UIMainDlg::*)(bool);
    const Handler handlers[] = {&UIMainDlg::OnToggleStrengthen, &UIMainDlg::OnToggleCastle,
                                &UIMainDlg::OnToggleEvents, &UIMainDlg::OnToggleWork,
                                &UIMainDlg::OnToggleShop};
    for (size_t i = 0; i < toggleTabList.size() && i < std::size(handlers); ++i)
        if (handlers[i]) OnToggle(toggleTabList[i], this, handlers[i], Click::none);
    // The shop's greeting reports the grades gained since the score remembered here.
    if (shopDlg) shopDlg->showScore = &showScore;
}

void UIMainDlg::Start() {
    // The forge's tune, once: the music player lives across scenes and keeps playing.
    SoundMgr& sound = *SoundMgr::Instance();
    if (!sound.isPlayBgm()) sound.PlayBGM("Sound/BGM_Forge");
    SetState(eSTATE::strengthen);
    imageEventAlarm->SetActive(false);
    imageCastleAlarm->SetActive(false);
    showScore = GameInfoMgr::Instance()->gameData.getStrengthenGrade();
}

void UIMainDlg::Update(float) {
    ExitUpdate();
    UpdateAlarm();
}

void UIMainDlg::UpdateAlarm() {
    // The castle badge: the store has reached its capacity; the events badge: a finished event waits.
    const bool full = GameInfoMgr::Instance()->castleData.IsFull();
    if (imageCastleAlarm->activeSelf() != full) imageCastleAlarm->SetActive(full);
    const bool finished = GameInfoMgr::Instance()->eventData.IsCompleteEvent();
    if (imageEventAlarm->activeSelf() != finished) imageEventAlarm->SetActive(finished);
}

void UIMainDlg::SetState(eSTATE state) {
    m_state = state;
    tabPosition->gameObject()->localPosition = startPosition;
    tabPosition->from = startPosition;
    tabPosition->to = endPosition;
    tabPosition->Restart();
    strengthenDlg->Close();
    if (castleDlg) castleDlg->Close();
    if (eventDlg) eventDlg->Close();
    if (workDlg) workDlg->Close();
    if (shopDlg) shopDlg->Close();
    if (state == eSTATE::strengthen) strengthenDlg->Open();
    if (state == eSTATE::castle && castleDlg) castleDlg->Open();
    if (state == eSTATE::events && eventDlg) eventDlg->Open();
    if (state == eSTATE::work && workDlg) workDlg->Open();
    if (state == eSTATE::shop && shopDlg) shopDlg->Open();
}

// A tab turning on shows its panel with the tab sound; the one turning off does nothing.
void UIMainDlg::OnToggleTab(eSTATE tab, bool on) {
    if (!on) return;
    SoundMgr::Instance()->PlaySound("Sound/SFX_FadeIn", {0, 0, 0}, WrapMode::Once);
    SetState(tab);
}

void UIMainDlg::OnClickOption() { UIOptionDlg::OpenDlg(); }

void UIMainDlg::OnClick_Inapp() { UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH); }

void UIMainDlg::ExitUpdate() {
    if (!engine().input().GetBackKeyDown()) return;
    // An open dialog takes the key first; only with none open does Back ask to quit.
    if (UIBackAction::Answer() || m_msgBox) return;
    m_msgBox = UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "",
                                                   TableMgr::Instance()->stringTable.GetText(1043),
                                                   [] { Engine::Current().RequestQuit(); });
}

}  // namespace anvil
