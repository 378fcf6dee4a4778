// UIIntroDlg: the intro screen. It runs the start sequence: store and advertising at creation,
// the save files (once per run) and the daily check on its first frame.
#pragma once

#include "core/XcSingleton.h"

namespace anvil {

class UIIntroDlg : public MonoSingletonBase<UIIntroDlg> {
public:
    void Awake() override;
    void Update(float seconds) override;

private:
    bool m_firstFrameDone = false;
};

}  // namespace anvil
