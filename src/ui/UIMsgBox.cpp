// Message box wiring.
#include "ui/UIMsgBox.h"

#include "core/SoundMgr.h"
#include "platform/GameObject.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

void UIMsgBox::Open(eBTN_TYPE type, const std::string& strTitle, const std::string& strText, Action onOk,
                    Action onCancel) {
    for (platform::Button* b : {btnOk, btnCancel, btnCenterOk})
        if (b) b->onClick.RemoveAllListeners();
    const bool two = type == eBTN_TYPE::OK_CANCEL_BTN;
    if (btnOk) btnOk->gameObject()->SetActive(two);
    if (btnCancel) btnCancel->gameObject()->SetActive(two);
    if (btnCenterOk) btnCenterOk->gameObject()->SetActive(!two);
    platform::Button* okButton = two ? btnOk : btnCenterOk;
    auto click = [] { SoundMgr::Instance()->PlayBtnSound(); };
    if (onOk && okButton) {
        okButton->onClick.AddListener(std::move(onOk));
        okButton->onClick.AddListener(click);
    }
    if (title) {
        title->text = strTitle;
        title->gameObject()->SetActive(!strTitle.empty());
    }
    if (text) {
        text->text = strText;
        // Without a title the text takes the middle of the panel.
        text->gameObject()->localPosition.y = strTitle.empty() ? 60.0f : 30.0f;
    }
    const StringTable& texts = Tables::Get<StringTable>();
    if (textBtnOk) textBtnOk->text = texts.GetText(1008);
    if (textBtnCenter) textBtnCenter->text = texts.GetText(1008);
    if (textBtnCancel) textBtnCancel->text = texts.GetText(1009);
    if (onCancel && btnCancel) {
        btnCancel->onClick.AddListener(std::move(onCancel));
        btnCancel->onClick.AddListener(click);
    }
    platform::Weak<UIMsgBox> self(this);
    for (platform::Button* b : {btnOk, btnCancel, btnCenterOk})
        if (b) b->onClick.AddListener([self] {
            if (self) self->Close();
        });
}

void UIMsgBox::Close() { UIMsgBoxMgr::Instance()->CloseMsgBox(this); }

}  // namespace anvil
