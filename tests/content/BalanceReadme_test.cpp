// The balance tables of data/README.md agree with the game's formulas and the built sheets.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Define.h"
#include "support/TestRun.h"
#include "game/TableMgr.h"

using namespace anvil;

namespace {

// The rows of the markdown table that follows `heading`, split into cells.
std::vector<std::vector<std::string>> TableAfter(const std::string& heading) {
    std::ifstream in(std::string(ANVIL_SOURCE_DIR) + "/data/README.md");
    std::string line;
    bool found = false;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        if (!found) {
            found = line == heading;
            continue;
        }
        if (line.starts_with("|")) {
            std::vector<std::string> cells;
            std::stringstream ss(line.substr(1));
            std::string cell;
            while (std::getline(ss, cell, '|')) {
                const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
                cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
            }
            if (!cells.empty() && !cells[0].starts_with("---") && cells[0] != "Grade" && cells[0] != "#" &&
                cells[0] != "Enemy level")
                rows.push_back(cells);
        } else if (!rows.empty()) {
            break;
        }
    }
    return rows;
}

int64_t Number(std::string s) {
    std::string digits;
    for (char c : s)
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? -1 : std::stoll(digits);
}

TEST(BalanceReadme, StrengtheningTableMatchesTheFormulas) {
    auto rows = TableAfter("### Strengthening");
    ASSERT_GE(rows.size(), 10u);
    for (auto& r : rows) {
        const auto g = static_cast<int32_t>(Number(r[0]));
        EXPECT_EQ(Number(r[1]), Define::GetStgNeedGold(g)) << "price at +" << g;
        EXPECT_EQ(Number(r[3]), Define::GetStgSellCost(g)) << "sale value at +" << g;
        EXPECT_EQ(Number(r[4]), Define::GetStgSell_profit(g)) << "profit at +" << g;
        EXPECT_EQ(Number(r[5]), g / 10 + 1) << "shields at +" << g;
    }
}

TEST(BalanceReadme, CastleTableMatchesTheSheet) {
    testing_support::TestRun run;
    auto rows = TableAfter("### Castles");
    const auto& castles = TableMgr::Instance()->castleTable.getRecordList();
    ASSERT_EQ(rows.size(), castles.size());
    for (auto& r : rows) {
        const CastleRecord* c = TableMgr::Instance()->castleTable.GetRecord(static_cast<int32_t>(Number(r[0])));
        ASSERT_NE(c, nullptr) << r[0];
        auto perHour = [&](int64_t level) { return (c->rewardCost + c->rewardCost_level * (level - 1)) * 3600; };
        EXPECT_EQ(Number(r[2]), c->needGold) << r[1];
        EXPECT_EQ(Number(r[3]), perHour(1)) << r[1];
        EXPECT_EQ(Number(r[4]), perHour(10)) << r[1];
        EXPECT_EQ(Number(r[5]), perHour(105)) << r[1];
        EXPECT_EQ(Number(r[6]), Define::GetLevelUp(int64_t{10}, c->needGold, c->needGold_level, int64_t{1})) << r[1];
    }
}

TEST(BalanceReadme, WorkRewardsMatchTheTunables) {
    testing_support::TestRun run;
    auto rows = TableAfter("### Work mode");
    ASSERT_GE(rows.size(), 5u);
    auto tunable = [](int32_t i) { return TableMgr::Instance()->etcTable.GetRecord(i)->GetData_long(); };
    for (auto& r : rows) {
        const int64_t level = Number(r[0]);
        // The enemy of level k pays the reward curves taken at k + 1.
        int64_t reward = 0;
        for (auto [t, rate] : {std::pair{31, 1}, {32, 10}, {33, 30}, {34, 60}})
            reward += Define::GetLevelUp_add(level + 1, 0, tunable(t), rate);
        EXPECT_EQ(Number(r[3]), reward) << "enemy level " << level;
    }
}

TEST(BalanceReadme, ExpeditionTableMatchesTheSheet) {
    testing_support::TestRun run;
    auto rows = TableAfter("### Expeditions");
    const TableMgr& t = *TableMgr::Instance();
    ASSERT_EQ(rows.size(), t.eventTable.getRecordList().size());
    for (auto& r : rows) {
        const EventRecord* e = t.eventTable.GetRecord(static_cast<int32_t>(Number(r[0])));
        ASSERT_NE(e, nullptr) << r[0];
        EXPECT_EQ(r[1], t.stringTable.GetRecord(e->nameIdx)->strText_eng) << r[0];
        const int64_t unit = r[2].ends_with(" h") ? 3600 : r[2].ends_with(" min") ? 60 : 0;
        EXPECT_EQ(Number(r[2]) * unit, e->misstionTime) << r[1];
        EXPECT_EQ(Number(r[3]), e->successRate) << r[1];
        EXPECT_EQ(r[4] == "—" ? 0 : Number(r[4]), e->needCost) << r[1];
        EXPECT_EQ(Number(r[5]), e->rewardCost) << r[1];
        EXPECT_EQ(r[5].find("gem") != std::string::npos, e->rewardCost_type == eBUY_TYPE::cash) << r[1];
        EXPECT_EQ(Number(r[6]), e->exp) << r[1];
    }
}

}  // namespace
