// The events page of the main screen: one entry per expedition slot (locked, ready to start,
// running with its time bar, finished), the complete-all button and the experience panel with its
// three gauges; and the one-time store offer shown after the first resolved expedition.
#pragma once

#include <array>
#include <cstdint>

#include "base/XcSingleton.h"
#include "events/EventManagement.h"
#include "platform/Widgets.h"
#include "ui/UIList.h"

namespace anvil {

class UIEventSlot : public UIListItem {
public:
    platform::Text* textName = nullptr;
    platform::Text* textDest = nullptr;
    platform::Image* icon = nullptr;
    platform::GameObject* lockImage = nullptr;
    platform::Text* textLockOpenCost = nullptr;
    platform::Text* textRate = nullptr;
    platform::GameObject* completeWaitParent = nullptr;
    platform::Text* textCompleteWait = nullptr;
    platform::GameObject* reward_gold = nullptr;
    platform::GameObject* reward_cash = nullptr;
    platform::Text* textReward = nullptr;
    // The card's own pieces: the running time, the start caption and requirement mark, the time
    // bar of a running slot, the glow of a finished one.
    platform::Text* textTime = nullptr;
    platform::Text* textStart = nullptr;
    platform::GameObject* needGold = nullptr;
    platform::GameObject* imageTimeBar = nullptr;
    platform::Image* imageTimeFill = nullptr;
    platform::GameObject* completeGlow = nullptr;
    platform::Image* btnImage = nullptr;  // the action button's face, coloured by state
    // In front of the button: holds completeWaitParent while the slot runs, so the time and its bar
    // keep their colours on a button that cannot act.
    platform::GameObject* timeFront = nullptr;
    int32_t eventData = -1;  // the slot shown

    void Open(int32_t slot);
    void ResetData() override;
    // Running: the time left and the bar, every frame; a state changed elsewhere redraws the entry.
    void UpdateLogic() override;
    void OnClickEvent() override;
    void OnOkSlotBuy();
    void AwakeLogic() override;

    // "h:mm:ss" of a number of seconds: whole hours, so a long expedition never reads as short.
    static std::string TimeText(int32_t seconds);

private:
    EventData::eSTATE m_shownState = EventData::eSTATE::NEED_BUY;
    void ShowRemain(const EventData& d, const EventRecord& row);
};

class UIEventListDlg : public UIList {
public:
    static constexpr const char* kSlotPath = "UI/UIEventSlot";
    platform::Button* btnComlete = nullptr;

    void Awake() override;
    // Interactable exactly while some slot is finished.
    void Update(float seconds) override;
    // Entries are made on the first opening and only redrawn afterwards.
    void Open() override;
    UIEventSlot* Create(int32_t slot);
    void OnClickComplete();
};

class UIEventInfoDlg : public platform::Component {
public:
    static constexpr int64_t reward_cost_1 = EventManagement::reward_cost_1;
    static constexpr int64_t reward_cost_2 = EventManagement::reward_cost_2;
    static constexpr int64_t reward_cost_3 = EventManagement::reward_cost_3;

    std::array<platform::Text*, 3> textReword{};
    std::array<platform::Image*, 3> imageRewordComplete{};  // the gauges
    // The gauge whose reward the button pays now is ringed.
    std::array<platform::GameObject*, 3> imageRewordReady{};
    platform::Text* textExp = nullptr;
    platform::Button* btnReceive = nullptr;

    void Awake() override;
    void Open() { ResetData(); }
    void ResetData();
    void OnClickReceive();
};

class UIEventDlg : public MonoSingletonBase<UIEventDlg> {
public:
    static constexpr int64_t slotBuyCost = EventManagement::slotBuyCost;

    UIEventListDlg* eventListDlg = nullptr;
    UIEventInfoDlg* infoDlg = nullptr;

    void Awake() override;
    bool isOpen() const { return gameObject()->activeSelf(); }
    void Open();
    void Close();
    // After a resolve: the experience panel and every entry redrawn, and the first time, the offer.
    void OnResolved();
};

// The one-time offer: after the first resolved expedition, one store product ("inapp_cash_1")
// with its price as the store gives it, a buy and a close button; the stored "eventInapp" = 1
// once shown, so it never shows again. Buying goes through the store's payment sheet: the offer
// closes once the store reports the purchase and stays as it was when the sheet is cancelled.
class UIEventInappDlg : public MonoSingletonBase<UIEventInappDlg> {
public:
    static constexpr const char* kPrefKey = "eventInapp";
    static constexpr const char* kSku = "inapp_cash_1";
    static constexpr const char* kTemplate = "UI/UIEventInappDlg";

    platform::Text* textCash = nullptr;
    platform::Text* textPrice = nullptr;
    platform::Button* btnBuy = nullptr;
    platform::Button* btnClose = nullptr;

    // Opens unless it has been shown before.
    static void OpenDlg();
    void Awake() override;
    void Update(float seconds) override;
    void OnDestroy() override;
    void OnClickBuy();
    void Close();

private:
    size_t m_purchasedListener = 0;
    // The price line and the buy button: buyable only at a price the store has given and while no
    // payment sheet is open.
    void Refresh();
};

}  // namespace anvil
