// Language screen.
#include "game/UILanguageDlg.h"

#include "base/ResUtil.h"
#include "game/TableMgr.h"
#include "game/UIOptionDlg.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "ui/Binding.h"
#include "ui/UIBackAction.h"
#include "ui/UIShowText.h"

namespace anvil {

void UILanguageDlg::OpenDlg() {
    ResUtil::OpenSingleton<UILanguageDlg>("UI/UILanguageDlg", "UILanguageDlg()[ null == attachUI ]");
}

void UILanguageDlg::CheckDlg() {
    // A key that was never stored reads as 0, the same as a screen not yet closed.
    if (platform::Engine::Current().prefs().GetInt(kLanguageKey, 0) == 0) OpenDlg();
}

void UILanguageDlg::Awake() {
    // A missing field ends the set-up before the base Awake and the click handlers, because Open
    // later uses tweenScale without a null check.
    if (!FieldsBound(
            *this, "UILanguageDlg::Awake()",
            {ANVIL_BOUND(btnClose), ANVIL_BOUND(btnKor), ANVIL_BOUND(btnEng), ANVIL_BOUND(btnJap),
             ANVIL_BOUND(textKor), ANVIL_BOUND(textEng), ANVIL_BOUND(textJap), ANVIL_BOUND(tweenScale)}))
        return;
    MonoSingletonBase<UILanguageDlg>::Awake();
    BindClose(btnClose, this, &UILanguageDlg::Close);
    OnClick(btnKor, this, &UILanguageDlg::OnClick_kor);
    OnClick(btnEng, this, &UILanguageDlg::OnClick_eng);
    OnClick(btnJap, this, &UILanguageDlg::OnClick_jap);
    ShowText(textEng, 1061);
    ShowText(textKor, 1060);
    ShowText(textJap, 1062);
}

void UILanguageDlg::Open() {
    // A disabled screen is neither moved nor animated.
    if (!enabled()) return;
    // In front of the dialogs that open it or open with it (the options, the daily check): at one
    // depth their parts would interleave.
    gameObject()->localPosition = {0, 0, UIOptionDlg::kFrontDepth};
    tweenScale->Restart();
}

void UILanguageDlg::Choose(eSTRING_TYPE type) {
    StringTable& texts = TableMgr::Instance()->stringTable;
    // The order matters: SaveStringType takes no argument, so the type must be set first, and
    // ResetText must come after it for the texts to be read in the new language. Close is last
    // because it destroys this screen's object.
    texts.SetStringType(type);
    texts.SaveStringType();
    ResetText();
    Close();
}

void UILanguageDlg::ResetText() { UIShowText::ResetAll(platform::Engine::Current()); }

void UILanguageDlg::Close() {
    platform::Prefs& prefs = engine().prefs();
    // The close button comes here directly, so dismissing the screen without a choice also stops
    // CheckDlg from offering it again; the language then stays as it was.
    prefs.SetInt(kLanguageKey, 1);
    prefs.Save();
    engine().Destroy(gameObject());
}

}  // namespace anvil
