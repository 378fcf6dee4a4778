// UIIntroDlg: the intro screen. It runs the start sequence: store and advertising at creation,
// the save files (once per run), the language screen at the first start and the daily check on
// its first frame; then the smith's next talk.
#pragma once

#include "base/XcSingleton.h"

namespace anvil {

class UITalkDlg;

class UIIntroDlg : public MonoSingletonBase<UIIntroDlg> {
public:
    // The smith's talk: the next group plays once the start's dialogs are answered (optional).
    UITalkDlg* talkDlg = nullptr;

    void Awake() override;
    void Update(float seconds) override;

private:
    void StartTalkWhenFree();
    bool m_firstFrameDone = false;
    bool m_talkStarted = false;
};

}  // namespace anvil
