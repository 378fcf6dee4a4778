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

namespace anvil {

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
    textTitle->text = store::Text(1480);
    for (int32_t i = 0; i < 7; ++i)
        textGiveGold[i]->text = MathUtil::GetlongGoldString(GetCheckDayCount(i + 1));
    if (platform::GameObject* caption = btnClose->gameObject()->FindChild("text"))
        if (auto* t = caption->GetComponent<platform::Text>()) t->text = store::Text(1008);
    BindClose(btnClose, this, &UIDayCheckDlg::Close);
}

void UIDayCheckDlg::Open(int32_t day) {
    SetCheckDay(day);
    // Day 7 pays cash, the others gold.
    const int64_t amount = GetCheckDayCount(day);
    textReward->text =
        day == 7 ? StringFormat::Format(store::Text(1482), {day, MathUtil::GetlongGoldString(amount)})
                 : StringFormat::Format(store::Text(1481), {day, MathUtil::GetlongGoldString(amount)});
}

void UIDayCheckDlg::SetCheckDay(int32_t day) {
    for (int32_t i = 0; i < 7; ++i) imageCheckDay[i]->SetActive(i < day);
}

void UIDayCheckDlg::Close() { engine().Destroy(gameObject()); }

}  // namespace anvil
