// UIDayCheckDlg: the daily check. Once per start, a start 24 to 48 hours after the last paid
// check continues the streak (days 1 to 7, day 7 repeating), a later one restarts it, an earlier
// one does nothing; the dialog shows the seven rewards with the days reached marked.
#pragma once

#include <array>
#include <cstdint>

#include "core/XcSingleton.h"
#include "platform/Widgets.h"

namespace anvil {

struct SettingData {
    static constexpr int64_t checkDay_1 = 500'000;
    static constexpr int64_t checkDay_2 = 1'000'000;
    static constexpr int64_t checkDay_3 = 1'500'000;
    static constexpr int64_t checkDay_4 = 2'000'000;
    static constexpr int64_t checkDay_5 = 2'500'000;
    static constexpr int64_t checkDay_6 = 3'000'000;
    static constexpr int64_t checkDay_7 = 2;  // cash
};

class UIDayCheckDlg : public MonoSingletonBase<UIDayCheckDlg> {
public:
    static constexpr const char* kLastDateKey = "lastDate";
    static constexpr const char* kDayCheckKey = "daycheck";

    platform::Text* textTitle = nullptr;
    platform::Text* textReward = nullptr;  // what this check paid
    std::array<platform::Text*, 7> textGiveGold{};
    std::array<platform::GameObject*, 7> imageCheckDay{};
    platform::Button* btnClose = nullptr;

    // The daily check: pays the day's reward when due and opens the dialog.
    static void OpenDlg();
    // Days 1 to 6: gold; day 7: cash; any other day 0.
    static int64_t GetCheckDayCount(int32_t day);

    void Awake() override;
    // Marks the days reached and says what day `day` paid.
    void Open(int32_t day);
    void SetCheckDay(int32_t day);
    void Close();
};

}  // namespace anvil
