// UINickNameDlg: the name the player goes by on the leaderboard (1 to 16 characters, Korean and
// Japanese through the input method). Offered once after the first sign-in; OK renames the
// player at the server by signing in again under the new name.
#pragma once

#include "platform/Widgets.h"

namespace anvil {

class UINickNameDlg : public platform::Component {
public:
    static constexpr const char* kPath = "UI/UINickNameDlg";
    // Plain preference: set once the dialog has been offered after the first sign-in.
    static constexpr const char* kOfferedKey = "NickNameOffered";

    platform::InputField* inputName = nullptr;
    platform::Text* textHint = nullptr;
    platform::Button* btnOk = nullptr;
    platform::Button* btnClose = nullptr;

    static UINickNameDlg* OpenDlg();
    // After a sign-in: the first time only, the dialog.
    static void OfferOnce();
    void Awake() override;
    void OnClickOk();
    void Close();
};

}  // namespace anvil
