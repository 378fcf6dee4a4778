// Dialogue lines grouped by conversation.
#include <gtest/gtest.h>

#include "game/TableMgr.h"
#include "platform/Log.h"
#include "support/TableBytes.h"
#include "ui/TalkTable.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;

namespace {

Row Line(int group, int index, const char* ani = "", const char* loop = "False") {
    return {{"groupIndex", std::to_string(group)},
            {"index", std::to_string(index)},
            {"destIdx", std::to_string(group * 100 + index)},
            {"aniName", ani},
            {"aniLoop", loop}};
}

}  // namespace

TEST(TalkTable, GroupsHoldTheirLinesInOrder) {
    // The rows come in shuffled, with index 4 ahead of 1 and 2, so the order checked below is the
    // table's own.
    const TalkTable talk({Line(2, 1), Line(1, 4), Line(1, 1, "VG_Talk", "TRUE"), Line(1, 2)});
    const TalkTable::Group* first = talk.GetRecord(1);
    ASSERT_NE(first, nullptr);
    std::vector<int> lines;
    for (const auto& [index, record] : *first) lines.push_back(index);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(first->at(1).aniName, "VG_Talk");
    EXPECT_TRUE(first->at(1).aniLoop);
    EXPECT_FALSE(first->at(2).aniLoop);

    LogCapture log;
    EXPECT_EQ(talk.GetRecord(3), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"TalkTable::GetRecord()[ not find : 3"});
}

TEST(TalkTable, WrittenAsOneCountThenGroupByGroup) {
    TableMgr mgr{TableMgr::Empty{}};
    ASSERT_TRUE(mgr.Load("TalkTable", {Line(2, 1), Line(1, 2, "ab", "True"), Line(1, 1)}));
    auto line = [](int group, int index, const char* ani, bool loop) {
        return Int32(group) + Int32(index) + Int32(group * 100 + index) + Text(ani) +
               std::string(1, loop ? 1 : 0);
    };
    // A single count of 3 covers the lines of both groups; no group has its own count.
    EXPECT_EQ(WrittenBytes(mgr, "TalkTable"),
              Int32(3) + line(1, 1, "", false) + line(1, 2, "ab", true) + line(2, 1, "", false));
}

TEST(TalkTable, AnyNonzeroByteIsALoop) {
    TableMgr mgr{TableMgr::Empty{}};
    ASSERT_TRUE(mgr.LoadBytes("TalkTable", Int32(1) + Int32(1) + Int32(1) + Int32(0) + Text("") + Hex("07")));
    EXPECT_TRUE(mgr.talkTable.GetRecord(1)->at(1).aniLoop);
}
