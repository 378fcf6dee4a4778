/*
 * Lets the player choose a leaderboard name. OfferOnce opens the dialog through OpenDlg, Awake
 * connects the buttons and the submit event, and OnClickOk checks the name, stores it and signs in
 * again with it. Close gives up the text focus and destroys the dialog.
 */
#include "online/UINickNameDlg.h"

#include "base/ResUtil.h"
#include "online/HttpMgr.h"
#include "online/OnlineReplies.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "ui/Binding.h"
#include "ui/UIBackAction.h"

namespace anvil {

UINickNameDlg* UINickNameDlg::OpenDlg() {
    auto* dlg = ResUtil::OpenDialog<UINickNameDlg>(kPath, nullptr, -980);
    if (!dlg) return nullptr;
    // The name in use shows until the player types.
    dlg->inputName->placeholder = HttpMgr::NickName();
    dlg->inputName->Focus();
    return dlg;
}

void UINickNameDlg::OfferOnce() {
    platform::Prefs& prefs = platform::Engine::Current().prefs();
    if (prefs.GetInt(kOfferedKey, 0) != 0) return;
    // The mark is set only after the dialog has opened, so a failed opening leaves the offer for
    // another time.
    if (!OpenDlg()) return;
    prefs.SetInt(kOfferedKey, 1);
    prefs.Save();
}

void UINickNameDlg::Awake() {
    if (!FieldsBound(
            *this, "UINickNameDlg::Awake()",
            {ANVIL_BOUND(inputName), ANVIL_BOUND(textHint), ANVIL_BOUND(btnOk), ANVIL_BOUND(btnClose)}))
        return;
    OnClick(btnOk, this, &UINickNameDlg::OnClickOk);
    BindClose(btnClose, this, &UINickNameDlg::Close);
    inputName->onSubmit.AddListener(WeakCall(this, &UINickNameDlg::OnClickOk));
}

void UINickNameDlg::OnClickOk() {
    const std::string name = inputName->text;
    // Nothing typed: the name in use stays.
    if (name.empty() && inputName->composition.empty()) {
        // Text still being composed in the input method does not count as nothing typed: it goes
        // on to the check below, where the empty name is refused and the dialog stays open.
        Close();
        return;
    }
    // The server's rule: a name it would refuse stays here, with the hint in view.
    if (!online::IsDisplayName(name)) {
        textHint->color = platform::Color::FromHex("#E5484D");
        return;
    }
    platform::Prefs& prefs = engine().prefs();
    // Stored before the sign-in, so the name is kept on this device even without a server address.
    prefs.SetString(HttpMgr::kNickNameKey, name);
    prefs.Save();
    if (HttpMgr* mgr = HttpMgr::Instance(); mgr && !HttpMgr::ms_Url.empty())
        mgr->Login(HttpMgr::UserId(), name);
    Close();
}

void UINickNameDlg::Close() {
    // Focus is released before the field is destroyed, and only if this field holds it, so another
    // field keeps its own.
    if (engine().input().textFocus() == inputName) engine().input().SetTextFocus(nullptr);
    engine().Destroy(gameObject());
}

}  // namespace anvil
