// UIIntroDlg: the intro screen. It runs the start sequence: store and advertising at creation,
// the save files (once per run) and the daily check on its first frame.
#pragma once

#include "core/XcSingleton.h"

namespace anvil {

class UIIntroDlg : public MonoSingletonBase<UIIntroDlg> {
public:
    void Awake() override;
    void Update(float seconds) override;
    // Every text label under the intro screen re-reads its text (after a language choice).
    void ResetTextString();

private:
    bool m_firstFrameDone = false;
};

}  // namespace anvil
