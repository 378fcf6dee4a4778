// Daily check: the streak rule, the payment and the dialog.
#include "store/UIDayCheckDlg.h"
#include "ui/UIBackAction.h"

#include <charconv>
#include <string>

#include "core/GameDataManagement.h"
#include "core/MathUtil.h"
#include "core/ResUtil.h"
#include "core/ServerMgr.h"
#include "core/StringFormat.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "store/StoreUtil.h"
#include "ui/Binding.h"

namespace anvil {

int64_t UIDayCheckDlg::GetCheckDayCount(int32_t day) {
    static constexpr int64_t kDays[] = {
        SettingData::checkDay_1, SettingData::checkDay_2, SettingData::checkDay_3, SettingData::checkDay_4,
        SettingData::checkDay_5, SettingData::checkDay_6, SettingData::checkDay_7};
    return day >= 1 && day <= 7 ? kDays[day - 1] : 0;
}

void UIDayCheckDlg::OpenDlg() {
    platform::Engine& e = platform::Engine::Current();
    platform::Prefs& prefs = e.prefs();
    const std::string lastText = prefs.GetString(kLastDateKey, "0");
    int64_t last = 0;
    if (std::from_chars(lastText.data(), lastText.data() + lastText.size(), last).ec != std::errc{}) last = 0;
    int32_t day = prefs.GetInt(kDayCheckKey, 0);
    const int64_t now = e.device().NowTicks();
    GameDataManagement& purse = *GameDataManagement::Instance();

    bool paidCash = false;
    if (last == 0) {
        day = 1;
    } else {
        // Whole seconds as a 32-bit number, then whole days; a clock set back gives d <= 0.
        const int64_t elapsed =
            static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(last)) /
            platform::Device::kTicksPerSecond;
        const int32_t seconds = static_cast<int32_t>(elapsed);
        const int32_t d = seconds / 86400;
        if (d <= 0) return;
        if (d >= 2) {
            day = 1;
        } else if (day >= 6) {
            day = 7;
            purse.AddCash(SettingData::checkDay_7);
            paidCash = true;
        } else {
            day += 1;
        }
    }
    if (!paidCash && day >= 1 && day <= 6) purse.AddGold(GetCheckDayCount(day));
    ServerMgr::Save(save::gameData);
    // The day and the moment go with the reward, in the same save point: a check that could not
    // show its dialog must not pay again at the next start.
    prefs.SetInt(kDayCheckKey, day);
    prefs.SetString(kLastDateKey, std::to_string(now));
    prefs.Save();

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
