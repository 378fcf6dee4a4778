// Dice screen.
#include "dice/UIDiceDlg.h"

#include "core/ServerMgr.h"

namespace anvil {

void UIDiceDlg::Update(float) {
    if (m_firstFrameDone) return;
    m_firstFrameDone = true;
    // The scene can be started directly: read the save files if nobody has yet.
    if (!ServerMgr::isLogin) ServerMgr::Instance()->LoadData();
}

}  // namespace anvil
