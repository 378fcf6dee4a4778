// Talk panel.
#include "ui/UITalkDlg.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "tables/Tables.h"
#include "ui/Binding.h"

namespace anvil {

// Steps a conversation through one group of the table: Init picks the stored group and its first
// line, StartTalk shows the line at m_index, and Update brings up the next button once the text is
// fully revealed. Taps advance m_index through OnClickNext until the group has no such line; then,
// or on a skip, the following group number is saved and the panel hides. The loaded m_talkRecord
// is not replaced at that point, so Init has to run again before StartTalk can play the new group.
void UITalkDlg::Awake() {
    if (!FieldsBound(*this, "UITalkDlg::Awake()",
                     {ANVIL_BOUND(textTalk), ANVIL_BOUND(btnNext), ANVIL_BOUND(btnSkip),
                      ANVIL_BOUND(btnPanel), ANVIL_BOUND(scaleTween), ANVIL_BOUND(postionTween)}))
        return;
    OnClick(btnNext, this, &UITalkDlg::OnClickNext);
    OnClick(btnPanel, this, &UITalkDlg::OnClickPanel);
    OnClick(btnSkip, this, &UITalkDlg::OnClickSkip);
}

void UITalkDlg::Start() {
    // Closed until a line plays (unless one already did before this first frame).
    if (m_isStartTalk) return;
    btnNext->gameObject()->SetActive(false);
    Hide();
}

int32_t UITalkDlg::StoredGroupIdx() {
    const int32_t g = platform::Engine::Current().prefs().GetInt(kGroupKey, 0);
    return g == 0 ? 1 : g;
}

void UITalkDlg::Init() {
    CheckGroupIdx();
    m_index = 1;
}

void UITalkDlg::CheckGroupIdx() {
    m_groupIndex = StoredGroupIdx();
    m_talkRecord = Tables::Get<TalkTable>().GetRecord(m_groupIndex);
}

void UITalkDlg::StartTalk() {
    if (!enabled() || !m_talkRecord) return;
    auto it = m_talkRecord->find(m_index);
    if (it == m_talkRecord->end()) return;
    const TalkRecord& line = it->second;
    m_isStartTalk = true;
    // A name of zero or one character leaves the current animation as it is.
    if (charAnimator && line.aniName.size() > 1) {
        charAnimator->wrapMode = line.aniLoop ? platform::WrapMode::Loop : platform::WrapMode::Once;
        charAnimator->CrossFade(line.aniName);
    }
    // The source refers to the table's own record, so that record has to stay in place for as long
    // as the speech text can ask for the line again.
    SetTalk([&line] { return line.getDest(); });
    btnNext->gameObject()->SetActive(false);
    platform::GameObject* slide = postionTween->gameObject();
    slide->SetActive(true);
    // Put at the tween's start by hand, so the panel is not seen at its last position before the
    // tween first moves it.
    slide->localPosition = {0, -300, 0};
    postionTween->from = {0, -300, 0};
    postionTween->to = {0, -10.62f, 0};
    postionTween->Restart();
    scaleTween->gameObject()->SetActive(true);
    scaleTween->Restart();
}

void UITalkDlg::SetTalk(TextSource text) { textTalk->Open(std::move(text)); }

void UITalkDlg::SaveGroupIdx() {
    platform::Prefs& prefs = engine().prefs();
    prefs.SetInt(kGroupKey, m_groupIndex);
    prefs.Save();
}

void UITalkDlg::Update(float) {
    if (charAnimator && !charAnimator->isPlaying()) {
        charAnimator->wrapMode = platform::WrapMode::Loop;
        charAnimator->CrossFade(kIdleAnimation);
    }
    if (m_talkRecord && textTalk->isTalkEnd() && !btnNext->gameObject()->activeSelf())
        btnNext->gameObject()->SetActive(true);
}

void UITalkDlg::OnClickNext() {
    if (!m_talkRecord) return;
    m_index += 1;
    if (m_talkRecord->count(m_index)) {
        StartTalk();
        return;
    }
    // The group is over: the next start plays the next one.
    m_isStartTalk = false;
    m_groupIndex += 1;
    SaveGroupIdx();
    Hide();
}

void UITalkDlg::OnClickPanel() {
    if (!m_isStartTalk) return;
    if (!textTalk->isTalkEnd()) {
        textTalk->Finish();
        // Finish leaves isTalkEnd true, so the next tap on the panel goes on to OnClickNext.
        btnNext->gameObject()->SetActive(true);
        return;
    }
    OnClickNext();
}

void UITalkDlg::OnClickSkip() {
    m_isStartTalk = false;
    m_groupIndex += 1;
    SaveGroupIdx();
    Hide();
}

void UITalkDlg::Hide() {
    postionTween->gameObject()->SetActive(false);
    scaleTween->gameObject()->SetActive(false);
}

}  // namespace anvil
