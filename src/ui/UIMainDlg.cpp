// Main screen.
#include "ui/UIMainDlg.h"

#include "core/ServerMgr.h"

namespace anvil {

// Runs the singleton base's Awake, then loads data unless isLogin is set.
void UIMainDlg::Awake() {
    MonoSingletonBase<UIMainDlg>::Awake();
    if (!ServerMgr::isLogin) ServerMgr::Instance()->LoadData();
}

}  // namespace anvil
