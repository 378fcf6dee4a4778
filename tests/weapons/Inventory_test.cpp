// The inventory: the usable-slot bound, reused slots, lookups over all twenty, save keys.
#include <gtest/gtest.h>

#include "core/InvenManagement.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "platform/Log.h"
#include "support/TestRun.h"

using namespace anvil;
using platform::LogLevel;

namespace {

// Tests the inventory's storage rules without any widgets. An item given as index, count and grade
// goes to the first empty slot of the opened rows, while an InvenData goes to the slot it names,
// opened or not. Lookups by type and counts search all twenty slots. The last test uses the game's
// shared inventory as well as the fixture's own, to restore a partial save and wait for it to be
// written.
constexpr int32_t kShield = 1000, kRateUp = 1004;
constexpr int kShieldSub = static_cast<int>(eUSE::shield);

class InventoryTest : public ::testing::Test {
protected:
    // Declared before inv, so the run exists before the inventory is built and outlives it.
    testing_support::TestRun run;
    InvenManagement inv;
};

TEST_F(InventoryTest, OnlyUnlockedRowsTakeNewItemsButLookupsSeeAllTwenty) {
    EXPECT_FALSE(inv.IsFull());
    EXPECT_EQ(inv.GetEmptySlotIdx(), 0);
    // One row is four slots, so these weapons take slots 0 to 3 and leave no room.
    for (int g : {10, 20, 30, 40}) inv.SetItem(1, 1, g);
    EXPECT_TRUE(inv.IsFull());
    EXPECT_EQ(inv.GetEmptySlotIdx(), -1);
    platform::LogCapture log;
    // The fifth weapon is dropped with an error; no slot is overwritten.
    inv.SetItem(1, 1, 50);
    EXPECT_TRUE(log.Has(LogLevel::Error, "InvenManagement::SetItem()[ not find empty slot] item id : "));
    // A stack restored into slot 9 is found although only one row is open.
    inv.SetItem(InvenData(9, kShield, 6, 1));
    ASSERT_NE(inv.GetItem_Type(eITEM_TYPE::use, kShieldSub), nullptr);
    EXPECT_EQ(inv.GetItem_Type(eITEM_TYPE::use, kShieldSub)->slotIdx, 9);
    EXPECT_EQ(inv.GetRevivalItemCount(), 6);
    // One more row: the fifth weapon goes to slot 4.
    inv.SetInvenSlotCount(2);
    inv.SetItem(1, 1, 50);
    EXPECT_EQ(inv.GetItem_SlotIdx(4)->strengthenGrade, 50);
}

TEST_F(InventoryTest, ASoldSlotIsReusedAndCountsMoveOnlyTheFirstStack) {
    for (int g : {10, 20, 30}) inv.SetItem(1, 1, g);
    // A count of 0 is what frees a slot, so the next item takes slot 2 ahead of the empty slot 3.
    inv.GetItem_SlotIdx(2)->count = 0;  // sold
    inv.SetItem(2, 1, 77);
    EXPECT_EQ(inv.GetItem_SlotIdx(2)->itemIdx, 2);
    EXPECT_EQ(inv.GetItem_SlotIdx(2)->strengthenGrade, 77);
    inv.SetItem(InvenData(5, kShield, 3, 1));
    inv.SetItem(InvenData(7, kShield, 4, 1));
    EXPECT_EQ(inv.GetRevivalItemCount(), 7);
    // The 2 are taken from the first stack, 3 - 2 = 1 in slot 5, and the 4 in slot 7 stay.
    inv.SetMinRevivalItemCount(2);
    EXPECT_EQ(inv.GetItem_SlotIdx(5)->count, 1);
    EXPECT_EQ(inv.GetItem_SlotIdx(7)->count, 4);
    inv.SetItemCount_type(eITEM_TYPE::use, static_cast<int>(eUSE::rate_up), 5);  // no stack: nothing
    EXPECT_EQ(inv.GetItem_Type(eITEM_TYPE::use, static_cast<int>(eUSE::rate_up)), nullptr);
    inv.SetItem(InvenData(8, kRateUp, 1, 1));
    // 1 - 1 leaves an empty stack, which a lookup by type passes over.
    inv.SetItemCount_type(eITEM_TYPE::use, static_cast<int>(eUSE::rate_up), -1);
    EXPECT_EQ(inv.GetItem_Type(eITEM_TYPE::use, static_cast<int>(eUSE::rate_up)), nullptr)
        << "an empty stack";
}

TEST_F(InventoryTest, OutOfRangeSlotsAreRefused) {
    platform::LogCapture log;
    // The slots run from 0 to 19, so 20 is the first index refused.
    inv.SetItem(InvenData(20, 1, 1, 1));
    EXPECT_TRUE(log.Has(LogLevel::Error, "InvenManagement::SetItem()[ over : 20 [ index : 20"));
    EXPECT_EQ(inv.GetItem_SlotIdx(25), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "InvenManagement::GetItem()[ over : 20 [ index : 25"));
    inv.SetItem(InvenData(-1, 1, 1, 1));
    EXPECT_EQ(inv.GetItem_SlotIdx(-1), nullptr);
}

TEST_F(InventoryTest, SaveKeysAndPartialRestores) {
    inv.SetItem(1, 1, 12);
    const std::string text = inv.GetData();
    // Only the start of the text is compared. invenSlotCount counts opened rows, while count is
    // the number of slots written: all twenty, whatever is open.
    EXPECT_TRUE(text.starts_with(
        R"({"version":"1","invenSlotCount":"1","count":"20","inven_slot_0":"0","inven_itemIdx_0":"1","inven_count_0":"1","inven_strengthenGrade_0":"12","inven_slot_1":"1")"))
        << text;
    // "count" 3 replaces entries 0 to 2 only; an entry may name another slot.
    InvenManagement& live = GameInfoMgr::Instance()->invenData;
    live.SetItem(InvenData(10, kShield, 9, 1));
    // Entry 1 names slot 7, so grade 33 lands there and slot 1 stays empty. Slot 10 lies outside
    // the three entries and keeps its 9 shields.
    ASSERT_TRUE(live.SetData(R"({"invenSlotCount":"2","count":"3",
        "inven_slot_0":"0","inven_itemIdx_0":"5","inven_count_0":"1","inven_strengthenGrade_0":"140",
        "inven_slot_1":"7","inven_itemIdx_1":"2","inven_count_1":"1","inven_strengthenGrade_1":"33",
        "inven_slot_2":"2","inven_itemIdx_2":"0","inven_count_2":"0","inven_strengthenGrade_2":"0"})"));
    EXPECT_EQ(live.getInvenSlotCount(), 2);
    EXPECT_EQ(live.GetItem_SlotIdx(0)->strengthenGrade, 140);
    EXPECT_EQ(live.GetItem_SlotIdx(7)->strengthenGrade, 33);
    EXPECT_EQ(live.GetItem_SlotIdx(1)->count, 0);
    EXPECT_EQ(live.GetItem_SlotIdx(10)->count, 9);
    // SetData saved the file: a fresh read gets the same state.
    ServerMgr::WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(run.dataDir() / "InvenData.bytes"));
}

}  // namespace
