// Mission counters and reward claims.
#include "missions/MisstionManagement.h"

#include <string>

#include "core/GameDataManagement.h"
#include "core/InvenManagement.h"
#include "core/MathUtil.h"
#include "core/ServerMgr.h"
#include "core/StringFormat.h"
#include "missions/MisstionTable.h"
#include "platform/Log.h"
#include "tables/Tables.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

namespace {

// Keeps one entry per mission type, holding its open level and its running counter, and compares
// that counter with the goal MisstionTable gives for the type and level. Writers go through Entry,
// which makes a missing entry, while readers treat a missing one as level 1 with count 0.
// ClaimReward pays the open level's row and then moves the entry to the next level. It does not
// compare the counter with the goal, so IsSuccessCount has to be asked beforehand.
std::string TypeName(eMISSTION_TYPE t) {
    return convert::EnumName(static_cast<int>(t), EnumInfo<eMISSTION_TYPE>::members());
}

}  // namespace

const MisstionRecord* MisstionData::getRecord() const {
    return Tables::Get<MisstionTable>().GetRecord(type, level);
}

// A new entry starts at level 1 with count 0, the same values the const readers assume for an
// absent type, so creating it changes no answer.
MisstionData& MisstionManagement::Entry(eMISSTION_TYPE type) {
    auto it = m_dataList.find(type);
    if (it == m_dataList.end()) it = m_dataList.emplace(type, MisstionData{type, 1, 0}).first;
    return it->second;
}

// An absent row gives nullopt rather than 0, because a goal of 0 would count as reached at once.
std::optional<int32_t> MisstionManagement::GoalOf(eMISSTION_TYPE type, int32_t level) {
    const MisstionRecord* r = Tables::Get<MisstionTable>().GetRecord(type, level);
    if (!r) return std::nullopt;
    return r->count;
}

int32_t MisstionManagement::GetMisstionLevel(eMISSTION_TYPE type) const {
    auto it = m_dataList.find(type);
    return it == m_dataList.end() ? 1 : it->second.level;
}

// Unlike Entry, this never inserts: asking about an uncounted type leaves the map, and so the
// save, as it was.
MisstionData* MisstionManagement::GetMisstion(eMISSTION_TYPE type) {
    auto it = m_dataList.find(type);
    if (it == m_dataList.end()) {
        platform::Log::Error("ReceiveMisstion[ not find key : " + TypeName(type));
        return nullptr;
    }
    return &it->second;
}

void MisstionManagement::SetSuccessCount(eMISSTION_TYPE type, int32_t n) { Entry(type).successCount = n; }

void MisstionManagement::AddSuccessCount(eMISSTION_TYPE type, int32_t n) {
    MisstionData& e = Entry(type);
    // A counter that a very long game could push past 2^31 wraps instead of trapping.
    e.successCount = static_cast<int32_t>(static_cast<uint32_t>(e.successCount) + static_cast<uint32_t>(n));
}

int32_t MisstionManagement::GetHaveScucCount(eMISSTION_TYPE type) const {
    auto it = m_dataList.find(type);
    return it == m_dataList.end() ? 0 : it->second.successCount;
}

bool MisstionManagement::IsSuccessCount(eMISSTION_TYPE type) const {
    auto it = m_dataList.find(type);
    // An uncounted type stands at 0, so it passes only if its first goal is 0 or less.
    if (it == m_dataList.end()) {
        const auto goal = GoalOf(type, 1);
        return goal && *goal <= 0;
    }
    const auto goal = GoalOf(type, it->second.level);
    return goal && it->second.successCount >= *goal;
}

bool MisstionManagement::IsSuccessCount(eMISSTION_TYPE type, int32_t n) const {
    auto it = m_dataList.find(type);
    // Summed in 64 bits so that a large counter cannot wrap here: 2147483647 plus 1 stays
    // 2147483648 and still meets the goal.
    const int64_t count = (it == m_dataList.end() ? 0 : static_cast<int64_t>(it->second.successCount)) + n;
    const auto goal = GoalOf(type, GetMisstionLevel(type));
    return goal && count >= *goal;
}

bool MisstionManagement::IsExistSuuess() const {
    const MisstionTable& table = Tables::Get<MisstionTable>();
    for (auto& [type, entry] : m_dataList)
        if (!table.IsMaxLevel(type, entry.level) && IsSuccessCount(type)) return true;
    return false;
}

void MisstionManagement::CheckItemMisstion(int32_t grade) {
    static constexpr std::pair<eMISSTION_TYPE, int32_t> kThresholds[] = {
        {eMISSTION_TYPE::shiledItem_reward, 25},
        {eMISSTION_TYPE::speedStrItem_reward, 45},
        {eMISSTION_TYPE::strRateUpItem_reward, 65},
    };
    for (auto [type, threshold] : kThresholds)
        if (grade == threshold && Tables::Get<MisstionTable>().GetRecord(type, GetMisstionLevel(type)))
            SetSuccessCount(type, 1);
}

MisstionManagement::eCLAIM MisstionManagement::ClaimReward(eMISSTION_TYPE type) {
    // The pointer stays valid until the level is raised below, since inserting into a std::map
    // does not move its other entries.
    MisstionData* entry = GetMisstion(type);
    if (!entry) return eCLAIM::refused;
    const MisstionRecord* row = entry->getRecord();
    if (!row) return eCLAIM::refused;
    switch (row->rewardType) {
        case eMISSTION_REWARD::cash:
            GameDataManagement::Instance()->AddCash(row->rewardCost);
            ServerMgr::Save(save::gameData);
            UIMsgBoxMgr::Instance()->Notice(1022, {row->rewardCost});
            break;
        case eMISSTION_REWARD::item: {
            const ItemRecord* item = row->getRewardItemRecord();
            if (!item) {
                platform::Log::Error("UIMisstionSlot::OnClickEvent()[ null == itemRecord ] ");
                return eCLAIM::refused;
            }
            InvenManagement& inv = *InvenManagement::Instance();
            // An item already held needs no free place, so a full inventory refuses only an item
            // the player lacks. That refusal comes before anything is changed, and the claim can
            // be repeated once there is room.
            if (inv.GetItem_Type(item->type, item->subType)) {
                inv.SetItemCount_type(item->type, item->subType, row->rewardCost);
            } else if (inv.IsFull()) {
                UIMsgBoxMgr::Instance()->Notice(1007, {});
                return eCLAIM::refused;
            } else {
                inv.SetItem(item->index, row->rewardCost, 1);
            }
            ServerMgr::Save(save::invenData);
            UIMsgBoxMgr::Instance()->Notice(1039, {item->getName()});
            break;
        }
        case eMISSTION_REWARD::gold:
            // A gold reward is paid like every other gold reward of the game.
            GameDataManagement::Instance()->AddGold(row->rewardCost);
            ServerMgr::Save(save::gameData);
            UIMsgBoxMgr::Instance()->Notice(1014, {MathUtil::GetMoney(row->rewardCost)});
            break;
    }
    // Reached only after a payment, as each refusal returns earlier. successCount is not reset, so
    // the next goal is measured against the same running total.
    ++entry->level;
    ServerMgr::Save(save::misstionData);
    return eCLAIM::paid;
}

void MisstionManagement::ReadData() {
    // Keep does not overwrite, so entries left from before would win over those in the file.
    m_dataList.clear();
    FieldManagement::ReadData();
}

void MisstionManagement::Keep(const MisstionData& read) {
    // emplace leaves an existing key untouched, and its false result reveals the duplicate.
    if (!m_dataList.emplace(read.type, read).second)
        platform::Log::Error("MisstionManagement::ReadData()[ exist key ] : " + TypeName(read.type));
}

}  // namespace anvil
