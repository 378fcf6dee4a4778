// StoreManagement: the store's player operations apart from their screens: gold bought with cash
// (the gold page), the daily check's payment, and the cash gifts (a rewarded advertisement, the
// present, a product). Each saves "gameData" when it changes the purse; the screens show.
#pragma once

#include <cstdint>
#include <optional>

#include "base/XcSingleton.h"

namespace anvil {

// The daily check's reward row: gold for days 1 to 6, cash for day 7.
struct SettingData {
    static constexpr int64_t checkDay_1 = 500'000;
    static constexpr int64_t checkDay_2 = 1'000'000;
    static constexpr int64_t checkDay_3 = 1'500'000;
    static constexpr int64_t checkDay_4 = 2'000'000;
    static constexpr int64_t checkDay_5 = 2'500'000;
    static constexpr int64_t checkDay_6 = 3'000'000;
    static constexpr int64_t checkDay_7 = 2;  // cash
};

class StoreManagement : public XcSingleton<StoreManagement> {
public:
    // The daily check's stored preferences: the moment of the last paid check, and its day.
    static constexpr const char* kLastDateKey = "lastDate";
    static constexpr const char* kDayCheckKey = "daycheck";

    // The outcome of a player operation.
    enum class eRESULT {
        done,
        shortCash,  // the purse holds less cash than the price: no change (the caller opens the shop)
    };

    // Gold for cash at a gold-page offer: the price is tunable `priceIndex` (read as a 32-bit
    // number), the gold tunable `rewardIndex`.
    eRESULT BuyGold(int32_t priceIndex, int32_t rewardIndex);

    // Days 1 to 6: gold; day 7: cash; any other day 0.
    static int64_t GetCheckDayCount(int32_t day);
    // The daily check: a check 24 to 48 hours after the last paid one continues the streak (days
    // 1 to 7, day 7 repeating), a later one restarts it, an earlier one does nothing. When due, the
    // day's reward is paid and saved, and the day and the moment are stored with it (a check whose
    // dialog could not open must not pay again). Gives the day paid, nothing when not due.
    std::optional<int32_t> DayCheck();

    // A cash gift: into the purse, saved, and told (text 1022).
    static void PayCash(int64_t amount);
};

}  // namespace anvil
