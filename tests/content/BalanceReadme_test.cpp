// The balance tables of data/README.md agree with the game's formulas and the built sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "castles/CastleManagement.h"
#include "core/Define.h"
#include "core/InvenManagement.h"
#include "core/MathUtil.h"
#include "game/TableMgr.h"
#include "support/TestRun.h"
#include "work/WorkManagement.h"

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
            // The heading is matched as a prefix and its line is not returned. A caller can
            // therefore pass a table's own header row, as with "| Level | Hero health", and get
            // only the rows below it.
            found = line.starts_with(heading);
            continue;
        }
        if (line.starts_with("|")) {
            std::vector<std::string> cells;
            // Dropping the leading bar avoids an empty first cell, and getline yields nothing
            // after the closing one: "| 5 | 1,000 |" becomes "5" and "1,000".
            std::stringstream ss(line.substr(1));
            std::string cell;
            while (std::getline(ss, cell, '|')) {
                // Trims spaces only; a cell of nothing but spaces becomes an empty string, which
                // keeps the later columns in place.
                const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
                cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
            }
            // Skips the separator and the header rows whose first cell is listed here. Any other
            // header row is returned as data, which the storage table relies on for its row of
            // levels.
            if (!cells.empty() && !cells[0].starts_with("---") && cells[0] != "Grade" && cells[0] != "#" &&
                cells[0] != "Enemy level")
                rows.push_back(cells);
        } else if (!rows.empty()) {
            // Prose between the heading and the table is passed over because no row has been read
            // yet; after the first row, any line without a bar ends the table.
            break;
        }
    }
    return rows;
}

// Keeps the digits and drops everything else, so "+1,250" gives 1250 and "20 min" gives 20. A sign
// or decimal point is lost too: "2.5" would give 25. A cell without digits gives -1, and a number
// beyond 64 bits makes stoll throw.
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
        // One shield, plus one for every full ten grades: +9 needs 1, +10 needs 2 and +25 needs 3.
        EXPECT_EQ(Number(r[5]), g / 10 + 1) << "shields at +" << g;
    }
}

TEST(BalanceReadme, CastleTableMatchesTheSheet) {
    // Constructing the run is enough for the table lookups below; no frame has to pass.
    testing_support::TestRun run;
    auto rows = TableAfter("### Castles");
    const auto& castles = TableMgr::Instance()->castleTable.getRecordList();
    ASSERT_EQ(rows.size(), castles.size());
    for (auto& r : rows) {
        const CastleRecord* c =
            TableMgr::Instance()->castleTable.GetRecord(static_cast<int32_t>(Number(r[0])));
        ASSERT_NE(c, nullptr) << r[0];
        // The base rate applies at level 1 and each further level adds one step, so level 10 is
        // the base plus nine steps, times 3600 seconds.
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
        // Level 0 is the purchase and the last term is the raise that reaches kMaxLevel, so the
        // sum covers the whole way from not owned to the top.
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
    // Collects the paragraph up to the first blank line or the end of the file. The space added
    // after each line keeps a number at a line's end from running into the next line's first one.
    for (; in && !line.empty(); std::getline(in, line)) prose += line + " ";
    std::vector<int64_t> figures;
    // Matches only numbers with thousands separators, so the "100 to 103" of the opening words and
    // other small numbers don't become figures.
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

    // This table lies on its side: row 0 holds the levels, row 1 the capacities and row 2 the
    // prices, with one level per column. Column 0 holds labels, so the loop starts at 1.
    auto rows = TableAfter("Storage (tunables 100 to 103)");
    ASSERT_EQ(rows.size(), 3u);
    for (size_t col = 1; col < rows[0].size(); ++col) {
        // Both getters below work from the current storage level, so it is set before each column
        // is compared.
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
    // A castle not owned yields nothing, so the gain of buying one is its whole base rate, while a
    // later raise gains rewardCost_level.
    auto perSecond = [](const CastleRecord& c, int64_t level) {
        return level <= 0 ? 0 : c.rewardCost + c.rewardCost_level * (level - 1);
    };
    int checked = 0;
    for (auto& r : TableAfter("### Stages")) {
        if (!r[0].starts_with("+")) continue;
        const auto grade = static_cast<int32_t>(Number(r[0]));
        // A fifth of the sale value, rounded down.
        int64_t budget = Define::GetStgSellCost(grade) / 5;
        std::vector<int64_t> level(rows.size(), 0);
        for (;;) {
            size_t best = rows.size();
            int64_t bestPrice = 0, bestGain = 1;
            for (size_t i = 0; i < rows.size(); ++i) {
                // Castles at the top level drop out. Once that is true of every castle, best stays
                // at rows.size() and the loop ends.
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
            // Spending stops as soon as the best step is too dear, even if a cheaper step with a
            // longer payback would still fit the budget.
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
                // Castles are numbered from 1 here, as in the README, so position 0 at level 5 is
                // written "(1,5)".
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
        // Adding half the price before dividing rounds to the nearest whole attempt: income 25 at
        // price 10 gives 3, and 24 gives 2.
        EXPECT_EQ(Number(m[2]), (income + Define::GetStgNeedGold(grade) / 2) / Define::GetStgNeedGold(grade))
            << r[0];
        const std::string list = m[3];
        if (list.starts_with("castles ")) {
            EXPECT_EQ(list, "castles 1\u2013" + std::to_string(last)) << r[0];
            // The short form names an unbroken range, so no castle up to the last owned one may be
            // missing.
            for (size_t i = 0; i < last; ++i) EXPECT_GT(level[i], 0) << r[0] << " castle " << i + 1;
        } else {
            EXPECT_EQ(list, owned) << r[0];
        }
        ++checked;
    }
    // Guards against an empty pass: if the heading or the "+" rows were not found, the loop above
    // would check nothing.
    EXPECT_GE(checked, 5);
}

// "1,999–7,992" as its two ends.
std::pair<int64_t, int64_t> Range(const std::string& cell) {
    const size_t dash = cell.find("\u2013");
    if (dash == std::string::npos) return {-1, -1};
    // The en dash takes three bytes in UTF-8, hence the + 3. A cell without one gives {-1, -1}.
    return {Number(cell.substr(0, dash)), Number(cell.substr(dash + 3))};
}

// Gives value / unit to one decimal, rounded to nearest: 11 over 4 is (110 + 2) / 4 = 28, written
// "2.8".
std::string Tenths(int64_t value, int64_t unit) {
    const int64_t q = (value * 10 + unit / 2) / unit;
    return std::to_string(q / 10) + "." + std::to_string(q % 10);
}

// floor(a * k / b) without overflowing for large a.
int64_t MulDiv(int64_t a, int64_t k, int64_t b) { return a / b * k + a % b * k / b; }

TEST(BalanceReadme, WorkTablesMatchTheTunables) {
    testing_support::TestRun run;
    WorkManagement& work = *WorkManagement::Instance();
    auto rows = TableAfter("### Work mode");
    ASSERT_GE(rows.size(), 5u);
    auto tunable = [](int32_t i) { return TableMgr::Instance()->etcTable.GetRecord(i)->GetData_long(); };
    for (auto& r : rows) {
        const int64_t level = Number(r[0]);
        // The enemy of level k pays the reward curves taken at k + 1.
        int64_t reward = 0;
        // Each pair is a tunable and the rate its curve is taken with; the reward is the sum of
        // the four curves.
        for (auto [t, rate] : {std::pair{31, 1}, {32, 10}, {33, 30}, {34, 60}})
            reward += Define::GetLevelUp_add(level + 1, 0, tunable(t), rate);
        EXPECT_EQ(Number(r[3]), reward) << "enemy level " << level;
        work.enemy_level = static_cast<int32_t>(level);
        EXPECT_EQ(Number(r[1]), work.GetMaxHp_Enemy()) << "enemy level " << level;
        // The upper end of a blow is excluded from the draw.
        const int64_t lo = work.GetAttackAmount_enemy(), hi = work.GetMaxAttackAmount_enemy();
        // The table shows the highest blow that can be drawn: bounds 10 and 15 read as 10–14. When
        // the bounds are equal, both ends are the lower one.
        EXPECT_EQ(Range(r[2]), std::pair(lo, hi > lo ? hi - 1 : lo)) << "enemy level " << level;
    }

    auto levels = TableAfter("| Level | Hero health");
    ASSERT_GE(levels.size(), 5u);
    work.selectWeapon_slot = -1;  // the critical value before the attack
    // Health and critical have separate top levels, and the rows run past the lower of them.
    // Beyond its top a column shows a dash; at its top it still shows a value, but "max" in place
    // of a price.
    const int64_t hpTop = tunable(25), criTop = tunable(30);
    for (auto& r : levels) {
        const int64_t level = Number(r[0]);
        work.hp_level = work.cri_level = static_cast<int32_t>(level);
        if (level > hpTop) {
            EXPECT_EQ(r[1], "\u2014");
            EXPECT_EQ(r[2], "\u2014");
        } else {
            EXPECT_EQ(Number(r[1]), work.GetMaxHp_Player()) << "health level " << level;
            if (level == hpTop)
                EXPECT_EQ(r[2], "max");
            else
                EXPECT_EQ(Number(r[2]), work.GetHpUp_NeedGold()) << "health level " << level;
        }
        if (level > criTop) {
            EXPECT_EQ(r[3], "\u2014");
        } else {
            EXPECT_EQ(Number(r[3]), work.GetCri_value()) << "critical level " << level;
            if (level == criTop)
                EXPECT_EQ(r[4], "max");
            else
                EXPECT_EQ(Number(r[4]), work.GetCri_NeedGold()) << "critical level " << level;
        }
    }
}

// The work model of data/README.md: a hero with a +N weapon and 3 % of its sale value in each of
// health and critical levels faces the highest enemy level whose mean blows over a fight stay
// under its health; a fight is counted in milliseconds on the actors' mean timings.
class WorkModel {
public:
    // Times in milliseconds. The wait before a blow and the taps between fights count only when
    // playing by hand; a run with the drum leaves both out.
    static constexpr int64_t kWalk = 700, kWait = 3000, kWindUp = 400, kRecovery = 1000, kEnemyGap = 2400,
                             kTaps = 2000;
    struct Stage {
        int32_t health = 1, critical = 1, enemy = 1;
        int64_t fightMs = 0, reward = 0, perFightMs = 0;
        // Gold over a span counts parts of fights too: the reward is scaled by ms / perFightMs and
        // rounded down.
        int64_t Gold(int64_t ms) const { return MulDiv(reward, ms, perFightMs); }
    };

    explicit WorkModel(int32_t grade) : m_grade(grade) {
        // The weapon has to be in slot 0 before the purchases and fights, which work with slot 0
        // as the selected weapon.
        InvenManagement::Instance()->SetItem(InvenData(0, Define::GetStgItemRecord(grade)->index, 1, grade));
        m_work.selectWeapon_slot = 0;
        const int64_t budget = Define::GetStgSellCost(grade) * 3 / 100;
        const auto& etc = TableMgr::Instance()->etcTable;
        // The price callback reads the level from m_work, so Buy must be given that same field by
        // reference; a copy would keep the price at its first value. The budget is passed by
        // value, so health and critical each get the full 3 %.
        Buy(budget, m_work.hp_level, etc.GetInt(25), [this] { return m_work.GetHpUp_NeedGold(); });
        Buy(budget, m_work.cri_level, etc.GetInt(30), [this] { return m_work.GetCri_NeedGold(); });
    }

    // Changes only the enemy level in the shared state, so one model can be run by hand and with
    // the drum in either order.
    Stage Run(bool drum) {
        Stage s;
        s.health = m_work.hp_level;
        s.critical = m_work.cri_level;
        int32_t hi = 1;
        while (Fight(hi, drum).first) hi *= 2;
        int32_t lo = hi / 2;
        while (hi - lo > 1) {
            const int32_t mid = lo + (hi - lo) / 2;
            (Fight(mid, drum).first ? lo : hi) = mid;
        }
        // A hero who loses even at level 1 leaves lo at 0; the lowest enemy is used then.
        s.enemy = std::max(lo, 1);
        s.fightMs = Fight(s.enemy, drum).second;
        s.perFightMs = s.fightMs + (drum ? 0 : kTaps);
        m_work.enemy_level = s.enemy;
        s.reward = m_work.GetReward_Gold_Next();
        return s;
    }

private:
    WorkManagement& m_work = *WorkManagement::Instance();
    int32_t m_grade;

    // Starts again from level 1, which costs nothing, so levels left by an earlier model don't
    // count. Steps are bought while the next one still fits: with a budget of 100 and prices 30,
    // 40 and 50 it stops at level 3, having spent 70.
    static void Buy(int64_t budget, int32_t& level, int32_t top, const std::function<int64_t()>& price) {
        level = 1;
        for (int64_t spent = 0; level < top && spent + price() <= budget; ++level) spent += price();
    }
    // Whether the hero wins, and the fight's length.
    std::pair<bool, int64_t> Fight(int32_t enemyLevel, bool drum) {
        m_work.enemy_level = enemyLevel;
        const int64_t attack = m_work.getAttack_player_ori(), cri = m_work.GetCri_value(m_work.cri_level);
        // 200 x the mean blow: the attack and a quarter of the mean extra (3v - 1) / 2.
        const int64_t blow200 = 200 * attack + 75 * cri - 25;
        // Rounds the number of blows up. Attack 100 and critical value 3 make blow200 20,200, a
        // mean of 101, so an enemy with 1,000 health takes 10 blows.
        const int64_t blows = (200 * m_work.GetMaxHp_Enemy() + blow200 - 1) / blow200;
        const int64_t wait = drum ? 0 : kWait;
        // The first blow lands after the walk, wait and wind-up; each further one adds a wait,
        // wind-up and recovery. Ten blows take 4,100 + 9 x 4,400 = 43,700 ms by hand and 1,100 + 9
        // x 1,400 = 13,700 ms with the drum.
        const int64_t ms = kWalk + wait + kWindUp + (blows - 1) * (wait + kWindUp + kRecovery);
        const int64_t first = kWalk + kWait + kWindUp;
        // The enemy's first blow comes at 4,100 ms with or without the drum, then one every 2,400
        // ms: 17 blows in 43,700 ms, 5 in 13,700 ms, none in a shorter fight than 4,100 ms.
        const int64_t enemyBlows = ms < first ? 0 : (ms - first) / kEnemyGap + 1;
        // The upper bound is excluded from the draw, so the mean is (lo + hi - 1) / 2. Both sides
        // of the comparison are kept doubled to avoid the half, and damage equal to the hero's
        // health counts as a loss.
        const int64_t twiceMean = m_work.GetAttackAmount_enemy() + m_work.GetMaxAttackAmount_enemy() - 1;
        return {enemyBlows * twiceMean < 2 * m_work.GetMaxHp_Player(), ms};
    }
};

TEST(BalanceReadme, WorkModelFiguresMatchTheSheet) {
    testing_support::TestRun run;
    auto money = [](int64_t n) { return MathUtil::GetlongGoldString(n); };
    auto rows = TableAfter("| Stage | Attempt | Health, critical level");
    ASSERT_GE(rows.size(), 5u);
    for (auto& r : rows) {
        const auto grade = static_cast<int32_t>(Number(r[0]));
        const int64_t attempt = Define::GetStgNeedGold(grade);
        WorkModel model(grade);
        const WorkModel::Stage hand = model.Run(false), drum = model.Run(true);
        EXPECT_EQ(Number(r[1]), attempt) << r[0];
        EXPECT_EQ(r[2], money(hand.health) + ", " + money(hand.critical)) << r[0];
        EXPECT_EQ(r[3], "Lv." + money(hand.enemy)) << r[0];
        // Cuts to tenths rather than rounding: 43,780 ms reads "43.7 s".
        EXPECT_EQ(r[4], std::to_string(hand.fightMs / 1000) + "." +
                            std::to_string(hand.fightMs % 1000 / 100) + " s")
            << r[0];
        EXPECT_EQ(Number(r[5]), hand.reward) << r[0];
        // Five minutes in milliseconds; the next column gives the same gold as a number of
        // strengthening attempts.
        EXPECT_EQ(Number(r[6]), hand.Gold(300'000)) << r[0];
        EXPECT_EQ(r[7], Tenths(hand.Gold(300'000), attempt)) << r[0];
        EXPECT_EQ(r[8], "Lv." + money(drum.enemy)) << r[0];
        EXPECT_EQ(Number(r[9]), drum.Gold(300'000)) << r[0];
        EXPECT_EQ(r[10], Tenths(drum.Gold(300'000), attempt)) << r[0];
    }

    // The stages' work columns: "Lv.32: 1,192,400", "40,005,964 (23)", "Lv.56: 96,221,538 (56)".
    int checked = 0;
    for (auto& r : TableAfter("### Stages")) {
        if (!r[0].starts_with("+")) continue;
        const auto grade = static_cast<int32_t>(Number(r[0]));
        const int64_t attempt = Define::GetStgNeedGold(grade);
        WorkModel model(grade);
        const WorkModel::Stage hand = model.Run(false), drum = model.Run(true);
        const int64_t handHour = hand.Gold(3'600'000), drumHour = drum.Gold(3'600'000);
        auto attempts = [&](int64_t gold) {
            return " (" + std::to_string((gold + attempt / 2) / attempt) + ")";
        };
        EXPECT_EQ(r[5], "Lv." + money(hand.enemy) + ": " + money(hand.reward)) << r[0];
        EXPECT_EQ(r[6], money(handHour) + attempts(handHour)) << r[0];
        EXPECT_EQ(r[7], "Lv." + money(drum.enemy) + ": " + money(drumHour) + attempts(drumHour)) << r[0];
        ++checked;
    }
    EXPECT_GE(checked, 5);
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
        // "2 h" becomes 7200 seconds and "30 min" 1800. Any other ending gives unit 0, which
        // matches only a mission time of zero.
        const int64_t unit = r[2].ends_with(" h") ? 3600 : r[2].ends_with(" min") ? 60 : 0;
        EXPECT_EQ(Number(r[2]) * unit, e->misstionTime) << r[1];
        EXPECT_EQ(Number(r[3]), e->successRate) << r[1];
        // A dash stands for no cost; without this case Number would return -1 for it.
        EXPECT_EQ(r[4] == "—" ? 0 : Number(r[4]), e->needCost) << r[1];
        EXPECT_EQ(Number(r[5]), e->rewardCost) << r[1];
        // Checked both ways: a gem reward must say "gem", and any other reward must not.
        EXPECT_EQ(r[5].find("gem") != std::string::npos, e->rewardCost_type == eBUY_TYPE::cash) << r[1];
        EXPECT_EQ(Number(r[6]), e->exp) << r[1];
    }
}

}  // namespace
