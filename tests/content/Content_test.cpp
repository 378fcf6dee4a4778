// The built game content: every text the game shows in three languages with its placeholders,
// every reference of every row resolving, contiguous weapon bands, every tunable present.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "game/TableMgr.h"
#include "platform/Resources.h"
#include "support/TestRun.h"
#include "tables/GameTexts.h"

using namespace anvil;

namespace {

// Checks the built content tables against the keys that game code and other rows refer to.
// Placeholders reduces a text to the set of argument numbers it uses, so "{0:N0} of {1}, {0}"
// gives {"0", "1"}: format parts and repeats do not count. The fixture holds the run and turns a
// text key or a picture name into a yes or no, and the tests walk the tables through the TableMgr
// singleton. EXPECT lets one run list many broken rows, while ASSERT guards pointers that are
// dereferenced next.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> out;
    static const std::regex re(R"(\{(\d+)(:[^}]*)?\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1]);
    return out;
}

class ContentTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the tests do not share a run.
    testing_support::TestRun run;
    TableMgr& tables() { return *TableMgr::Instance(); }
    bool TextExists(int32_t index) { return tables().stringTable.GetRecord(index) != nullptr; }
    bool PictureExists(const std::string& path) {
        // A name that resolves to another kind of resource counts as missing too.
        return run.rt().resources().KindOf(path) == platform::ResourceKind::Sprite;
    }
};

TEST_F(ContentTest, EveryGameTextHasThreeLanguagesAndItsPlaceholders) {
    for (const GameText& t : kGameTexts) {
        const StringRecord* r = tables().stringTable.GetRecord(t.index);
        ASSERT_NE(r, nullptr) << t.index;
        std::set<std::string> want;
        // A text declared with 2 placeholders must use exactly {0} and {1}: the sets are compared
        // for equality, so a missing number fails and so does an extra one.
        for (int i = 0; i < t.placeholders; ++i) want.insert(std::to_string(i));
        for (const std::string* text : {&r->strText_kor, &r->strText_jap, &r->strText_eng}) {
            EXPECT_FALSE(text->empty()) << t.index;
            EXPECT_EQ(Placeholders(*text), want) << t.index << ": " << *text;
        }
    }
}

TEST_F(ContentTest, EveryRowsTextsAndPicturesResolve) {
    for (auto& [index, item] : tables().itemTable.getRecordList()) {
        EXPECT_TRUE(TextExists(item.nameIdx)) << "item " << index;
        EXPECT_TRUE(TextExists(item.destIdx)) << "item " << index;
        EXPECT_TRUE(PictureExists(item.icon)) << "item " << index << " icon " << item.icon;
        // Only weapon rows have their path checked as a sprite; for other item types the path is
        // left unchecked.
        if (item.type == eITEM_TYPE::weapon) {
            EXPECT_TRUE(PictureExists(item.path)) << "weapon " << index;
        }
    }
    for (auto& [index, castle] : tables().castleTable.getRecordList()) {
        EXPECT_TRUE(TextExists(castle.nameIdx)) << "castle " << index;
        EXPECT_TRUE(PictureExists(castle.icon)) << "castle " << index << " icon " << castle.icon;
    }
    for (auto& [index, ev] : tables().eventTable.getRecordList()) {
        for (int32_t t : {ev.nameIdx, ev.destIdx, ev.successDest, ev.failedDest})
            EXPECT_TRUE(TextExists(t)) << "event " << index << " text " << t;
        EXPECT_TRUE(PictureExists(ev.icon)) << "event " << index << " icon " << ev.icon;
    }
    for (auto& [index, shop] : tables().itemShopTable.getRecordList())
        EXPECT_NE(tables().itemTable.GetRecord(shop.itemIdx), nullptr) << "shop row " << index;
    // Mission rows come as a list under each type, and talk lines as a map inside each group,
    // hence the inner loops.
    for (auto& [type, rows] : tables().misstionTable.getRecordList())
        for (auto& row : rows) EXPECT_TRUE(TextExists(row.destIdx)) << "mission level " << row.level;
    for (auto& [group, lines] : tables().talkTable.getRecordList())
        for (auto& [index, line] : lines)
            EXPECT_TRUE(TextExists(line.destIdx)) << "talk " << group << "/" << index;
}

TEST_F(ContentTest, EveryCastleHasItsTextsInThreeLanguagesAndAPictureOfItsOwn) {
    std::set<std::string> pictures;
    for (auto& [index, castle] : tables().castleTable.getRecordList()) {
        for (int32_t t : {castle.nameIdx, castle.destIdx}) {
            const StringRecord* r = tables().stringTable.GetRecord(t);
            ASSERT_NE(r, nullptr) << "castle " << index << " text " << t;
            for (const std::string* text : {&r->strText_kor, &r->strText_jap, &r->strText_eng})
                EXPECT_FALSE(text->empty()) << "castle " << index << " text " << t;
        }
        // The sprite must be found before its file is opened, since the next lines dereference it.
        auto sprite = run.rt().resources().FindSprite(castle.icon);
        ASSERT_TRUE(sprite) << castle.icon;
        std::ifstream in(sprite->file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_FALSE(bytes.empty()) << castle.icon;
        // Pictures are compared by file content, not by name, so a copy of one image under a
        // second name fails here. insert reports false in second when the same bytes came from an
        // earlier castle.
        EXPECT_TRUE(pictures.insert(bytes).second) << "castle " << index << " shares its picture";
    }
}

TEST_F(ContentTest, WeaponBandsAreContiguousAndTunablesPresent) {
    // The keys 1 to 131, both included, must all be weapon rows; a single gap ends the test at
    // that band.
    for (int32_t band = 1; band <= 131; ++band) {
        const ItemRecord* r = tables().itemTable.GetRecord(band);
        ASSERT_NE(r, nullptr) << band;
        EXPECT_EQ(r->type, eITEM_TYPE::weapon) << band;
    }
    // Only the presence of a tunable is tested, not its value.
    for (int32_t t : kGameTunables) EXPECT_NE(tables().etcTable.GetRecord(t), nullptr) << "tunable " << t;
}

}  // namespace
