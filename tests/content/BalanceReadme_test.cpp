// The balance tables of data/README.md agree with the game's formulas and the built sheets.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "castles/CastleManagement.h"
#include "core/Define.h"
#include "game/TableMgr.h"
#include "support/TestRun.h"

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
            found = line.starts_with(heading);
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
        const CastleRecord* c =
            TableMgr::Instance()->castleTable.GetRecord(static_cast<int32_t>(Number(r[0])));
        ASSERT_NE(c, nullptr) << r[0];
        auto perHour = [&](int64_t level) {
            return (c->rewardCost + c->rewardCost_level * (level - 1)) * 3600;
        };
        EXPECT_EQ(Number(r[2]), c->needGold) << r[1];
        EXPECT_EQ(Number(r[3]), perHour(1)) << r[1];
        EXPECT_EQ(Number(r[4]), perHour(10)) << r[1];
        EXPECT_EQ(Number(r[5]), perHour(105)) << r[1];
        EXPECT_EQ(Number(r[6]), Define::GetLevelUp(int64_t{10}, c->needGold, c->needGold_level, int64_t{1}))
            << r[1];
        EXPECT_EQ(r[1], TableMgr::Instance()->stringTable.GetRecord(c->nameIdx)->strText_eng);
        int64_t toTop = 0;
        for (int64_t level = 0; level < CastleData::kMaxLevel; ++level)
            toTop += Define::GetLevelUp(level, c->needGold, c->needGold_level, int64_t{1});
        EXPECT_EQ(Number(r[7]), toTop) << r[1];
    }
}

TEST(BalanceReadme, StorageFiguresMatchTheTunables) {
    testing_support::TestRun run;
    auto tunable = [](int32_t i) { return TableMgr::Instance()->etcTable.GetLong(i); };
    // The sentence before the table names the four tunables in order, and the top capacity.
    std::ifstream in(std::string(ANVIL_SOURCE_DIR) + "/data/README.md");
    std::string line, prose;
    while (std::getline(in, line) && !line.starts_with("Storage (tunables 100 to 103)")) {
    }
    for (; in && !line.empty(); std::getline(in, line)) prose += line + " ";
    std::vector<int64_t> figures;
    static const std::regex number(R"(\d{1,3}(,\d{3})+)");
    for (auto it = std::sregex_iterator(prose.begin(), prose.end(), number); it != std::sregex_iterator();
         ++it)
        figures.push_back(Number(it->str()));
    ASSERT_GE(figures.size(), 5u) << prose;
    EXPECT_EQ(figures[0], tunable(100));
    EXPECT_EQ(figures[1], tunable(101));
    EXPECT_EQ(figures[2], tunable(102));
    EXPECT_EQ(figures[3], tunable(103));
    CastleManagement& castles = *CastleManagement::Instance();
    castles.haveHavelevel = CastleManagement::kMaxStorageLevel;
    EXPECT_EQ(figures.back(), castles.GetCastleHaveGold_max()) << "the top capacity";

    auto rows = TableAfter("Storage (tunables 100 to 103)");
    ASSERT_EQ(rows.size(), 3u);
    for (size_t col = 1; col < rows[0].size(); ++col) {
        castles.haveHavelevel = static_cast<int32_t>(Number(rows[0][col]));
        EXPECT_EQ(Number(rows[1][col]), castles.GetCastleHaveGold_max()) << "level " << rows[0][col];
        if (castles.haveHavelevel >= CastleManagement::kMaxStorageLevel)
            EXPECT_EQ(rows[2][col], "\u2014") << "no price at the top";
        else
            EXPECT_EQ(Number(rows[2][col]), castles.GetCastleUpGold()) << "level " << rows[0][col];
    }
}

// The stages' castle column: 20 % of the sale value spent one level at a time on the step that
// pays for itself soonest, stopping at the first such step it cannot pay.
TEST(BalanceReadme, StageCastleIncomeFollowsTheSheet) {
    testing_support::TestRun run;
    const auto& table = TableMgr::Instance()->castleTable.getRecordList();
    std::vector<const CastleRecord*> rows;
    for (auto& [key, record] : table) rows.push_back(&record);
    auto perSecond = [](const CastleRecord& c, int64_t level) {
        return level <= 0 ? 0 : c.rewardCost + c.rewardCost_level * (level - 1);
    };
    int checked = 0;
    for (auto& r : TableAfter("### Stages")) {
        if (!r[0].starts_with("+")) continue;
        const auto grade = static_cast<int32_t>(Number(r[0]));
        int64_t budget = Define::GetStgSellCost(grade) / 5;
        std::vector<int64_t> level(rows.size(), 0);
        for (;;) {
            size_t best = rows.size();
            int64_t bestPrice = 0, bestGain = 1;
            for (size_t i = 0; i < rows.size(); ++i) {
                if (level[i] >= CastleData::kMaxLevel) continue;
                const int64_t price =
                    Define::GetLevelUp(level[i], rows[i]->needGold, rows[i]->needGold_level, int64_t{1});
                const int64_t gain = perSecond(*rows[i], level[i] + 1) - perSecond(*rows[i], level[i]);
                // price / gain < bestPrice / bestGain, without rounding
                if (best == rows.size() ||
                    static_cast<long double>(price) * static_cast<long double>(bestGain) <
                        static_cast<long double>(bestPrice) * static_cast<long double>(gain)) {
                    best = i;
                    bestPrice = price;
                    bestGain = gain;
                }
            }
            if (best == rows.size() || bestPrice > budget) break;
            budget -= bestPrice;
            ++level[best];
        }
        int64_t income = 0;
        std::string owned;
        size_t last = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            income += perSecond(*rows[i], level[i]) * 3600;
            if (level[i] > 0) {
                owned += (owned.empty() ? "(" : " (") + std::to_string(i + 1) + "," +
                         std::to_string(level[i]) + ")";
                last = i + 1;
            }
        }
        // "37,800,000 (22) — (1,5) (2,4) (3,1)" or "... — castles 1–5"
        const std::string& cell = r[4];
        std::smatch m;
        ASSERT_TRUE(std::regex_match(cell, m,
                                     std::regex(R"(([\d,]+) \((\d+)\) )"
                                                "\u2014"
                                                R"( (.*))")))
            << cell;
        EXPECT_EQ(Number(m[1]), income) << r[0];
        EXPECT_EQ(Number(m[2]), (income + Define::GetStgNeedGold(grade) / 2) / Define::GetStgNeedGold(grade))
            << r[0];
        const std::string list = m[3];
        if (list.starts_with("castles ")) {
            EXPECT_EQ(list, "castles 1\u2013" + std::to_string(last)) << r[0];
            for (size_t i = 0; i < last; ++i) EXPECT_GT(level[i], 0) << r[0] << " castle " << i + 1;
        } else {
            EXPECT_EQ(list, owned) << r[0];
        }
        ++checked;
    }
    EXPECT_GE(checked, 5);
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
