// The speech line's reveal.
#include "ui/UITalkText.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Utf8.h"

namespace anvil {

void UITalkText::Awake() {
    if (!textTalk) textTalk = gameObject()->GetComponent<platform::Text>();
}

void UITalkText::Open(const std::string& text) {
    gameObject()->SetActive(true);
    m_full = text;
    m_unitEnds.clear();
    for (size_t i = 0; i < text.size();) {
        // A broken sequence is one character, as it is drawn (one U+FFFD).
        const size_t n = platform::utf8::Next(text, i).length;
        if (n == 4) m_unitEnds.push_back(i);  // the first half of a surrogate pair shows nothing yet
        i += n;
        m_unitEnds.push_back(i);
    }
    m_text = text;
    m_index = 0;
    m_time = 10;  // the first character shows in the first frame
    if (textTalk) textTalk->text.clear();
}

void UITalkText::Close() { gameObject()->SetActive(false); }

void UITalkText::Finish() {
    if (!m_text) return;
    if (textTalk) textTalk->text = *m_text;
    m_text.reset();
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
    if (textTalk) textTalk->text = m_text->substr(0, m_unitEnds[static_cast<size_t>(m_index) - 1]);
    m_time = 0;
}

}  // namespace anvil
