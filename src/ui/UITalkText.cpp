// The speech line's reveal.
#include "ui/UITalkText.h"

#include <algorithm>
#include <utility>

#include "platform/GameObject.h"
#include "platform/Utf8.h"

namespace anvil {

void UITalkText::Awake() {
    if (!textTalk) textTalk = gameObject()->GetComponent<platform::Text>();
}

void UITalkText::Open(TextSource line) {
    gameObject()->SetActive(true);
    m_line = std::move(line);
    m_text = m_line();
    Split(*m_text);
    m_index = 0;
    m_time = 10;  // the first character shows in the first frame
    platform::Weak<UITalkText> self(this);
    ShowText(textTalk, [self] { return self ? self.Get()->Revealed() : std::string(); });
}

void UITalkText::Split(const std::string& text) {
    m_full = text;
    m_unitEnds.clear();
    for (size_t i = 0; i < text.size();) {
        // A broken sequence is one character, as it is drawn (one U+FFFD).
        const size_t n = platform::utf8::Next(text, i).length;
        if (n == 4) m_unitEnds.push_back(i);  // the first half of a surrogate pair shows nothing yet
        i += n;
        m_unitEnds.push_back(i);
    }
}

std::string UITalkText::Revealed() {
    if (m_line) {
        std::string now = m_line();
        if (now != m_full) {
            Split(now);
            if (m_text) m_text = now;
            m_index = std::min(m_index, static_cast<int32_t>(m_unitEnds.size()));
        }
    }
    if (!m_text) return m_full;
    return m_index == 0 ? std::string() : m_full.substr(0, m_unitEnds[static_cast<size_t>(m_index) - 1]);
}

void UITalkText::Close() { gameObject()->SetActive(false); }

void UITalkText::Finish() {
    if (!m_text) return;
    // The whole line from now on: Revealed gives it all once nothing is left to type.
    m_text.reset();
    if (auto* label = textTalk ? textTalk->gameObject()->GetComponent<UIShowText>() : nullptr)
        label->ResetText();
}

void UITalkText::Update(float seconds) {
    if (!m_text) return;
    m_time += seconds;
    if (m_time < kCharSeconds) return;
    if (static_cast<size_t>(m_index) >= m_unitEnds.size()) {
        m_text.reset();
        return;
    }
    ++m_index;
    if (auto* label = textTalk ? textTalk->gameObject()->GetComponent<UIShowText>() : nullptr)
        label->ResetText();
    m_time = 0;
}

}  // namespace anvil
