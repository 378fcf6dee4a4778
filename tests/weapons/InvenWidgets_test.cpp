// The inventory widgets and the weapon picker: slots and their marks, groups and their locks, the
// slot-row purchase, both states of the picker, and the display-object pool behind the models.
#include <gtest/gtest.h>

#include <string>

#include "base/ResUtil.h"
#include "core/Define.h"
#include "core/StringFormat.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Automation.h"
#include "store/UIInappDlg.h"
#include "support/TestRun.h"
#include "ui/ObjectManager.h"
#include "weapons/UIEventEquipListDlg.h"
#include "weapons/UIStrengthenDlg.h"

using namespace anvil;
using testing_support::TestRun;

using testing_support::MainOptions;

namespace {

// Each test gets a fresh game with its main scene. The helpers reach the inventory through the
// game's singletons, so a test changes the same data that the widgets show.
class InvenWidgets : public ::testing::Test {
protected:
    TestRun run{MainOptions()};
    void SetUp() override { run.Frames(30); }  // past the panel's slide
    InvenManagement& inven() { return GameInfoMgr::Instance()->invenData; }
    platform::GameObject* Find(const std::string& path) { return platform::FindPath(run.engine(), path); }
    // Puts one weapon into a slot, replacing nothing the caller is warned about. The item index
    // comes from the record of the grade, so the grade must have one; the last two values are the
    // count, 1, and the grade itself.
    void Weapon(int32_t slot, int32_t grade) {
        inven().SetItem(InvenData(slot, Define::GetStgItemRecord(grade)->index, 1, grade));
    }
    // The full inventory list, as the shop tab holds it.
    UIInvenListDlg* MakeList() {
        // The list is put together by hand: an object under the UI root, a content object for the
        // scrolled area and an attach object for the groups.
        platform::GameObject* o =
            run.engine().CreateObject("invenListDlg", run.engine().FindWithTag("AttachUI"));
        platform::GameObject* content = run.engine().CreateObject("content", o);
        auto* list = o->AddComponent<UIInvenListDlg>();
        list->listRectTras = content->AddComponent<platform::RectTransform>();
        list->attachRectTras = run.engine().CreateObject("attach", content);
        list->createSlotName = "UI/UIInvenSlotGroup";
        list->rectAxis = UIList::eAxis::vertical;
        list->width = 120;
        // Open comes last because the slot template, axis, width and parents must be set by then.
        // Afterwards m_itemList holds the groups.
        list->Open();
        return list;
    }
    // Gives null if the entry is some other kind of widget.
    UIInvenSlotGroup* Group(UIInvenListDlg* list, size_t i) {
        return dynamic_cast<UIInvenSlotGroup*>(list->m_itemList.at(i).Get());
    }
};

TEST_F(InvenWidgets, SlotsShowTheirContentsAndEmptySlotsShowNothing) {
    Weapon(0, 57);
    inven().SetItem(InvenData(1, 1000, 7, 1));                                  // shields
    inven().SetItem(InvenData(2, Define::GetStgItemRecord(40)->index, 0, 40));  // a sold weapon
    UIInvenListDlg* list = MakeList();
    // Ten groups of two slots. Slot n sits in group n / 2 at place n % 2, so slot 2, the sold
    // weapon, is the first one of group 1.
    ASSERT_EQ(list->m_itemList.size(), 10u);
    UIInvenSlot* sword = Group(list, 0)->invenSlotList[0];
    UIInvenSlot* shields = Group(list, 0)->invenSlotList[1];
    UIInvenSlot* sold = Group(list, 1)->invenSlotList[0];
    // A weapon's label shows its grade with a plus sign, while a stack such as the shields shows
    // its count.
    EXPECT_EQ(sword->itemCount->text, "+57");
    EXPECT_EQ(sword->icon->sprite->path, Define::GetStgItemRecord(57)->icon);
    EXPECT_EQ(shields->itemCount->text, "7");
    // A count of 0 marks a slot as empty although its item index is still set, so the slot's
    // content is hidden.
    EXPECT_FALSE(sold->chiled->activeSelf());
    EXPECT_FALSE(sword->imageUseing->activeSelf());
    // ResetData reads the slot again.
    inven().GetItem_SlotIdx(1)->count = 3;
    list->ResetListItemData();
    EXPECT_EQ(shields->itemCount->text, "3");
}

TEST_F(InvenWidgets, TapsMoveTheHighlightAndTheSameSlotTogglesIt) {
    UIInvenListDlg* list = MakeList();
    UIInvenSlot* a = Group(list, 0)->invenSlotList[0];
    UIInvenSlot* b = Group(list, 0)->invenSlotList[1];
    a->btnEvent->Click();
    EXPECT_TRUE(a->isSelectActive());
    b->btnEvent->Click();
    EXPECT_FALSE(a->isSelectActive());
    EXPECT_TRUE(b->isSelectActive());
    // The second tap on b clears the highlight and the third sets it again, which shows that
    // clearing it also forgets b as the chosen slot.
    b->btnEvent->Click();
    EXPECT_FALSE(b->isSelectActive());
    b->btnEvent->Click();
    EXPECT_TRUE(b->isSelectActive());
}

TEST_F(InvenWidgets, LockedGroupsBuyTheNextRowForTenCash) {
    UIInvenListDlg* list = MakeList();
    // One character for each group, L where the lock button shows. One open row frees two groups,
    // or four slots, so a row count of 1 gives two dots and a count of 2 gives four.
    auto locked = [&] {
        std::string s;
        for (size_t i = 0; i < 10; ++i) s += Group(list, i)->btnLock->gameObject()->activeSelf() ? 'L' : '.';
        return s;
    };
    EXPECT_EQ(locked(), "..LLLLLLLL");
    EXPECT_EQ(Group(list, 9)->textNeedCost->text, "10");
    auto& purse = GameInfoMgr::Instance()->gameData;

    // Too little cash: the cash page opens and nothing changes.
    purse.SetCash(9);
    Group(list, 9)->btnLock->Click();
    ASSERT_NE(UIInappDlg::Instance(), nullptr);
    EXPECT_TRUE(UIInappDlg::Instance()->cashShopDlg->activeSelf());
    EXPECT_EQ(inven().getInvenSlotCount(), 1);
    UIInappDlg::Instance()->Close();

    // Any locked group buys the next row, after the question.
    purse.SetCash(25);
    // The tapped group is the last one, but groups 2 and 3 are those that open: rows are bought in
    // order. Cash goes from 25 to 15 after the OK button is pressed.
    Group(list, 9)->btnLock->Click();
    auto* text = Find("*/MsgBox/panel/text")->GetComponent<platform::Text>();
    EXPECT_EQ(text->text, StringFormat::Format(TableMgr::Instance()->stringTable.GetText(1033), {10}));
    Find("*/MsgBox/panel/btnOk")->GetComponent<platform::Button>()->Click();
    EXPECT_EQ(inven().getInvenSlotCount(), 2);
    EXPECT_EQ(purse.getCash(), 15);
    EXPECT_EQ(locked(), "....LLLLLL");
}

TEST_F(InvenWidgets, ThePickerListsStoredWeaponsButNotTheOneTheOtherModeHolds) {
    Weapon(0, 30);
    inven().SetItem(InvenData(1, 1000, 5, 1));  // shields are not offered
    Weapon(2, 60);
    Weapon(3, 90);
    auto& work = GameInfoMgr::Instance()->workData;
    // The selection is set before the rebuild because the picker filters its entries while the
    // list is being built. Slot 2 is left out for this reason and slot 1 for holding shields,
    // which leaves "03".
    work.selectWeapon_slot = 2;
    UIStrengthenDlg& page = *UIStrengthenDlg::Instance();
    page.RebuildPicker();
    UIEventEquipListDlg& picker = *page.equipListDlg;
    // Joins the slot numbers of the entries in list order. Entries that aren't inventory slots are
    // skipped.
    auto slots = [&] {
        std::string s;
        for (auto& w : picker.m_itemList)
            if (auto* it = dynamic_cast<UIInvenSlot*>(w.Get())) s += std::to_string(it->invenData->slotIdx);
        return s;
    };
    EXPECT_EQ(slots(), "03");

    // The work mode's picker leaves out the weapon on the strengthening page.
    page.SetSelectWeapon(inven().GetItem_SlotIdx(3));
    platform::GameObject* o = run.engine().CreateObject("workPicker", run.engine().FindWithTag("AttachUI"));
    auto* battle = o->AddComponent<UIEventEquipListDlg>();
    // The state has to be set before Open, since it decides which weapon is left out and what a
    // tap changes.
    battle->invenState = UIEventEquipListDlg::eINVEN_STATE::battle;
    battle->attachRectTras = o;
    battle->createSlotName = "UI/UIInvenSlot";
    battle->Open();
    ASSERT_EQ(battle->m_itemList.size(), 2u);
    auto* first = dynamic_cast<UIInvenSlot*>(battle->m_itemList[0].Get());
    auto* second = dynamic_cast<UIInvenSlot*>(battle->m_itemList[1].Get());
    EXPECT_EQ(first->invenData->slotIdx, 0);
    // Its current choice is marked when the list is built.
    EXPECT_TRUE(second->isSelectActive());
    // A tap stores the slot as the work weapon and takes the mark from the former choice. A second
    // tap on the same entry undoes the choice, stored as -1.
    first->btnEvent->Click();
    EXPECT_EQ(work.selectWeapon_slot, 0);
    EXPECT_FALSE(second->isSelectActive());
    first->btnEvent->Click();
    EXPECT_EQ(work.selectWeapon_slot, -1);
    EXPECT_FALSE(first->isSelectActive());
}

TEST_F(InvenWidgets, ThePickerScrollsAsFarAsItsEntriesReach) {
    // Five rows of four slots give 20, enough for the twelve weapons placed next. Their grades run
    // from 7 to 337 in steps of 30.
    inven().SetInvenSlotCount(5);
    for (int32_t i = 0; i < 12; ++i) Weapon(i, 30 * i + 7);
    UIStrengthenDlg& page = *UIStrengthenDlg::Instance();
    page.RebuildPicker();
    auto* area = page.equipListDlg->gameObject()->GetComponent<platform::ScrollArea>();
    ASSERT_NE(area, nullptr);
    // Twelve entries side by side, less the part that is visible at once.
    const float reach = 12 * page.equipListDlg->width - area->size.x;
    EXPECT_FLOAT_EQ(area->MaxOffset(), reach);
    // Much farther than the entries reach, so the offset must stop at the limit.
    area->ScrollBy(5000);
    EXPECT_FLOAT_EQ(area->scrollOffset(), reach);
    // The last entry's right edge then meets the strip's right edge.
    const platform::Rect last = Find("*/equipListDlg/item11")->GetComponent<platform::Image>()->WorldRect();
    const platform::Rect strip = area->WorldRect();
    // A rect's x is its centre, so half a width is added on both sides of the comparison to get
    // the right edges.
    EXPECT_NEAR(last.x + page.equipListDlg->width / 2, strip.x + strip.w / 2, 0.01);
    // A rebuild keeps the entries where the scroll put them.
    page.RebuildPicker();
    run.Frames(1);
    // The entry is looked up again by path instead of being kept from before, as a rebuild may
    // replace the object.
    EXPECT_NEAR(Find("*/equipListDlg/item11")->GetComponent<platform::Image>()->WorldRect().x, last.x, 0.01);
}

TEST_F(InvenWidgets, ThePoolReusesObjectsThatDied) {
    ObjectManager& pool = *ObjectManager::Instance();
    EXPECT_FALSE(pool.IsExistToDie("Weapon/010"));
    ObjectBase* a = pool.GetObject("Weapon/010", {1, 2, 3});
    // The first object is still alive, so a second request for the same path must make another
    // one.
    ObjectBase* b = pool.GetObject("Weapon/010", {});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->gameObject()->parent()->name(), "parent");
    EXPECT_FALSE(pool.IsExistToDie("Weapon/010"));
    // Death switches the object off but leaves it in the pool. The next request for the path
    // returns the same pointer, alive again and moved to the new position.
    a->Death();
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_TRUE(pool.IsExistToDie("Weapon/010"));
    EXPECT_EQ(pool.GetObject("Weapon/010", {4, 5, 6}), a);
    EXPECT_TRUE(a->isLife());
    EXPECT_EQ(a->gameObject()->localPosition, (platform::Vec3{4, 5, 6}));
    // A template is built; a path that names nothing gives nothing.
    ObjectBase* fx = pool.GetObject("FX/3", {});
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->gameObject()->name(), "FX3");
    // An unknown path gives null, so callers have to check the result.
    EXPECT_EQ(pool.GetObject("Weapon/none", {}), nullptr);
}

}  // namespace
