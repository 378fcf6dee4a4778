// UIMainDlg: the main scene's hub screen.
#pragma once

#include "core/XcSingleton.h"

namespace anvil {

class UIMainDlg : public MonoSingletonBase<UIMainDlg> {
public:
    // Reads the save files when the scene was started directly.
    void Awake() override;
};

}  // namespace anvil
