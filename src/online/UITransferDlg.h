// The screens of moving the player between devices: UITransferCodeDlg shows the code this device
// got (with its expiry and a copy button); UITransferClaimDlg takes a code typed on the new device,
// asks before it replaces this device's progress, and claims it.
#pragma once

#include <string>

#include "online/CloudMgr.h"
#include "platform/Widgets.h"

namespace anvil {

class UITransferCodeDlg : public platform::Component {
public:
    static constexpr const char* kPath = "UI/UITransferCodeDlg";

    platform::Text* textCode = nullptr;
    platform::Text* textExpiry = nullptr;
    platform::Button* btnCopy = nullptr;
    platform::Button* btnClose = nullptr;

    // The dialog at depth `z` with `code`, which stays valid `code.expiresIn` seconds from now.
    static UITransferCodeDlg* OpenDlg(const TransferCode& code, float z);
    void Awake() override;
    // The code to the system's clipboard; the button then says it is copied.
    void OnClickCopy();
    void Close();

private:
    std::string m_code;
};

class UITransferClaimDlg : public platform::Component {
public:
    static constexpr const char* kPath = "UI/UITransferClaimDlg";

    platform::InputField* inputCode = nullptr;
    platform::Text* textHint = nullptr;
    platform::Button* btnOk = nullptr;
    platform::Button* btnClose = nullptr;

    // The dialog at depth `z`, the text field focused.
    static UITransferClaimDlg* OpenDlg(float z);
    void Awake() override;
    // The typed code shown upper-cased in groups of four, whatever spaces and dashes came with it.
    void Update(float seconds) override;
    // A code of the right form: the question naming what this device loses, then the claim.
    void OnClickOk();
    void Close();

private:
    float m_z = 0;
    void Claim(const std::string& code);
};

// The one line on the device the player moved away from: it signed in as a new player.
void NoticeNewPlayer();

// The one line that says why a move or a claim did not happen.
int32_t TransferFailureText(const TransferResult& r, bool claiming);

}  // namespace anvil
