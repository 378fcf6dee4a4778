// UIDiceDlg: the dice scene's screen.
#pragma once

#include "core/XcSingleton.h"

namespace anvil {

class UIDiceDlg : public MonoSingletonBase<UIDiceDlg> {
public:
    void Update(float seconds) override;

private:
    bool m_firstFrameDone = false;
};

}  // namespace anvil
