// The unaffordable look of price buttons.
#include "ui/PriceLook.h"

#include "platform/GameObject.h"

namespace anvil {

namespace {
// Show works out each look from the colours stored at its first call, not from the current ones,
// so repeated calls do not grey a grey. One PriceLook therefore belongs to one button.
const platform::Color kShortage = platform::Color::FromHex("#E5484D");
}

platform::Color PriceLook::Greyed(platform::Color c) {
    // The weights add up to 1: white stays 1, opaque pure red becomes grey 0.30 at alpha 0.5.
    const float grey = 0.30f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {grey, grey, grey, 0.5f * c.a};
}

void PriceLook::Show(platform::Button* button, platform::Text* price, bool affordable) {
    platform::Image* face = button ? button->gameObject()->GetComponent<platform::Image>() : nullptr;
    if (face) {
        if (!m_face) m_face = face->color;
        const platform::Color want = affordable ? *m_face : Greyed(*m_face);
        if (!(face->color == want)) face->color = want;
    }
    if (price) {
        if (!m_price) m_price = price->color;
        const platform::Color want = affordable ? *m_price : kShortage;
        if (!(price->color == want)) price->color = want;
    }
}

}  // namespace anvil
