// Start sequence.
#include "core/UIIntroDlg.h"

#include "core/ServerMgr.h"

namespace anvil {

void UIIntroDlg::Awake() { MonoSingletonBase<UIIntroDlg>::Awake(); }

void UIIntroDlg::Update(float) {
    if (m_firstFrameDone) return;
    m_firstFrameDone = true;
    // When already logged in the load is skipped, and no later frame tries again.
    if (!ServerMgr::isLogin) ServerMgr::Instance()->LoadData();
}

}  // namespace anvil
