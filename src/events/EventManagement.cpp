// Expedition slots: their clock, the player's operations and the save keys.
#include "events/EventManagement.h"

#include <algorithm>
#include <string>

#include "core/GameDataManagement.h"
#include "core/MathUtil.h"
#include "core/ServerMgr.h"
#include "core/SoundMgr.h"
#include "core/StringFormat.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

namespace {

// In device ticks, the unit of startTime; GetRemainTime converts the difference to seconds.
int64_t Now() { return platform::Engine::Current().device().NowTicks(); }

// Purse sums wrap like every money formula instead of overflowing.
int64_t Add(int64_t a, int64_t b) {
    // Signed overflow is undefined in C++, so the sum is formed unsigned and converted back.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

}  // namespace

// Slots count from 0 and table keys from 1, so index 0 reads row 1; Init applies the reverse. The
// result can be null and callers test it.
const EventRecord* EventData::getEventRecord() const {
    return Tables::Get<EventTable>().GetRecord(index + 1);
}

// A missing row also gives 0, which looks the same as a finished expedition. Callers therefore
// check getEventRecord before they trust a 0.
int32_t EventData::GetRemainTime(int64_t now) const {
    const EventRecord* row = getEventRecord();
    if (!row) return 0;
    // Elapsed whole seconds in 64 bits: a start far in the past (or a clock far ahead) must not
    // wrap around into "not finished".
    const int64_t elapsed =
        static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(startTime)) /
        platform::Device::kTicksPerSecond;
    // A negative duration becomes 0, which also keeps the clamp's upper bound from falling below
    // its lower one.
    const int64_t duration = std::max<int32_t>(row->misstionTime, 0);
    // With a duration of 600, 45 elapsed seconds leave 555 and 700 leave 0. A start 30 seconds in
    // the future would give 630 and is held at 600. The result fits 32 bits because the duration
    // did.
    return static_cast<int32_t>(std::clamp<int64_t>(duration - elapsed, 0, duration));
}

// The pointer leads into m_dataList and must not be kept across Init or ReadData, which clear the
// list.
EventData* EventManagement::GetEventData(int32_t slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= m_dataList.size()) return nullptr;
    return &m_dataList[static_cast<size_t>(slot)];
}

// Stops at the first finished slot, so one call promotes at most one and later slots may still be
// waiting. The promotion is not saved here.
bool EventManagement::IsCompleteEvent() {
    const int64_t now = Now();
    for (EventData& d : m_dataList) {
        if (d.state == EventData::eSTATE::COMPLETE) return true;
        if (d.state == EventData::eSTATE::COMPLETE_WAIT && d.getEventRecord() && d.GetRemainTime(now) <= 0) {
            d.state = EventData::eSTATE::COMPLETE;
            return true;
        }
    }
    return false;
}

// Every refusal comes before the first change, so a failed purchase leaves slot and purse as they
// were. Cash equal to the price is enough.
EventManagement::eRESULT EventManagement::SetBuySlot(int32_t slot) {
    EventData* d = GetEventData(slot);
    if (!d || d->state != EventData::eSTATE::NEED_BUY) return eRESULT::refused;
    GameDataManagement& purse = *GameDataManagement::Instance();
    if (purse.getCash() < slotBuyCost) return eRESULT::shortCash;
    purse.SpendCash(slotBuyCost);
    d->state = EventData::eSTATE::READY;
    // The slot and the cash lie under separate save keys, and both have changed.
    ServerMgr::Save(save::eventData);
    ServerMgr::Save(save::gameData);
    return eRESULT::done;
}

EventManagement::eRESULT EventManagement::StartEvent(int32_t slot) {
    EventData* d = GetEventData(slot);
    if (!d || d->state != EventData::eSTATE::READY) return eRESULT::refused;
    const EventRecord* row = d->getEventRecord();
    if (!row) return eRESULT::refused;
    // The requirement is a threshold: the gold stays in the purse.
    if (GameDataManagement::Instance()->getGold() < row->needCost) return eRESULT::shortGold;
    // The state and its start time belong together: the remaining time is counted from this
    // moment. The purse is untouched, so only the event data is saved.
    d->state = EventData::eSTATE::COMPLETE_WAIT;
    d->startTime = Now();
    ServerMgr::Save(save::eventData);
    return eRESULT::done;
}

// True only for the call that finishes the slot; the next one finds COMPLETE and returns false, so
// a caller can react to the change once.
bool EventManagement::UpdateEvent(int32_t slot) {
    EventData* d = GetEventData(slot);
    if (!d || d->state != EventData::eSTATE::COMPLETE_WAIT || !d->getEventRecord()) return false;
    if (d->GetRemainTime(Now()) > 0) return false;
    d->state = EventData::eSTATE::COMPLETE;
    ServerMgr::Save(save::eventData);
    return true;
}

bool EventManagement::Draw(const EventRecord& row) const {
    // At a rate of 30 a draw of 29 succeeds and a draw of 30 fails.
    return platform::Engine::Current().random().Range(0, 100) < row.successRate;
}

// Any reward type other than cash is paid as gold. Saving is left to the callers, so CompleteEvent
// can pay several slots and write once.
void EventManagement::Pay(const EventRecord& row) {
    GameDataManagement& purse = *GameDataManagement::Instance();
    if (row.rewardCost_type == eBUY_TYPE::cash)
        purse.AddCash(row.rewardCost);
    else
        purse.AddGold(row.rewardCost);
}

// Returns done for a failed expedition too: the result says that the slot was settled, not that it
// paid.
EventManagement::eRESULT EventManagement::ResolveEvent(int32_t slot) {
    EventData* d = GetEventData(slot);
    if (!d || d->state != EventData::eSTATE::COMPLETE) return eRESULT::refused;
    const EventRecord* row = d->getEventRecord();
    if (!row) return eRESULT::refused;
    UIMsgBoxMgr& boxes = *UIMsgBoxMgr::Instance();
    if (Draw(*row)) {
        Pay(*row);
        boxes.OpenMsgBox(
            UIMsgBox::eBTN_TYPE::OK_BTN, "",
            StringFormat::Format(row->getSuccessDest(), {MathUtil::GetlongGoldString(row->rewardCost)}));
        SoundMgr::Instance()->PlaySound("Sound/SFX_Yahoo", {0, 0, 0}, WrapMode::Once);
        ServerMgr::Save(save::gameData);
    } else {
        SoundMgr::Instance()->PlaySound("Sound/SFX_Close", {0, 0, 0}, WrapMode::Once);
        boxes.OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "", row->getFailedDest());
    }
    // Success or failure, the slot is free again and the experience is earned. Leaving COMPLETE
    // also makes a second call refuse, so one run is drawn once.
    d->state = EventData::eSTATE::READY;
    eventExp = static_cast<int32_t>(static_cast<uint32_t>(eventExp) + static_cast<uint32_t>(row->exp));
    ServerMgr::Save(save::eventData);
    return eRESULT::done;
}

void EventManagement::CompleteEvent() {
    // Every slot whose time is up takes part, not only those the badge has promoted so far.
    const int64_t now = Now();
    for (EventData& d : m_dataList)
        if (d.state == EventData::eSTATE::COMPLETE_WAIT && d.getEventRecord() && d.GetRemainTime(now) <= 0)
            d.state = EventData::eSTATE::COMPLETE;

    // Summed per currency, so several slots end in at most one notice for each instead of a box
    // per slot.
    int64_t gold = 0, cash = 0;
    for (EventData& d : m_dataList) {
        if (d.state != EventData::eSTATE::COMPLETE) continue;
        const EventRecord* row = d.getEventRecord();
        // Without a row there is nothing to draw or pay; the slot stays COMPLETE.
        if (!row) continue;
        if (Draw(*row)) {
            Pay(*row);
            // The same type test as in Pay, so the notice names the currency that was paid.
            int64_t& sum = row->rewardCost_type == eBUY_TYPE::cash ? cash : gold;
            sum = Add(sum, row->rewardCost);
        }
        d.state = EventData::eSTATE::READY;
        eventExp = static_cast<int32_t>(static_cast<uint32_t>(eventExp) + static_cast<uint32_t>(row->exp));
    }
    UIMsgBoxMgr& boxes = *UIMsgBoxMgr::Instance();
    // When every draw failed both sums are 0 and no notice appears.
    if (gold > 0) boxes.Notice(1014, {MathUtil::GetlongGoldString(gold)});
    if (cash > 0) boxes.Notice(1022, {MathUtil::GetlongGoldString(cash)});
    ServerMgr::Save(save::eventData);
    ServerMgr::Save(save::gameData);
}

EventManagement::eRESULT EventManagement::ReceiveExpReward() {
    if (eventExp < 100) return eRESULT::refused;
    GameDataManagement& purse = *GameDataManagement::Instance();
    UIMsgBoxMgr& boxes = *UIMsgBoxMgr::Instance();
    // The top tier is tested first and the lowest next, which leaves 200 to 299 for the last
    // branch: 150 pays reward_cost_1, 250 pays reward_cost_2, and 300 or more pays reward_cost_3
    // in cash.
    if (eventExp >= 300) {
        purse.AddCash(reward_cost_3);
        boxes.Notice(1022, {MathUtil::GetlongGoldString(reward_cost_3)});
    } else if (eventExp < 200) {
        purse.AddGold(reward_cost_1);
        boxes.Notice(1014, {MathUtil::GetMoney(reward_cost_1)});
    } else {
        purse.AddGold(reward_cost_2);
        boxes.Notice(1014, {MathUtil::GetlongGoldString(reward_cost_2)});
    }
    // All experience is used up, not just the tier's threshold: claiming at 250 leaves 0, not 50.
    eventExp = 0;
    ServerMgr::Save(save::eventData);
    ServerMgr::Save(save::gameData);
    return eRESULT::done;
}

// Builds one slot per table row, with only the row of key 1 open at once. GetEventData goes by
// list position and getEventRecord by index; the two agree as long as the keys run upwards from 1
// without gaps.
void EventManagement::Init() {
    InfoManagement::Init();
    m_dataList.clear();
    for (const auto& [key, row] : Tables::Get<EventTable>().getRecordList()) {
        EventData d;
        d.index = key - 1;
        d.state = key == 1 ? EventData::eSTATE::READY : EventData::eSTATE::NEED_BUY;
        m_dataList.push_back(d);
    }
    eventExp = 0;
}

void EventManagement::ReadData() {
    // A file from before the events: the version alone, then a new game's slots.
    if (!data().contains("count")) {
        // Names the base class on purpose, to pass over FieldManagement::ReadData, which the
        // normal path below uses.
        InfoManagement::ReadData();  // NOLINT(bugprone-parent-virtual-call)
        platform::Log::Warning("EventManagement::ReadData()[ no count ] : a new game's slots");
        Init();
        return;
    }
    // Emptied first, so no slots from Init or an earlier read remain when the fields are read.
    m_dataList.clear();
    FieldManagement::ReadData();
}

}  // namespace anvil
