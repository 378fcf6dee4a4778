// Castle yields, the store, the player's castle operations and the "castleData" save keys.
#include "castles/CastleManagement.h"

#include <limits>
#include <string>

#include "core/Define.h"
#include "core/GameDataManagement.h"
#include "core/ServerMgr.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "tables/EtcTable.h"
#include "tables/Tables.h"

namespace anvil {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// An addition can overflow only when both numbers have the same sign, so the sign of `b` alone
// tells which end was passed: kMax + 1 stays kMax, and kMin + (-1) stays kMin.
int64_t SatAdd(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
    return r;
}

// An overflowing product has no zero factor, so equal signs mean it was too large and different
// signs that it was too small.
int64_t SatMul(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) == (b < 0) ? kMax : kMin;
    return r;
}

int64_t Now() { return platform::Engine::Current().device().NowTicks(); }

// Whole seconds from `stamp` to `now`, truncated toward zero; a stamp so far off that the
// difference leaves 64 bits counts as the farthest difference there is.
int64_t ElapsedSeconds(int64_t now, int64_t stamp) {
    int64_t d = 0;
    if (__builtin_sub_overflow(now, stamp, &d)) d = now > stamp ? kMax : kMin;
    // A difference of 2.5 seconds gives 2, and one of minus half a second gives 0.
    return d / platform::Device::kTicksPerSecond;
}

// Reads the table at each call and keeps no copy, so the storage formulas follow whatever EtcTable
// holds.
int64_t Tunable(int32_t index) { return Tables::Get<EtcTable>().GetLong(index); }

// Row indexes in EtcTable, not amounts: a base and a step for the capacity, then the same pair for
// the price of a storage level.
constexpr int32_t kCapacityBase = 100, kCapacityStep = 101, kStorageCost = 102, kStorageCostStep = 103;

}  // namespace

// ---- one castle

// The table key of a position; a damaged index at the top of the range wraps to a key no row has.
int32_t CastleData::rowKey() const { return static_cast<int32_t>(static_cast<uint32_t>(index) + 1u); }

const CastleRecord* CastleData::getRecord() const { return Tables::Get<CastleTable>().GetRecord(rowKey()); }

// Searches the row list directly, because getRecord logs a line for each missing row and the yield
// is asked for every frame.
const CastleRecord* CastleData::FindRecord() const {
    const auto& rows = Tables::Get<CastleTable>().getRecordList();
    auto it = rows.find(rowKey());
    return it == rows.end() ? nullptr : &it->second;
}

int64_t CastleData::GetGold() const {
    const CastleRecord* r = FindRecord();
    if (!r) return 0;
    // Level 1 yields the base and each further level adds one step: with rewardCost 10 and
    // rewardCost_level 4, level 3 gives 10 + 4 * 2 = 18. At level 0 the factor is -1, which gives
    // 6.
    const int64_t perSecond = SatAdd(r->rewardCost, SatMul(r->rewardCost_level, SatAdd(level, -1)));
    return perSecond > 0 ? perSecond : 0;
}

int64_t CastleData::GetGold_time() const { return GetGold_time(Now()); }

// Takes the time as an argument so that a caller can measure several castles, or a yield and its
// new start stamp, at one instant. A clock set back gives negative seconds, and the result is then
// held at 0.
int64_t CastleData::GetGold_time(int64_t now) const {
    const int64_t yield = SatMul(GetGold(), ElapsedSeconds(now, startTime));
    return yield > 0 ? yield : 0;
}

int64_t CastleData::GetRealGold() const {
    const int64_t held = SatAdd(gold, GetGold_time());
    return held > 0 ? held : 0;
}

int64_t CastleData::GetUpNeedGold() const {
    const CastleRecord* r = getRecord();
    if (!r) return 0;
    // The current level goes in, so a castle not owned is priced from level 0. The 0 returned
    // above for a missing row is not a price, and BuyOrLevelUp rules that case out first.
    return Define::GetLevelUp(int64_t{level}, r->needGold, r->needGold_level, int64_t{1});
}

void CastleData::LevelUp() {
    // The yield must be banked before the level rises, because GetGold_time uses the current
    // level: seconds spent at level 3 would otherwise be paid at the rate of level 4.
    const int64_t now = Now();
    // When nothing was yielded the start stays, so that the seconds already begun still count.
    if (const int64_t t = GetGold_time(now); t > 0) {
        gold = SatAdd(gold, t);
        startTime = now;
    }
    level += 1;
}

void CastleData::SetOpen() {
    gold = 0;
    level = 1;
    startTime = Now();
}

void CastleData::ResetGiveGold() {
    gold = 0;
    startTime = Now();
}

// ---- the store

CastleData* CastleManagement::GetData(int32_t index) {
    // The pointer leads into the vector, so it is good only until the list is rebuilt or grows, as
    // in Init and ReadData.
    for (CastleData& c : m_dataList)
        if (c.index == index) return &c;
    return nullptr;
}

int64_t CastleManagement::GetCastleHaveGold_max() const {
    return Define::GetLevelup_normal(int64_t{haveHavelevel}, Tunable(kCapacityBase), Tunable(kCapacityStep));
}

int64_t CastleManagement::GetCastleUpGold() const {
    return Define::GetLevelUp(int64_t{haveHavelevel}, Tunable(kStorageCost), Tunable(kStorageCostStep),
                              int64_t{1});
}

int64_t CastleManagement::GetTotalGainSecGold() const {
    int64_t total = 0;
    for (const CastleData& c : m_dataList) total = SatAdd(total, c.GetGold());
    return total > 0 ? total : 0;
}

int64_t CastleManagement::GetGiveGold() const {
    // One time stamp serves all castles, so the sum belongs to a single instant.
    const int64_t now = Now();
    int64_t sum = 0;
    for (const CastleData& c : m_dataList) {
        if (!c.owned()) continue;
        const int64_t held = SatAdd(c.gold, c.GetGold_time(now));
        // A castle whose bank is damaged to a negative amount is left out instead of reducing what
        // the others hold.
        if (held > 0) sum = SatAdd(sum, held);
    }
    const int64_t capacity = GetCastleHaveGold_max();
    // The limit applies to the sum, not to each castle: with a capacity of 500, castles holding
    // 300 and 400 pay 500.
    if (sum > capacity) sum = capacity;
    return sum > 0 ? sum : 0;
}

void CastleManagement::ResetGiveGold() {
    for (CastleData& c : m_dataList)
        if (c.owned()) c.ResetGiveGold();
}

// ---- the player's operations

CastleManagement::eRESULT CastleManagement::BuyOrLevelUp(int32_t index) {
    CastleData* castle = GetData(index);
    if (!castle) {
        platform::Log::Error("CastleManagement::BuyOrLevelUp()[ null == CastleData ] : " +
                             std::to_string(index));
        return eRESULT::nothing;
    }
    // A castle the table does not know has no price: it is not for sale.
    if (castle->level >= CastleData::kMaxLevel || !castle->getRecord()) return eRESULT::nothing;
    GameDataManagement& purse = *GameDataManagement::Instance();
    // Read before the level changes, since the price depends on it. A purse holding exactly the
    // price is enough.
    const int64_t price = castle->GetUpNeedGold();
    if (purse.getGold() < price) return eRESULT::shortGold;
    purse.SpendGold(price);
    // A first purchase must go through SetOpen: a new castle has the start time 0, and LevelUp
    // would count its yield from that stamp.
    if (castle->owned()) {
        castle->LevelUp();
    } else {
        castle->SetOpen();
    }
    ServerMgr::Save(save::castleData);
    ServerMgr::Save(save::gameData);
    return eRESULT::done;
}

CastleManagement::eRESULT CastleManagement::Collect() {
    // The amount is fixed before the castles are emptied, because it is computed from their banks
    // and start times.
    const int64_t amount = GetGiveGold();
    if (amount <= 0) return eRESULT::nothing;
    GameDataManagement& purse = *GameDataManagement::Instance();
    purse.AddGold(amount);
    ResetGiveGold();
    ServerMgr::Save(save::castleData);
    ServerMgr::Save(save::gameData);
    return eRESULT::done;
}

CastleManagement::eRESULT CastleManagement::LevelUpStorage() {
    if (haveHavelevel >= kMaxStorageLevel) return eRESULT::nothing;
    GameDataManagement& purse = *GameDataManagement::Instance();
    const int64_t price = GetCastleUpGold();
    if (purse.getGold() < price) return eRESULT::shortGold;
    // The price was checked against the purse alone, so gold waiting in a full store does not help
    // to afford the level. The payout has to come before haveHavelevel rises, as the capacity that
    // limits it depends on that level.
    if (IsFull()) {
        purse.AddGold(GetGiveGold());
        ResetGiveGold();
    }
    purse.SpendGold(price);
    haveHavelevel += 1;
    ServerMgr::Save(save::castleData);
    ServerMgr::Save(save::gameData);
    return eRESULT::done;
}

void CastleManagement::OpenFirstCastle() {
    // A castle already owned is left alone, so calling this on every visit neither resets its
    // level nor its yield.
    if (m_dataList.empty() || m_dataList.front().owned()) return;
    m_dataList.front().SetOpen();
    // Saved at once: a game closed before the next castle change would otherwise find the gift
    // not owned and give it anew, and what it yielded meanwhile would be gone.
    ServerMgr::Save(save::castleData);
}

// ---- save keys

void CastleManagement::Init() {
    InfoManagement::Init();
    // The list is emptied first because AddMissingCastles starts at its current length and would
    // keep the old entries.
    m_dataList.clear();
    haveHavelevel = 1;
    AddMissingCastles();
}

void CastleManagement::AddMissingCastles() {
    const size_t rows = Tables::Get<CastleTable>().getRecordList().size();
    // Starting at the list's length keeps saved castles as they are: with 3 saved and 5 table
    // rows, positions 3 and 4 are added. A list longer than the table is not shortened.
    for (size_t i = m_dataList.size(); i < rows; ++i)
        m_dataList.push_back(CastleData{static_cast<int32_t>(i), 0, 0, 0});
}

void CastleManagement::ReadData() {
    // The base's own reader: the field list is read here, by the text form's rules when asked.
    if (!data().contains("count")) {
        InfoManagement::ReadData();  // NOLINT(bugprone-parent-virtual-call)
        platform::Log::Info("CastleManagement::ReadData()[ no castles saved ] : new castles");
        Init();
        return;
    }
    m_dataList.clear();
    InfoManagement::ReadData();  // NOLINT(bugprone-parent-virtual-call)
    Fields(*this, KeyReader{*this, {}, readingText()});
    AddMissingCastles();
}

}  // namespace anvil
