// The mission panel: a side panel sliding in from the right with one row per mission ladder
// (goal, progress, reward, claim), and an alarm on its open button while a reward can be claimed.
#pragma once

#include <cstdint>

#include "base/XcSingleton.h"
#include "missions/MisstionTable.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "ui/UIBackAction.h"
#include "ui/UIList.h"

namespace anvil {

class UIMisstionSlot : public UIListItem {
public:
    platform::Text* textDest = nullptr;
    platform::Text* textRewardCost = nullptr;
    platform::Image* reawrdImage = nullptr;
    platform::GameObject* activeImage = nullptr;  // the claimable mark
    eMISSTION_TYPE misstionType = eMISSTION_TYPE::strengthen_grade;
    int32_t misstionLevel = 1;

    void AwakeLogic() override;
    void Open(eMISSTION_TYPE type, int32_t level);
    void ResetData() override;
    // Claims the row's reward; on success the row moves to the next level.
    void OnClickEvent() override;
};

class UIMisstionList : public UIList {
public:
    static constexpr const char* kSlotPath = "UI/UIMisstionSlot";
    // One row per mission type that has rows in the table, in type order.
    void Open() override;
    UIMisstionSlot* Create(const MisstionRecord& record);
};

class UIMisstionDlg : public MonoSingletonBase<UIMisstionDlg> {
public:
    enum class eSTATE { open = 0, close = 1 };
    // Of the sliding panel (the object of `tweenPosition`); the open button stays put.
    static constexpr platform::Vec3 kClosedPos{573, 0, -800};
    static constexpr platform::Vec3 kOpenPos{79, 0, -800};

    platform::TweenPosition* tweenPosition = nullptr;
    platform::Button* btnOpen = nullptr;
    UIMisstionList* misstionlist = nullptr;
    platform::GameObject* alarmImage = nullptr;
    // The panel's body: hidden while the panel rests closed, so only the open button shows at
    // the screen's edge.
    platform::GameObject* body = nullptr;
    eSTATE m_eState = eSTATE::close;
    bool m_isStateIng = false;
    UIBackAction* m_back = nullptr;  // alive as long as the panel

    void Awake() override;
    void Start() override;
    // Counts the best grade, rebuilds the list and refreshes the alarm (screen start, text refresh).
    void Open();
    // The alarm shows exactly when some reward can be claimed; every row is redrawn.
    void CheckArarm();
    // After a counter moved: the alarm at once, the rows when the panel is shown (now, or when
    // it next slides out), so that the frequent counts of a closed panel redraw nothing.
    void RefreshCounters();
    void OnClickOpen();

private:
    bool m_rowsStale = false;  // counters moved while the rows were hidden
    void ShowBody(bool on);
};

}  // namespace anvil
