// Tunables read as 32-bit, 64-bit and single-precision numbers.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "platform/Log.h"
#include "tables/EtcTable.h"

using namespace anvil;
using platform::LogCapture;
using platform::LogLevel;

// One stored 64-bit number is read three ways. GetInt keeps the low 32 bits, so 2147483648 turns
// into INT32_MIN and INT64_MAX, whose low bits are all ones, into -1. 16777217 lies halfway
// between two floats and rounds to 16777216.
TEST(EtcTable, ThreeReadingsOfOneValue) {
    struct Case {
        const char* value;
        int32_t asInt;
        int64_t asLong;
        float asFloat;
    } cases[] = {
        {"4294967301", 5, 4294967301LL, 4294967301.0f},  // 2^32 + 5: the low 32 bits
        {"7", 7, 7, 7.0f},
        {"-1", -1, -1, -1.0f},
        {"2147483648", INT32_MIN, 2147483648LL, 2147483648.0f},
        {"16777217", 16777217, 16777217, 16777216.0f},  // above 2^24 a real rounds
        {"9223372036854775807", -1, INT64_MAX, 9223372036854775807.0f},
    };
    for (const Case& c : cases) {
        const EtcTable table(std::vector<Row>{{{"index", "3"}, {"value", c.value}}});
        EXPECT_EQ(table.GetInt(3), c.asInt) << c.value;
        EXPECT_EQ(table.GetLong(3), c.asLong) << c.value;
        EXPECT_EQ(table.Getfloat(3), c.asFloat) << c.value;
    }
}

TEST(EtcTable, MissingTunableIsZeroWithTwoLines) {
    const EtcTable table(std::vector<Row>{{{"index", "3"}, {"value", "9"}}});
    struct Case {
        // Returning double lets one list hold getters of three different types; zero is exact in
        // each.
        std::function<double()> read;
        const char* own;
    } cases[] = {
        {[&] { return table.GetInt(26); }, "EtcTable::GetInt()[ not find : "},
        {[&] { return static_cast<double>(table.GetLong(26)); }, "EtcTable::GetLong()[ not find : "},
        {[&] { return table.Getfloat(26); }, "EtcTable::Getfloat()[ not find : "},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.read(), 0.0);
        // The comparison covers order as well: GetRecord logs first, with the number, then the
        // getter adds its own line, which ends without one.
        EXPECT_EQ(log.Texts(LogLevel::Error),
                  (std::vector<std::string>{"EtcTable::GetRecord()[ not find : 26", c.own}));
    }
}
