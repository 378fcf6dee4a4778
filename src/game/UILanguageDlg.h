// UILanguageDlg: the language screen: one button per language, named in its own script. A choice
// is stored and every text (and the money format) follows it from then on.
#pragma once

#include "base/XcSingleton.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "tables/StringTable.h"

namespace anvil {

class UILanguageDlg : public MonoSingletonBase<UILanguageDlg> {
public:
    // 1 once the screen has been closed, with a choice or without.
    static constexpr const char* kLanguageKey = "language";

    platform::Button* btnClose = nullptr;
    platform::Button* btnKor = nullptr;
    platform::Button* btnEng = nullptr;
    platform::Button* btnJap = nullptr;
    platform::Text* textKor = nullptr;
    platform::Text* textEng = nullptr;
    platform::Text* textJap = nullptr;
    platform::TweenScale* tweenScale = nullptr;

    static void OpenDlg();
    // Offers the screen while it has never been closed (the first start).
    static void CheckDlg();

    void Awake() override;
    void Open();
    void OnClick_kor() { Choose(eSTRING_TYPE::KOR); }
    void OnClick_eng() { Choose(eSTRING_TYPE::ENG); }
    void OnClick_jap() { Choose(eSTRING_TYPE::JAP); }
    // The main, intro and options screens read their texts again.
    static void ResetText();
    // Stores "language" = 1 and destroys the screen.
    void Close();

private:
    void Choose(eSTRING_TYPE type);
};

}  // namespace anvil
