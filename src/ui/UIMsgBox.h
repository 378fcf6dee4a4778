// UIMsgBox: one message box (title, text, a centred OK or OK and Cancel) with the caller's actions.
#pragma once

#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Widgets.h"

namespace anvil {

class UIMsgBox : public platform::Component {
public:
    enum class eBTN_TYPE { OK_BTN = 0, OK_CANCEL_BTN = 1 };
    using Action = std::function<void()>;

    platform::Button* btnOk = nullptr;
    platform::Button* btnCancel = nullptr;
    platform::Button* btnCenterOk = nullptr;
    platform::Text* title = nullptr;
    platform::Text* text = nullptr;
    platform::Text* textBtnOk = nullptr;  // optional captions
    platform::Text* textBtnCenter = nullptr;
    platform::Text* textBtnCancel = nullptr;

    void Awake() override;
    // A press runs the caller's action, then the click sound, then closes the box.
    void Open(eBTN_TYPE type, const std::string& strTitle, const std::string& strText, Action onOk,
              Action onCancel);
    void Close();
};

}  // namespace anvil
