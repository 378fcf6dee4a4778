/*
 * Keeps the fetched leaderboard results and pays the prize for the player's place. SetPlayerScore
 * must have stored an entry before ReceiveData can pay. ReceiveData stamps remainTime with the
 * moment of payment, and GetRemainTime counts the week down from that stamp.
 */
#include "online/RankManagement.h"

#include <algorithm>

#include "core/GameDataManagement.h"
#include "core/MathUtil.h"
#include "core/ServerMgr.h"
#include "core/StringFormat.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

namespace {
int64_t Now() { return platform::Engine::Current().device().NowTicks(); }
}  // namespace

void RankManagement::SetPlayerScore(std::optional<RankData> entry) {
    playerScore = std::move(entry);
    // No entry lowers the flag again, whereas an empty list in SetScoreList still counts as
    // received.
    isReceivePlayerScore = playerScore.has_value();
}

void RankManagement::SetScoreList(std::vector<RankData> list) {
    scoreList = std::move(list);
    isReceivScoreList = true;
}

// The pointer leads into scoreList and is no longer valid once SetScoreList replaces it.
const RankData* RankManagement::GetRankScore(int32_t rank) const {
    auto it = std::find_if(scoreList.begin(), scoreList.end(),
                           [rank](const RankData& e) { return e.rank == rank; });
    return it == scoreList.end() ? nullptr : &*it;
}

RankManagement::eRESULT RankManagement::ReceiveData() {
    if (!playerScore) return eRESULT::nothing;
    remainTime = Now();
    // Place 3 pays 8. Place 25 pays 0, yet the time, the notice and both saves still follow.
    const int64_t prize = GetPrizeCash(playerScore->rank);
    GameDataManagement::Instance()->AddCash(prize);
    ServerMgr::Save(save::gameData);
    UIMsgBoxMgr::Instance()->Notice(1022, {prize});
    ServerMgr::Save(save::rankData);
    return eRESULT::done;
}

int32_t RankManagement::GetRemainTime() const {
    if (remainTime == 0) return 0;
    const int64_t since = (Now() - remainTime) / kTicksPerSecond;
    // One day after a prize this gives 604800 - 86400 = 518400, after eight days -86400. The clamp
    // keeps the cast in range when the clock is far off.
    return static_cast<int32_t>(std::clamp<int64_t>(kWeekSeconds - since, INT32_MIN, INT32_MAX));
}

std::string RankManagement::GetRemainTime_string() const { return MathUtil::GetTimeString(GetRemainTime()); }

}  // namespace anvil
