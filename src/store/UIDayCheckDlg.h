// UIDayCheckDlg: the daily check. Once per start, a start 24 to 48 hours after the last paid
// check continues the streak (days 1 to 7, day 7 repeating), a later one restarts it, an earlier
// one does nothing; the dialog shows the seven rewards with the days reached marked.
#pragma once

#include <array>
#include <cstdint>

#include "base/XcSingleton.h"
#include "platform/Widgets.h"
#include "store/StoreManagement.h"

namespace anvil {

class UIDayCheckDlg : public MonoSingletonBase<UIDayCheckDlg> {
public:
    static constexpr const char* kLastDateKey = StoreManagement::kLastDateKey;
    static constexpr const char* kDayCheckKey = StoreManagement::kDayCheckKey;

    platform::Text* textTitle = nullptr;
    platform::Text* textReward = nullptr;  // what this check paid
    std::array<platform::Text*, 7> textGiveGold{};
    std::array<platform::GameObject*, 7> imageCheckDay{};
    platform::Button* btnClose = nullptr;

    // The daily check (StoreManagement::DayCheck), then the dialog when it paid.
    static void OpenDlg();
    static int64_t GetCheckDayCount(int32_t day) { return StoreManagement::GetCheckDayCount(day); }

    void Awake() override;
    // Marks the days reached and says what day `day` paid.
    void Open(int32_t day);
    void SetCheckDay(int32_t day);
    void Close();
};

}  // namespace anvil
