// Start sequence.
#include "game/UIIntroDlg.h"

#include <vector>

#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "store/AdsMgr.h"
#include "store/InappMgr.h"
#include "store/UIDayCheckDlg.h"
#include "platform/GameObject.h"
#include "ui/UIShowText.h"

namespace anvil {

void UIIntroDlg::Awake() {
    MonoSingletonBase<UIIntroDlg>::Awake();
    InappMgr::Instance()->Init();
    AdsMgr::Instance()->Init();
}

void UIIntroDlg::Update(float) {
    if (m_firstFrameDone) return;
    m_firstFrameDone = true;
    GameInfoMgr::Instance();  // the managements are tied to their files before they load
    if (!ServerMgr::isLogin) ServerMgr::Instance()->LoadData();
    UIDayCheckDlg::OpenDlg();
}

void UIIntroDlg::ResetTextString() {
    std::vector<UIShowText*> labels;
    gameObject()->GetComponentsInChildren(labels, true);  // hidden labels too, so they are right when shown
    for (UIShowText* label : labels) label->ResetText();
}

}  // namespace anvil
