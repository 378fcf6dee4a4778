// The store's operations: the gold offer, the daily check and the cash gifts.
#include "store/StoreManagement.h"

#include <charconv>
#include <string>

#include "core/GameDataManagement.h"
#include "core/ServerMgr.h"
#include "core/StringFormat.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "tables/EtcTable.h"
#include "tables/Tables.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

// Changes the purse and saves "gameData" straight after, for gold bought with cash, the daily
// check and cash gifts. BuyGold compares the cash with the price before touching anything, so a
// shortage leaves the purse as it was. DayCheck works from a moment and a day kept in the
// preferences, and writes both back once the purse is saved.
StoreManagement::eRESULT StoreManagement::BuyGold(int32_t priceIndex, int32_t rewardIndex) {
    const EtcTable& etc = Tables::Get<EtcTable>();
    GameDataManagement& purse = *GameDataManagement::Instance();
    const int32_t price = etc.GetInt(priceIndex);
    if (purse.getCash() < price) return eRESULT::shortCash;
    purse.SpendCash(price);
    purse.AddGold(etc.GetLong(rewardIndex));
    ServerMgr::Save(save::gameData);
    return eRESULT::done;
}

int64_t StoreManagement::GetCheckDayCount(int32_t day) {
    static constexpr int64_t kDays[] = {
        SettingData::checkDay_1, SettingData::checkDay_2, SettingData::checkDay_3, SettingData::checkDay_4,
        SettingData::checkDay_5, SettingData::checkDay_6, SettingData::checkDay_7};
    // Day 1 reads slot 0 and day 7 slot 6; days such as 0 or 8 give 0 instead of reading outside
    // the row.
    return day >= 1 && day <= 7 ? kDays[day - 1] : 0;
}

std::optional<int32_t> StoreManagement::DayCheck() {
    platform::Engine& e = platform::Engine::Current();
    platform::Prefs& prefs = e.prefs();
    const std::string lastText = prefs.GetString(kLastDateKey, "0");
    int64_t last = 0;
    // Text that is no number, or too large for 64 bits, counts as never paid and starts at day 1.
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
        // Division drops the remainder: 80000 seconds give 0 and are not due, 90000 give 1 and
        // continue, 172800 give 2 and restart.
        const int32_t d = seconds / 86400;
        if (d <= 0) return std::nullopt;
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
    // Day 7 was paid in cash above; without the guard its 2 would be added as gold.
    if (!paidCash && day >= 1 && day <= 6) purse.AddGold(GetCheckDayCount(day));
    ServerMgr::Save(save::gameData);
    prefs.SetInt(kDayCheckKey, day);
    // The moment stored is this check's own, so the next 24 hours run from now.
    prefs.SetString(kLastDateKey, std::to_string(now));
    prefs.Save();
    return day;
}

void StoreManagement::PayCash(int64_t amount) {
    GameDataManagement& purse = *GameDataManagement::Instance();
    purse.AddCash(amount);
    ServerMgr::Save(save::gameData);
    UIMsgBoxMgr::Instance()->Notice(1022, {StringFormat::Number(amount, "0")});
}

}  // namespace anvil
