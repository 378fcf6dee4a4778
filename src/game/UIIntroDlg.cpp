// Start sequence.
#include "game/UIIntroDlg.h"

#include <vector>

#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "game/UILanguageDlg.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "store/AdsMgr.h"
#include "store/InappMgr.h"
#include "store/UIDayCheckDlg.h"
#include "ui/UIBackAction.h"
#include "ui/UIShowText.h"
#include "ui/UITalkDlg.h"

namespace anvil {

void UIIntroDlg::Awake() {
    MonoSingletonBase<UIIntroDlg>::Awake();
    InappMgr::Instance()->Init();
    AdsMgr::Instance()->Init();
}

void UIIntroDlg::Update(float) {
    // Back answers the dialog shown last (the language, the daily check).
    if (engine().input().GetBackKeyDown()) UIBackAction::Answer();
    if (m_firstFrameDone) {
        StartTalkWhenFree();
        return;
    }
    m_firstFrameDone = true;
    GameInfoMgr::Instance();  // the managements are tied to their files before they load
    if (!ServerMgr::isLogin) ServerMgr::Instance()->LoadData();
    // The first start offers the language before anything else speaks: it opens last, in front of
    // the daily check, so it is read and answered (Back included) first.
    UIDayCheckDlg::OpenDlg();
    UILanguageDlg::CheckDlg();
}

void UIIntroDlg::StartTalkWhenFree() {
    if (m_talkStarted || !talkDlg) return;
    if (UILanguageDlg::Instance() || UIDayCheckDlg::Instance()) return;  // the player answers those first
    m_talkStarted = true;
    // Once the story is told there is nothing to play (and nothing to report).
    if (!TableMgr::Instance()->talkTable.getRecordList().count(UITalkDlg::StoredGroupIdx())) return;
    talkDlg->Init();
    talkDlg->StartTalk();
}

}  // namespace anvil
