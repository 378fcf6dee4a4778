// PriceLook: how a price button shows that the purse cannot pay it. The face is greyed and half
// clear, as a disabled control is drawn, and the price turns danger red, while the button stays
// pressable: a press short of gold opens the shop, as the operation's shortage answer says.
#pragma once

#include <optional>

#include "platform/Widgets.h"

namespace anvil {

class PriceLook {
public:
    // `price` may be null (a button without a price of its own).
    void Show(platform::Button* button, platform::Text* price, bool affordable);
    // The grey of a colour, half clear (the disabled look).
    static platform::Color Greyed(platform::Color c);

private:
    std::optional<platform::Color> m_face, m_price;  // their own colours, taken at the first call
};

}  // namespace anvil
