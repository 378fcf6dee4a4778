// CastleData and CastleManagement: the castles and their gold store. Every owned castle yields
// gold per second from its own start time; the yield is counted from wall-clock time stamps, so
// castles keep yielding while the game is closed, and the player collects the shared store by
// hand, up to its capacity.
//
// Gold amounts are sums and products of save-file numbers and clock differences: they saturate
// instead of wrapping, so a clock moved decades ahead or a damaged bank gives a full store,
// never a negative amount.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/XcSingleton.h"
#include "castles/CastleTable.h"
#include "core/InfoManagement.h"
#include "core/SaveKeys.h"

namespace anvil {

class CastleData {
public:
    static constexpr int32_t kMaxLevel = 105;

    int32_t index = 0;      // position in the list; its table row has key index + 1
    int32_t level = 0;      // 0 = not owned
    int64_t gold = 0;       // banked, not yet collected
    int64_t startTime = 0;  // time stamp from which the unbanked yield counts

    // The table row (nothing, logged, when the table lacks it).
    const CastleRecord* getRecord() const;
    bool owned() const { return level != 0; }

    // Gold per second at the current level (a castle not owned has the level-0 value).
    int64_t GetGold() const;
    // Yield since startTime, not yet banked; 0 with the clock before startTime.
    int64_t GetGold_time() const;
    int64_t GetGold_time(int64_t now) const;
    // Banked plus unbanked, never below 0.
    int64_t GetRealGold() const;
    // Price of the next step: buying when not owned, raising otherwise.
    int64_t GetUpNeedGold() const;

    // Its save keys, each followed by the castle's position.
    static void Fields(auto& c, auto&& v) {
        v("index_", c.index);
        v("level_", c.level);
        v("startTime_", c.startTime);
        v("goldlong_", c.gold);
    }

    // One level up; what the old level yielded until now is banked first.
    void LevelUp();
    // Owned at level 1, yielding from now.
    void SetOpen();
    // Emptied, yielding from now.
    void ResetGiveGold();

private:
    int32_t rowKey() const;
    // The row without the not-found line: the store's sums run every frame.
    const CastleRecord* FindRecord() const;
};

class CastleManagement : public FieldManagement<CastleManagement>, public XcSingleton<CastleManagement> {
public:
    static constexpr int32_t kMaxStorageLevel = 600;

    // The outcome of a player operation.
    enum class eRESULT {
        done,
        nothing,    // at the highest level, or nothing to collect: no change
        shortGold,  // the purse holds less than the price: no change (the caller opens the shop)
    };

    CastleManagement() { m_fileName = save::castleData.key; }

    int32_t haveHavelevel = 1;  // storage level

    const std::vector<CastleData>& getDataList() const { return m_dataList; }
    // The first castle whose index is `index`, or nothing.
    CastleData* GetData(int32_t index);
    using InfoManagement::GetData;  // the text form

    int64_t GetCastleHaveGold_max() const;
    // Price of the next storage level.
    int64_t GetCastleUpGold() const;
    // Gold per second over every castle in the list, as the castle page shows it.
    int64_t GetTotalGainSecGold() const;
    // What a collection would pay now: the owned castles' gold, at most the capacity.
    int64_t GetGiveGold() const;
    // The store has reached its capacity (the main screen's castle alarm).
    bool IsFull() const { return GetGiveGold() >= GetCastleHaveGold_max(); }
    // Empties every owned castle.
    void ResetGiveGold();

    // The player's operations; each saves "castleData", then "gameData", when it changes them.
    // Buys the castle at `index` when not owned, else raises it one level.
    eRESULT BuyOrLevelUp(int32_t index);
    // Pays the store into the purse and empties every owned castle; yield above the capacity is lost.
    eRESULT Collect();
    // One storage level up. A full store is paid out first, so that the larger capacity does not
    // release what accrued while it was full.
    eRESULT LevelUpStorage();
    // The first castle is a gift of the first visit: opened at no cost and saved ("castleData").
    void OpenFirstCastle();

    // One not-owned castle per table row, storage level 1.
    void Init() override;
    // Only the file's castles, then the table's later rows as not owned. An object without
    // "count" was written before castles existed: it reads as a new game. SetData reads by the
    // value-returning rules (a key it lacks reads as zero).
    void ReadData() override;

    // "count" castles in position order.
    static void Fields(auto& m, auto&& v) {
        v("haveHavelevel", m.haveHavelevel);
        v.List(
            "count", m.m_dataList,
            [](int32_t i) {
                return CastleData{i, 0, 0, 0};
            },
            [&m](const CastleData& c) { m.m_dataList.push_back(c); });
    }

private:
    std::vector<CastleData> m_dataList;
    // Appends a not-owned castle for every table row past the list's end.
    void AddMissingCastles();
};

}  // namespace anvil
