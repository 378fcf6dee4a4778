// Message box wiring.
#include "ui/UIMsgBox.h"
#include "ui/UIBackAction.h"

#include "platform/GameObject.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"

namespace anvil {

// Fills a message box and wires its buttons to the caller's actions. Awake checks the bindings;
// Open then sets texts, visible buttons and listeners, and can be called again on the same box
// because it drops the old listeners first. Close goes through UIMsgBoxMgr, which destroys the
// box's object.
void UIMsgBox::Awake() {
    FieldsBound(*this, "UIMsgBox::Awake()",
                {ANVIL_BOUND(btnOk), ANVIL_BOUND(btnCancel), ANVIL_BOUND(btnCenterOk), ANVIL_BOUND(title),
                 ANVIL_BOUND(text)});
}

void UIMsgBox::Open(eBTN_TYPE type, const std::string& strTitle, const std::string& strText, Action onOk,
                    Action onCancel) {
    for (platform::Button* b : {btnOk, btnCancel, btnCenterOk}) b->onClick.RemoveAllListeners();
    const bool two = type == eBTN_TYPE::OK_CANCEL_BTN;
    btnOk->gameObject()->SetActive(two);
    btnCancel->gameObject()->SetActive(two);
    btnCenterOk->gameObject()->SetActive(!two);
    // Only an answer that does something clicks.
    if (onOk) OnClick(two ? btnOk : btnCenterOk, this, [onOk = std::move(onOk)](UIMsgBox&) { onOk(); });
    // Written as it opens: the box stands in front of every screen, so no language switch is made
    // while it is shown.
    ShowPlain(title, strTitle);
    title->gameObject()->SetActive(!strTitle.empty());
    ShowPlain(text, strText);
    // Without a title the text takes the middle of the panel.
    text->gameObject()->localPosition.y = strTitle.empty() ? 60.0f : 30.0f;
    ShowText(textBtnOk, 1008);
    ShowText(textBtnCenter, 1008);
    ShowText(textBtnCancel, 1009);
    if (onCancel) OnClick(btnCancel, this, [onCancel = std::move(onCancel)](UIMsgBox&) { onCancel(); });
    for (platform::Button* b : {btnOk, btnCancel, btnCenterOk})
        OnClick(b, this, &UIMsgBox::Close, Click::none);
    // Back answers like Cancel; a box with one button waits for it.
    auto* back = gameObject()->GetComponent<UIBackAction>();
    if (!back) back = gameObject()->AddComponent<UIBackAction>();
    back->button = two ? btnCancel : nullptr;
}

void UIMsgBox::Close() { UIMsgBoxMgr::Instance()->CloseMsgBox(this); }

}  // namespace anvil
