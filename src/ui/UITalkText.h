// UITalkText: a speech line that reveals its text one character at a time (one every 0.1 s).
// The work screen and the shop speak through one, and so does the talk panel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Widgets.h"
#include "ui/UIShowText.h"

namespace anvil {

class UITalkText : public platform::Component {
public:
    static constexpr float kCharSeconds = 0.1f;

    platform::Text* textTalk = nullptr;  // default: the label on the same object

    // Shows the line and starts revealing it from its first character. The line is made again in
    // the language in effect after a switch, as far as it was revealed.
    void Open(TextSource line);
    void Close();
    // Shows the rest of the line at once and ends the reveal.
    void Finish();
    bool isTalkEnd() const { return !m_text.has_value(); }
    // The whole line being (or last) revealed.
    const std::string& fullText() const { return m_full; }

    void Awake() override;
    void Update(float seconds) override;

private:
    // The part of the line revealed so far, in the language now in effect.
    std::string Revealed();
    void Split(const std::string& text);

    TextSource m_line;
    // The line being revealed (none once the reveal is over), with the byte length of its
    // first n 16-bit text units for each n (a character outside the BMP counts two units and
    // shows when both have been revealed).
    std::optional<std::string> m_text;
    std::vector<size_t> m_unitEnds;
    std::string m_full;
    int32_t m_index = 0;
    float m_time = 0;
};

}  // namespace anvil
