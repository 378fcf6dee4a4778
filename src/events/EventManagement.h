// EventData and EventManagement: the expedition slots (locked, idle, running on the wall clock,
// finished) and the shared experience counter, with the player's operations on them: unlock for
// cash, start, resolve by the success draw, resolve all, and the experience reward.
#pragma once

#include <cstdint>
#include <vector>

#include "base/XcSingleton.h"
#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "events/EventTable.h"

namespace anvil {

class EventData {
public:
    enum class eSTATE { NEED_BUY = 0, READY_WAIT = 1, READY = 2, COMPLETE_WAIT = 3, COMPLETE = 4 };

    int32_t index = 0;           // 0-based slot; its row has key index + 1
    int32_t equipInvenSlot = 0;  // kept as read; nothing changes it
    eSTATE state = eSTATE::NEED_BUY;
    int64_t startTime = 0;  // date-time ticks of the start of a running event

    // The slot's row, or nothing (logged).
    const EventRecord* getEventRecord() const;
    // Seconds left of a running event at `now`, never below 0 nor above its running time (a
    // clock set back shows the whole time again, not more).
    int32_t GetRemainTime(int64_t now) const;

    // Its save keys, each followed by the slot's position.
    static void Fields(auto& d, auto&& v) {
        v("event_index_", d.index);
        v("event_equipInvenSlot_", d.equipInvenSlot);
        v("event_state_", d.state);
        v("event_startTime_", d.startTime);
    }
};

ANVIL_ENUM_INFO(EventData::eSTATE, "EventData::eSTATE", {"NEED_BUY", 0}, {"READY_WAIT", 1}, {"READY", 2},
                {"COMPLETE_WAIT", 3}, {"COMPLETE", 4});

class EventManagement : public FieldManagement<EventManagement>, public XcSingleton<EventManagement> {
public:
    static constexpr int64_t slotBuyCost = 5;  // cash
    // The experience rewards at 100, 200 and 300.
    static constexpr int64_t reward_cost_1 = 10'000'000;   // gold
    static constexpr int64_t reward_cost_2 = 100'000'000;  // gold
    static constexpr int64_t reward_cost_3 = 1;            // cash

    int32_t eventExp = 0;

    EventManagement() { m_fileName = save::eventData.key; }

    const std::vector<EventData>& getDataList() const { return m_dataList; }
    // The slot, or nothing for a number outside the list.
    EventData* GetEventData(int32_t slot);

    // Some slot is finished: a COMPLETE slot, or a running one whose time is up, which becomes
    // COMPLETE (one per call, not saved here).
    bool IsCompleteEvent();

    // What an operation did, for the screens to redraw.
    enum class eRESULT {
        done,
        refused,    // the slot is not in the state the operation needs: no change
        shortGold,  // the purse holds less gold than needed: no change (the caller opens the shop)
        shortCash,  // the purse holds less cash than the price: no change (the caller opens the shop)
    };
    // Unlocks a NEED_BUY slot for 5 cash (the confirmation is the screen's).
    eRESULT SetBuySlot(int32_t slot);
    // Starts a READY slot now. The purse must hold its requirement, which is not taken.
    eRESULT StartEvent(int32_t slot);
    // A running slot seen on screen: when its time is up it becomes COMPLETE and is saved.
    bool UpdateEvent(int32_t slot);
    // Resolves one COMPLETE slot: the draw decides the reward, the experience is added either way.
    eRESULT ResolveEvent(int32_t slot);
    // Resolves every COMPLETE slot at once, then tells the gold and the cash won.
    void CompleteEvent();
    // The experience reward (at 100 or more): 10,000,000 gold from 100, 100,000,000 from 200,
    // 1 cash from 300; the counter starts again from 0.
    eRESULT ReceiveExpReward();

    // Every row a slot in key order; slot 1 open, the others locked.
    void Init() override;
    // A file written before the events existed holds no "count": a new game, not zero slots.
    void ReadData() override;

    // "count" slots in position order, then the experience.
    static void Fields(auto& m, auto&& v) {
        v.List(
            "count", m.m_dataList, [](int32_t) { return EventData{}; },
            [&m](const EventData& d) { m.m_dataList.push_back(d); });
        v("eventExp", m.eventExp);
    }

private:
    std::vector<EventData> m_dataList;
    // The draw against the row's chance, and the payment of a success.
    bool Draw(const EventRecord& row) const;
    static void Pay(const EventRecord& row);
};

}  // namespace anvil
