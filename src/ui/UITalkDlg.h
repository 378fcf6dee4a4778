// UITalkDlg: the talk panel. It plays one group of the talk table line by line, each line revealed
// by its speech text with the character's animation, and remembers which group comes next
// ("talkGroupIdx"), so each start tells the next part of the story.
#pragma once

#include <cstdint>

#include "platform/AnimationPlayer.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "ui/TalkTable.h"
#include "ui/UITalkText.h"

namespace anvil {

class UITalkDlg : public platform::Component {
public:
    static constexpr const char* kGroupKey = "talkGroupIdx";
    static constexpr const char* kIdleAnimation = "VG_Idle";

    UITalkText* textTalk = nullptr;
    platform::Button* btnNext = nullptr;
    platform::Button* btnSkip = nullptr;
    platform::Button* btnPanel = nullptr;  // the whole panel: a tap finishes the line, the next goes on
    platform::TweenScale* scaleTween = nullptr;
    platform::TweenPosition* postionTween = nullptr;
    platform::AnimationPlayer* charAnimator = nullptr;  // optional: a panel without a character

    // The group stored as next (absent or 0: group 1), from its first line.
    void Init();
    void CheckGroupIdx();
    // Plays the current line: its animation, its text, the panel sliding in.
    void StartTalk();
    void SetTalk(TextSource text);
    void SaveGroupIdx();
    bool isStartTalk() const { return m_isStartTalk; }
    int32_t getGroupIdx() const { return m_groupIndex; }
    int32_t getIndex() const { return m_index; }
    // The stored next group (1 when absent or 0).
    static int32_t StoredGroupIdx();

    void OnClickNext();
    void OnClickSkip();
    // A tap on the panel: the line being typed shows whole; a whole line goes on to the next.
    void OnClickPanel();

    void Awake() override;
    void Start() override;
    void Update(float seconds) override;

private:
    bool m_isStartTalk = false;
    int32_t m_groupIndex = 1;
    int32_t m_index = 1;
    const TalkTable::Group* m_talkRecord = nullptr;
    void Hide();
};

}  // namespace anvil
