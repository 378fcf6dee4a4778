// The speech line's reveal.
#include "ui/UITalkText.h"

#include <algorithm>

#include "platform/GameObject.h"

namespace anvil {

namespace {

// Byte length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

void UITalkText::Awake() {
    if (!textTalk) textTalk = gameObject()->GetComponent<platform::Text>();
}

void UITalkText::Open(const std::string& text) {
    gameObject()->SetActive(true);
    m_full = text;
    m_unitEnds.clear();
    for (size_t i = 0; i < text.size();) {
        const size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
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
