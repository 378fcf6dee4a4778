// A management's save keys from its field list: key order, numbered list entries, and the
// bounds of reading a list.
#include <gtest/gtest.h>

#include <vector>

#include "core/InfoManagement.h"
#include "platform/Log.h"

namespace anvil {

enum class eToyKind : int32_t { plain = 0, fancy = 1 };
ANVIL_ENUM_INFO(eToyKind, "eToyKind", {"plain", 0}, {"fancy", 1});

namespace {

using platform::LogCapture;
using platform::LogLevel;

struct ToyEntry {
    int32_t id = 0;
    eToyKind kind = eToyKind::plain;

    static void Fields(auto& e, auto&& v) {
        v("id_", e.id);
        v("kind_", e.kind);
    }
};

class ToyManagement : public FieldManagement<ToyManagement> {
public:
    int64_t coins = 0;
    std::vector<ToyEntry> entries;

    ToyManagement() { m_fileName = "toyData"; }  // no save file carries it

    void ReadData() override {
        entries.clear();
        FieldManagement::ReadData();
    }

    // A fresh entry N has the id N * 10, so that a key the file lacks shows.
    static void Fields(auto& m, auto&& v) {
        v("coins", m.coins);
        v.List(
            "count", m.entries,
            [](int32_t i) {
                return ToyEntry{i * 10, eToyKind::plain};
            },
            [&m](const ToyEntry& e) { m.entries.push_back(e); });
    }
};

TEST(FieldManagement, KeysFollowTheListAndEntriesAreNumbered) {
    ToyManagement m;
    m.coins = 3'000'000'000LL;
    m.entries = {{3, eToyKind::fancy}, {4, eToyKind::plain}};
    const std::string text = m.GetData();
    EXPECT_EQ(text,
              R"({"version":"1","coins":"3000000000","count":"2","id_0":"3","kind_0":"fancy","id_1":"4",)"
              R"("kind_1":"plain"})");
    ToyManagement back;
    ASSERT_TRUE(back.SetData(text));
    EXPECT_EQ(back.GetData(), text);
}

TEST(FieldManagement, MissingKeysKeepTheFreshValuesAndAWildCountStopsAtTheMembers) {
    ToyManagement m;
    m.coins = 9;
    LogCapture log;
    // Three members once "version" is added: entries 0 to 2 are read, not a thousand.
    ASSERT_TRUE(m.SetData(R"({"count":"1000","id_0":"5"})"));
    EXPECT_EQ(m.coins, 9);
    ASSERT_EQ(m.entries.size(), 3u);
    EXPECT_EQ(m.entries[0].id, 5);
    EXPECT_EQ(m.entries[1].id, 10);
    EXPECT_EQ(m.entries[2].id, 20);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Converter::Convert()<System.Int64>  [not find] : coins"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "Converter::Convert()<System.Int32>  [not find] : id_1"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "Converter::Convert()<eToyKind>  [not find] : kind_2"));
    EXPECT_FALSE(log.Has(LogLevel::Error, "Converter::Convert()<System.Int32>  [not find] : id_3"));

    // No count at all reads no entries.
    ASSERT_TRUE(m.SetData(R"({"coins":"1","id_0":"5"})"));
    EXPECT_TRUE(m.entries.empty());
}

}  // namespace
}  // namespace anvil
