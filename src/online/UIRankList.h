// The rank list dialog: the top ten with each place's weekly prize, the player's own row pinned
// below with the time left to the next prize; and the achievements dialog (the five with their
// progress).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "online/OnlineReplies.h"
#include "online/RankManagement.h"
#include "platform/Widgets.h"
#include "ui/UIList.h"

namespace anvil {

class UIRankSlot : public UIListItem {
public:
    platform::Text* textRank = nullptr;
    platform::Text* textScore = nullptr;
    platform::Text* textName = nullptr;
    platform::Text* cost = nullptr;
    platform::GameObject* imageCash = nullptr;
    platform::GameObject* imageGold = nullptr;
    platform::GameObject* imageMedal = nullptr;  // places 1 to 3

    // The prize of a place: 11 - rank cash for places 1 to 10, 0 otherwise.
    static int64_t GetGetCost(int32_t rank) { return RankManagement::GetPrizeCash(rank); }

    void AwakeLogic() override;
    void Open(int32_t rank, const std::string& name, int32_t score);
    void Close() { gameObject()->SetActive(false); }
};

class UIRankList : public UIList {
public:
    static constexpr const char* kSlotPath = "UI/UIRankSlot";
    // Places 1 to 10 in order from the rank management, up to the first missing place.
    void Open() override;
    UIRankSlot* Create(const RankData& entry);
    void Close() {}
};

class UIRankListDlg : public platform::Component {
public:
    static constexpr const char* kPath = "UI/UIRankListDlg";

    UIRankList* rankList = nullptr;
    UIRankSlot* playerSlot = nullptr;      // the player's own row
    platform::Text* textNoRank = nullptr;  // shown instead while the player has no place
    platform::Text* textRemainTime = nullptr;
    platform::Button* btnClose = nullptr;
    // The panel closes up to the rows shown: what stands below the list rises by the rows left
    // empty, and the panel shrinks by as much about its centre.
    platform::Image* panel = nullptr;
    platform::GameObject* listBottom = nullptr;  // the first object below the list (the divider)
    float rowHeight = 0;
    static constexpr size_t kRows = 10;

    // Opens the dialog under the scene's interface root; nothing when there is none.
    static UIRankListDlg* OpenDlg();
    void Awake() override;
    void Update(float) override;
    void Open();
    void Close();

private:
    float m_builtHeight = 0;
    std::vector<std::pair<platform::GameObject*, float>> m_builtY;
    void Fit(size_t rows);
};

class UIAchievementDlg : public platform::Component {
public:
    static constexpr const char* kPath = "UI/UIAchievementDlg";

    std::array<platform::Text*, 5> textName{};
    std::array<platform::Text*, 5> textPercent{};
    std::array<platform::Image*, 5> imageBar{};  // the filled part of each progress bar
    std::array<platform::GameObject*, 5> imageDone{};
    platform::Button* btnClose = nullptr;
    float barWidth = 400;

    static UIAchievementDlg* OpenDlg(const std::vector<AchievementProgress>& list);
    void Awake() override;
    void Open(const std::vector<AchievementProgress>& list);
    void Close();
};

}  // namespace anvil
