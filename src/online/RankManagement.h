// RankManagement: the player's place on the leaderboard, the top of the leaderboard (both from
// the last fetch, never saved) and the moment of the last weekly rank prize (saved).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/XcSingleton.h"
#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "online/OnlineReplies.h"

namespace anvil {

class RankManagement : public FieldManagement<RankManagement>, public XcSingleton<RankManagement> {
public:
    static constexpr int64_t kWeekSeconds = 604'800;
    static constexpr int64_t kTicksPerSecond = 10'000'000;

    bool isReceivePlayerScore = false;
    std::optional<RankData> playerScore;
    bool isReceivScoreList = false;
    std::vector<RankData> scoreList;
    int64_t remainTime = 0;  // date-time ticks of the last weekly prize; 0 = never

    RankManagement() { m_fileName = save::rankData.key; }

    void SetPlayerScore(std::optional<RankData> entry);
    void SetScoreList(std::vector<RankData> list);
    // The player's place and score, 0 without an entry.
    int32_t GetPlayerRank() const { return playerScore ? playerScore->rank : 0; }
    int64_t GetPlayerScore() const { return playerScore ? playerScore->value : 0; }
    int32_t GetTotalNum() const { return static_cast<int32_t>(scoreList.size()); }
    // The first entry of the top list with that place, or none.
    const RankData* GetRankScore(int32_t rank) const;
    // Cash prize of a place: 11 - place for places 1 to 10, else 0.
    static int64_t GetPrizeCash(int32_t rank) { return rank >= 1 && rank <= 10 ? 11 - rank : 0; }
    // The weekly prize of the player's place: the cash paid, the time noted, a notice (text 1022);
    // saves "gameData", then "rankData". Nothing without a player entry.
    enum class eRESULT { done, nothing };
    eRESULT ReceiveData();
    // Seconds until the next prize (0 when none was ever paid; negative once the week is over).
    int32_t GetRemainTime() const;
    std::string GetRemainTime_string() const;

    void Init() override { remainTime = 0; }
    static void Fields(auto& m, auto&& v) { v("remainTime", m.remainTime); }
};

}  // namespace anvil
