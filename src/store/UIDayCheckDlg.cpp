// Daily check: the dialog of a paid check.
#include "store/UIDayCheckDlg.h"
#include "ui/UIBackAction.h"

#include <optional>
#include <string>

#include "base/ResUtil.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "store/StoreUtil.h"
#include "ui/Binding.h"
#include "ui/UIShowText.h"

namespace anvil {

// Pays a due daily check and shows the result. OpenDlg runs DayCheck first, so the reward stands
// even when the screen root is missing or the dialog can't be made. Awake binds the fields and
// writes the texts that don't depend on the day, and it must succeed before Open, which uses those
// fields unchecked to mark the days and name the reward.
void UIDayCheckDlg::OpenDlg() {
    const std::optional<int32_t> paid = StoreManagement::Instance()->DayCheck();
    if (!paid) return;
    const int32_t day = *paid;
    platform::Engine& e = platform::Engine::Current();
    platform::GameObject* attach = e.FindWithTag("AttachUI");
    if (!attach) {
        platform::Log::Error("UIMsgBoxMgr::OpenLoadingImg()[ null == attachUI ]");
        return;
    }
    platform::GameObject* obj = ResUtil::CreateObject("UI/UIDayCheckDlg", attach);
    if (!obj) return;
    obj->localPosition = {0, 0, -1000};  // in front of the other screens
    auto* dlg = obj->GetComponent<UIDayCheckDlg>();
    if (dlg && !dlg->enabled()) {
        e.Destroy(obj);  // switched itself off, and said why
        return;
    }
    if (dlg) dlg->Open(day);
}

void UIDayCheckDlg::Awake() {
    if (!FieldsBound(*this, "UIDayCheckDlg::Awake()",
                     {ANVIL_BOUND(textTitle), ANVIL_BOUND(textReward), ANVIL_BOUND(textGiveGold),
                      ANVIL_BOUND(imageCheckDay), ANVIL_BOUND(btnClose)}))
        return;
    MonoSingletonBase<UIDayCheckDlg>::Awake();
    ShowText(textTitle, 1480);
    // Slot i stands for day i + 1: slot 0 shows day 1's 500000 gold, slot 6 day 7's 2 cash.
    for (int32_t i = 0; i < 7; ++i)
        ShowText(textGiveGold[i],
                 [gold = GetCheckDayCount(i + 1)] { return MathUtil::GetlongGoldString(gold); });
    if (platform::GameObject* caption = btnClose->gameObject()->FindChild("text"))
        ShowText(caption->GetComponent<platform::Text>(), 1008);
    BindClose(btnClose, this, &UIDayCheckDlg::Close);
}

void UIDayCheckDlg::Open(int32_t day) {
    SetCheckDay(day);
    // Day 7 pays cash, the others gold.
    const int64_t amount = GetCheckDayCount(day);
    // The day and amount are captured by value, so the callable doesn't depend on Open's locals:
    // day 3 carries 1500000, day 7 carries 2.
    ShowText(textReward, [day, amount] {
        return StringFormat::Format(store::Text(day == 7 ? 1482 : 1481),
                                    {day, MathUtil::GetlongGoldString(amount)});
    });
}

void UIDayCheckDlg::SetCheckDay(int32_t day) {
    // Day 3 switches on images 0 to 2 and switches off the other four.
    for (int32_t i = 0; i < 7; ++i) imageCheckDay[i]->SetActive(i < day);
}

void UIDayCheckDlg::Close() { engine().Destroy(gameObject()); }

}  // namespace anvil
