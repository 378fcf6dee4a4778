// Message boxes, the loading spinner, list layout and the drag threshold.
#include <gtest/gtest.h>

#include <iostream>

#include "core/StringFormat.h"
#include "game/TableMgr.h"
#include "platform/Audio.h"
#include "platform/Automation.h"
#include "platform/Log.h"
#include "support/TestRun.h"
#include "ui/UIList.h"
#include "ui/UIMsgBoxMgr.h"

using namespace anvil;
using namespace platform;
using testing_support::TestRun;

namespace {

// Counts the direct children of the "AttachUI" object that are named "MsgBox"; each comparison
// adds 0 or 1. Without such an object the count is 0. A closed box is still a child until the
// frame ends, so tests run a frame before they count.
size_t Boxes(Engine& e) {
    size_t n = 0;
    GameObject* root = e.FindWithTag("AttachUI");
    for (size_t i = 0; root && i < root->childCount(); ++i) n += root->child(i)->name() == "MsgBox";
    return n;
}

void Press(Button* b) { b->Click(); }

TEST(MsgBox, OkOnlyBoxWithoutActionClosesSilently) {
    TestRun run;
    run.Frames(2);
    auto& audio = static_cast<NullAudioDevice&>(run.rt().audio());
    UIMsgBox* box = UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "", "Sold!");
    ASSERT_NE(box, nullptr);
    // A box with one button uses the centred one and hides the OK and Cancel pair.
    EXPECT_FALSE(box->btnOk->gameObject()->activeSelf());
    EXPECT_FALSE(box->btnCancel->gameObject()->activeSelf());
    EXPECT_TRUE(box->btnCenterOk->gameObject()->activeSelf());
    EXPECT_EQ(box->text->text, "Sold!");
    EXPECT_EQ(box->textBtnCenter->text, "OK");
    EXPECT_FLOAT_EQ(box->gameObject()->localPosition.z, -1000);
    // Taken after the box has opened, so the comparison below covers the press alone.
    const uint64_t sounds = audio.playCount();
    Press(box->btnCenterOk);
    run.Frames(1);
    EXPECT_EQ(Boxes(run.engine()), 0u);
    EXPECT_EQ(audio.playCount(), sounds);
}

TEST(MsgBox, OkActionRunsFirstAndMayOpenASecondBoxThatStays) {
    TestRun run;
    run.Frames(2);
    std::vector<std::string> order;
    // Declared outside the action, which runs during the press, so the second box can still be
    // checked after the first is gone.
    UIMsgBox* second = nullptr;
    UIMsgBox* box = UIMsgBoxMgr::Instance()->OpenMsgBox(
        UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "Sell?", "",
        [&] {
            order.push_back("ok");
            second = UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "", "done");
        },
        [&] { order.push_back("cancel"); });
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->btnOk->gameObject()->activeSelf());
    EXPECT_FALSE(box->btnCenterOk->gameObject()->activeSelf());
    EXPECT_EQ(box->textBtnOk->text, "OK");
    EXPECT_EQ(box->textBtnCancel->text, TableMgr::Instance()->stringTable.GetText(1009));
    // A weak handle turns false once the box is destroyed, where the plain pointer would dangle.
    Weak<UIMsgBox> first(box);
    Press(box->btnOk);
    EXPECT_TRUE(first) << "the box goes at the end of the frame, after the action";
    run.Frames(1);
    EXPECT_FALSE(first);
    // Closing through OK does not run the cancel action as well.
    EXPECT_EQ(order, std::vector<std::string>{"ok"});
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsAlive());
    // The one box left is the second: closing the first took away just itself, though the other
    // was opened from inside its action.
    EXPECT_EQ(Boxes(run.engine()), 1u);
}

TEST(MsgBox, ClosingTheUpperOfTwoBoxesLeavesTheOtherAndTheNewestIsInFront) {
    TestRun run;
    run.Frames(2);
    UIMsgBox* a = UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "", "a");
    UIMsgBox* b = UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "", "b");
    Weak<UIMsgBox> wa(a), wb(b);
    run.Frames(20);  // pop-in done
    // A tap at the centred OK reaches the newest box only.
    ScriptRunner runner(run.rt(), {}, std::cout, std::cerr);
    std::string err;
    bool quit = false;
    // Both boxes have a button of this name. The path resolves to the lower box's, which the newer
    // box's button covers, so the tap is refused; that is why the message has the same name twice.
    EXPECT_FALSE(runner.Execute("tap */btnCenterOk", err, quit)) << "the lower box is covered";
    EXPECT_EQ(err, "tap: */btnCenterOk is covered by btnCenterOk");
    // Pressed through its pointer, because the path would lead to the lower box again.
    Press(b->btnCenterOk);
    run.Frames(1);
    EXPECT_TRUE(wa);
    EXPECT_FALSE(wb);
    EXPECT_EQ(Boxes(run.engine()), 1u);
}

TEST(MsgBox, WithoutAScreenRootNothingOpens) {
    TestRun run;
    LogCapture log;
    // No frames have run, unlike in the tests above, so there is no screen root yet to attach a
    // box to. The call then returns null and logs the reason, so callers must be ready for null.
    EXPECT_EQ(UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "", "x"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "UIMsgBoxMgr::OpenMsgBox()[ null == attachUI ]"));
}

TEST(LoadingOverlay, SpinnerWrapsOncePast360) {
    TestRun run;
    run.Frames(2);
    UIMsgBoxMgr::Instance()->OpenLoadingImg();
    auto* spin = UIMsgBoxMgr::Instance()->loadingImg->GetComponentInChildren<UILoadingImgDlg>();
    ASSERT_NE(spin, nullptr);
    // Set by hand just below the wrap, and Update() is called directly so that the time step is
    // exact. A step of 0.1 adds 10 degrees: 355 becomes 365 and wraps to 5, and the next step
    // gives 15 without a wrap.
    spin->m_fRot = 355;
    spin->Update(0.1f);  // 365 -> 5
    EXPECT_FLOAT_EQ(spin->m_fRot, 5);
    spin->Update(0.1f);
    EXPECT_FLOAT_EQ(spin->m_fRot, 15);
}

class ListTest : public testing_support::PlatformTest {
protected:
    // Counts its resets, so a test can tell how often the list passed a reset on to its entries.
    struct Item : UIListItem {
        int resets = 0;
        void ResetData() override { ++resets; }
    };
    struct List : UIList {
        Item* Add() { return AddListItem<Item>("List::Add()[ null == item ]", {}); }
    };
    List* MakeList(UIList::eAxis axis) {
        // createSlotName below has to be the name registered here, as entries are made from this
        // template. The layout test calls MakeList() twice, so registering the name again has to
        // work.
        rt->resources().RegisterTemplate("UI/Slot", [](Engine& en) {
            GameObject* o = en.CreateObject("Slot");
            o->AddComponent<Item>();
            return o;
        });
        GameObject* o = e().CreateObject("list");
        auto* l = o->AddComponent<List>();
        // The content object sits under the list and the attach object under the content; the
        // entries become children of the attach object.
        l->listRectTras = e().CreateObject("content", o)->AddComponent<RectTransform>();
        l->attachRectTras = e().CreateObject("attach", l->listRectTras->gameObject());
        l->createSlotName = "UI/Slot";
        l->rectAxis = axis;
        return l;
    }
};

TEST_F(ListTest, LayoutFollowsTheEntries) {
    List* h = MakeList(UIList::eAxis::horizontal);
    // With no entries the content is still 500 wide. It is moved by half of that, 250, and the
    // attach point lies at -250 + 50 = -200, half a slot of 100 in from the left edge.
    h->ResetData();
    EXPECT_FLOAT_EQ(h->listRectTras->size.x, 500);
    EXPECT_EQ(h->listRectTras->gameObject()->localPosition, (Vec3{250, 0, 0}));
    EXPECT_EQ(h->attachRectTras->localPosition, (Vec3{-200, 0, 0}));

    List* v = MakeList(UIList::eAxis::vertical);
    std::vector<Item*> items;
    for (int i = 0; i < 10; ++i) items.push_back(v->Add());
    // Ten entries of 100 make the content 1000 high. It moves down by half, to -500, and the
    // attach point is at 500 - 50 = 450. Entry 3 then lies 3 * 100 below that, at -300.
    v->ResetData();
    EXPECT_FLOAT_EQ(v->listRectTras->size.y, 1000);
    EXPECT_EQ(v->listRectTras->gameObject()->localPosition, (Vec3{0, -500, 0}));
    EXPECT_EQ(v->attachRectTras->localPosition, (Vec3{0, 450, 0}));
    EXPECT_EQ(items[3]->gameObject()->localPosition, (Vec3{0, -300, 0}));
    EXPECT_EQ(items[3]->resets, 1);
    // Resets the entries again, which brings the count of entry 3 from 1 to 2.
    v->ResetListItemData();
    EXPECT_EQ(items[3]->resets, 2);
    v->Clear();
    // The size falls back to 500 at once, before the cleared entries' objects are gone; those
    // leave the attach object in the frame below.
    v->ResetData();
    EXPECT_FLOAT_EQ(v->listRectTras->size.y, 500);
    Frames(1);
    EXPECT_EQ(v->attachRectTras->childCount(), 0u);
}

TEST_F(ListTest, SelectionMovesTheHighlightAndClicksReachTheList) {
    List* l = MakeList(UIList::eAxis::horizontal);
    l->SetSelectSlot(nullptr);  // no highlight: nothing happens
    l->selectImage = e().CreateObject("select", l->gameObject());
    Item* a = l->Add();
    Item* b = l->Add();
    l->SetSelectSlot(b);
    EXPECT_TRUE(l->selectImage->activeSelf());
    // Compared in world space, because the highlight and the entry have different parents and
    // their local positions would not match.
    EXPECT_EQ(l->selectImage->WorldPosition(), b->gameObject()->WorldPosition());
    // Opening the list drops the old highlight, though the selected entry is still there.
    l->Open();
    EXPECT_FALSE(l->selectImage->activeSelf());
    UIListItem* got = nullptr;
    a->itemEvent = [&](UIListItem* it) { got = it; };
    // The entry hands itself to its event, so one handler can serve a whole list and still know
    // which entry was clicked.
    a->OnClickEvent();
    EXPECT_EQ(got, a);
}

TEST_F(ListTest, DragThresholdScalesWithTheScreenWidth) {
    for (auto [width, expect] : {std::pair{1280.0f, 8.0f}, {480.0f, 4.0f}, {720.0f, 4.0f}}) {
        // The width has to be set before the component is added: the threshold is checked right
        // afterwards, with no frame in between. Widths 480 and 720 both give 4, so the narrower
        // screen does not get a smaller threshold.
        e().input().screenWidthPixels = width;
        e().CreateObject("t")->AddComponent<UIDragThreshold>();
        EXPECT_FLOAT_EQ(e().input().dragThreshold, expect) << width;
    }
}

TEST(StringFormat, PlaceholdersAndPatterns) {
    struct Case {
        std::string text;
        std::string expect;
    };
    // The edge cases are the point here. INT64_MIN has no positive counterpart in 64 bits, yet its
    // digits must come out right. 2.25 is exact in binary and gives 2.3, so halves round away from
    // zero. -0.04 rounds to zero and loses its sign. Doubled braces stand for single ones.
    const std::vector<Case> cases = {
        {StringFormat::Format("{0} gold", {1234567}), "1234567 gold"},
        {StringFormat::Format("{0:#,#0}", {1234567}), "1,234,567"},
        {StringFormat::Format("{0:#,#0}", {0}), "0"},
        {StringFormat::Format("{0:#,#0}", {-1234}), "-1,234"},
        {StringFormat::Format("{0:#,#0}", {INT64_MIN}), "-9,223,372,036,854,775,808"},
        {StringFormat::Format("{0:00}:{1:00}", {5, 7}), "05:07"},
        {StringFormat::Format("{0:00.00}%", {3.14159}), "03.14%"},
        {StringFormat::Format("{0:0.0}", {2.25}), "2.3"},
        {StringFormat::Format("{0:0.0}", {-0.04}), "0.0"},
        {StringFormat::Format("{1}/{0}", {"a", "b"}), "b/a"},
        {StringFormat::Format("{{literal}} {0}", {1}), "{literal} 1"},
    };
    for (auto& c : cases) EXPECT_EQ(c.text, c.expect);
}

TEST(StringFormat, BadTextsStayAsTheyAreWithOneLogLine) {
    // With one argument, {1} is out of range. The others are an unclosed brace, a lone closing
    // brace, an index that is no number, and a pattern that is not supported.
    for (const char* bad : {"{1} gold", "{0", "x}", "{a}", "{0:#x}"}) {
        LogCapture log;
        // A bad text comes back unchanged and without an exception, so a faulty entry shows on
        // screen as it was written.
        EXPECT_EQ(StringFormat::Format(bad, {5}), bad);
        EXPECT_EQ(log.Lines().size(), 1u) << bad;
    }
}

}  // namespace
