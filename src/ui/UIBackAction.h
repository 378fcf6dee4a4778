// UIBackAction: what the back key does while a dialog is shown. It presses the dialog's close or
// cancel button, or, with no button, holds the key (a choice that must be made, as the break
// dialog's). The dialog shown last answers; with none shown the main screen asks whether to quit.
#pragma once

#include "platform/Component.h"
#include "platform/Widgets.h"
#include "ui/Binding.h"

namespace anvil {

class UIBackAction : public platform::Component {
public:
    // Pressed by the back key; nothing holds the key without acting.
    platform::Button* button = nullptr;

    void OnEnable() override;
    void OnDisable() override;

    // Gives the back key to the dialog shown last: true when one took it (pressed or held).
    static bool Answer();
};

// The dialog's close button: a press runs `close` on `screen` (as OnClick), and the back key
// presses it while the dialog is shown.
template <class Screen, class Handler>
void BindClose(platform::Button* button, Screen* screen, Handler close) {
    OnClick(button, screen, std::move(close));
    screen->gameObject()->template AddComponent<UIBackAction>()->button = button;
}

}  // namespace anvil
