// The main scene as laid out: what floats over the forge (the owned product's time, the present,
// the missions button) covers none of its pieces in any language; effects stay under every
// dialog; counts keep the smallest type size; the picker says what it is for while empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Define.h"
#include "core/InvenManagement.h"
#include "core/StringFormat.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Automation.h"
#include "platform/Random.h"
#include "platform/Widgets.h"
#include "store/UIInappDlg.h"
#include "support/LabelFit.h"
#include "support/TestRun.h"
#include "ui/EffectSystem.h"
#include "ui/UIMsgBox.h"
#include "ui/UIMsgBoxMgr.h"
#include "weapons/UIStrengthenDlg.h"

using namespace anvil;
using testing_support::TestRun;

namespace {

anvil::AppOptions Main(const char* language = "en") {
    anvil::AppOptions o;
    o.scene = "MainScene";
    o.language = language;
    return o;
}

std::string Text(int32_t n) { return TableMgr::Instance()->stringTable.GetText(n); }

bool Meet(const platform::Rect& a, const platform::Rect& b) {
    return std::abs(a.x - b.x) * 2 < a.w + b.w && std::abs(a.y - b.y) * 2 < a.h + b.h;
}
bool Inside(const platform::Rect& in, const platform::Rect& out) {
    return in.x - in.w / 2 >= out.x - out.w / 2 && in.x + in.w / 2 <= out.x + out.w / 2 &&
           in.y - in.h / 2 >= out.y - out.h / 2 && in.y + in.h / 2 <= out.y + out.h / 2;
}

class Layout {
public:
    explicit Layout(TestRun& run) : m_run(run) {}
    // The rectangle of the first widget at `path` (its image, else its label).
    platform::Rect At(const std::string& path) {
        platform::GameObject* o = platform::FindPath(m_run.engine(), path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return {};
        if (auto* w = o->GetComponent<platform::Image>()) return w->WorldRect();
        if (auto* w = o->GetComponent<platform::Text>()) return w->WorldRect();
        ADD_FAILURE() << path << " has no widget";
        return {};
    }
    void ExpectApart(const std::string& a, const std::string& b) {
        EXPECT_FALSE(Meet(At(a), At(b))) << a << " meets " << b;
    }

private:
    TestRun& m_run;
};

// Code points, which is what makes a name long on screen in all three scripts.
size_t Length(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

TEST(ForgeLayout, TheFloatingPiecesCoverNothingAtTheLongestNameInEachLanguage) {
    for (const char* language : {"ko", "ja", "en"}) {
        SCOPED_TRACE(language);
        TestRun run{Main(language)};
        run.Frames(3);
        // The band whose name is the longest in this language, shown on the page.
        int32_t longest = 1;
        for (int32_t band = 1; band <= 131; ++band)
            if (Length(Text(2000 + band)) > Length(Text(2000 + longest))) longest = band;
        UIStrengthenDlg& page = *UIStrengthenDlg::Instance();
        page.SetStrengthenGrade(std::min(30 * (longest - 1), Define::max_stg_grade));
        ASSERT_NE(page.textGrade->text.find(Text(2000 + longest)), std::string::npos) << page.textGrade->text;
        run.Frames(30);  // the page has slid into place
        Layout l(run);

        // The name (which shrinks to its box) stays on the panel and clear of the product's time.
        EXPECT_TRUE(Inside(l.At("*/strengthenDlg/textGrade"), l.At("*/strengthenDlg/panel")));
        l.ExpectApart("*/strengthenDlg/textGrade", "*/UICashItemDlg/cashItemObject");
        // The time sits in the top bar beside the balances and buttons.
        EXPECT_TRUE(Inside(l.At("*/UICashItemDlg/cashItemObject"), l.At("*/topBar/back")));
        EXPECT_FALSE(Meet(l.At("*/UICashItemDlg/cashItemObject"), l.At("*/strengthenDlg/panel")));
        for (const char* other : {"*/goldShow/textShow", "*/cashShow/textShow", "*/topBar/btnInapp",
                                  "*/topBar/btnOption", "*/topBar/cash"})
            l.ExpectApart("*/UICashItemDlg/cashItemObject", other);

        // The present and its gift range, against every piece of the page.
        for (const char* present : {"*/strengthenDlg/present/btnClick", "*/strengthenDlg/present/countBg"})
            for (const char* piece :
                 {"*/rateUpDlg/btnStrengtehnRateUp", "*/rateUpDlg/textCount", "*/preventDlg/btnCheck",
                  "*/preventDlg/textCount", "*/strengthenDlg/btnStrengthenSpped", "*/strengthenDlg/coin",
                  "*/strengthenDlg/textCurStrengthenCost", "*/strengthenDlg/sellLabel",
                  "*/strengthenDlg/textSellCost", "*/strengthenDlg/btnSell", "*/strengthenDlg/costLabel"})
                l.ExpectApart(present, piece);

        // The missions button keeps to the tab strip's right end, off the panels and the tabs.
        EXPECT_TRUE(Inside(l.At("*/UIMisstionDlg/btnOpen"), l.At("*/toggleTabList/back")));
        for (const char* tab : {"tabForge", "tabCastle", "tabEvents", "tabWork", "tabShop"})
            l.ExpectApart("*/UIMisstionDlg/btnOpen", std::string("*/toggleTabList/") + tab);
    }
}

TEST(ForgeLayout, ThePresentShowsOnTheForgePageOnlyAndItsDelayRunsOnEveryPage) {
    TestRun run{Main()};
    run.Frames(3);
    platform::GameObject* show = platform::FindPath(run.engine(), "*/strengthenDlg/present/show");
    ASSERT_NE(show, nullptr);
    auto* castle =
        platform::FindPath(run.engine(), "*/toggleTabList/tabCastle")->GetComponent<platform::Toggle>();
    castle->Click();
    run.Frames(100 * 60);  // past the longest first delay, on the castle page
    EXPECT_TRUE(show->activeSelf()) << "due while another page was up";
    EXPECT_FALSE(show->activeInHierarchy()) << "it covers nothing on the castle page";
    platform::FindPath(run.engine(), "*/toggleTabList/tabForge")->GetComponent<platform::Toggle>()->Click();
    run.Frames(30);
    EXPECT_TRUE(show->activeInHierarchy());
}

// Every widget of an effect draws before (under) every dialog's cover.
void ExpectEffectsUnderCovers(TestRun& run) {
    const std::vector<platform::Widget*> order = platform::CollectWidgets(run.engine());
    size_t lastEffect = 0, firstCover = order.size();
    int effects = 0, covers = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const platform::GameObject* o = order[i]->gameObject();
        if (o->GetComponentInParent<EffectSystem>()) {
            lastEffect = std::max(lastEffect, i);
            ++effects;
        }
        if (o->name() == "cover") {
            firstCover = std::min(firstCover, i);
            ++covers;
        }
    }
    ASSERT_GT(effects, 0);
    ASSERT_GT(covers, 0);
    EXPECT_LT(lastEffect, firstCover) << order[lastEffect]->gameObject()->name() << " draws over a cover";
}

TEST(ForgeLayout, TheSalesCoinsAndTheAttemptsEffectsStayUnderTheBreakDialogAndEveryOtherDialog) {
    TestRun run{Main()};
    run.Frames(30);
    UIStrengthenDlg& page = *UIStrengthenDlg::Instance();
    InvenManagement& inven = GameInfoMgr::Instance()->invenData;
    const int32_t g = 900;
    inven.SetItem(InvenData(0, Define::GetStgItemRecord(g)->index, 1, g));
    page.Open();
    page.SetSelectWeapon(inven.GetItem_SlotIdx(0));
    page.OnClickSell();  // the coins fly
    run.Frames(1);
    page.SetStrengthenGrade(g);
    // A draw that fails, with no shields: the break dialog opens while the coins still fly.
    for (uint64_t seed = 1;; ++seed) {
        platform::Random r(seed);
        if (r.Range(0, 10000) >= Define::GetStgSuccRate(g)) {
            run.engine().random().Seed(seed);
            break;
        }
    }
    page.OnClickStrengthen();
    run.Frames(2);
    ASSERT_TRUE(page.destoryDlg->isOpen());
    ASSERT_NE(platform::FindPath(run.engine(), "*/strengthenDlg/coins"), nullptr) << "the coins still fly";
    ExpectEffectsUnderCovers(run);
    // And under the dialogs of the screen root: the shop and a message box.
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "", "?");
    run.Frames(1);
    ExpectEffectsUnderCovers(run);
}

TEST(ForgeLayout, CountsKeepTheSmallestTypeSizeWithSeparators) {
    TestRun run{Main()};
    run.Frames(3);
    InvenManagement& inven = GameInfoMgr::Instance()->invenData;
    inven.SetItem(InvenData(0, 1000, 1'000'000, 0));  // shields
    inven.SetItem(InvenData(1, 1004, 25'000, 0));     // rate-up items
    UIStrengthenDlg::Instance()->Open();
    // Where the chance is below 100 %, so the rate-up toggle is offered with its count.
    UIStrengthenDlg::Instance()->SetStrengthenGrade(300);
    run.Frames(1);
    for (const char* path : {"*/preventDlg/textCount", "*/rateUpDlg/textCount"}) {
        auto* t = platform::FindPath(run.engine(), path)->GetComponent<platform::Text>();
        EXPECT_GE(t->fontSize, 22) << path;
        // Room for "1,000,000" at that size (digits take about 0.6 em) without shrinking.
        EXPECT_GE(t->size.x, 9 * 0.6f * static_cast<float>(t->fontSize)) << path;
    }
    EXPECT_EQ(
        platform::FindPath(run.engine(), "*/preventDlg/textCount")->GetComponent<platform::Text>()->text,
        "1,000,000");
    EXPECT_EQ(platform::FindPath(run.engine(), "*/rateUpDlg/textCount")->GetComponent<platform::Text>()->text,
              "25,000");
    // The shop tab's row of the shields says how many are held the same way.
    platform::FindPath(run.engine(), "*/toggleTabList/tabShop")->GetComponent<platform::Toggle>()->Click();
    run.Frames(30);
    auto* held = platform::FindPath(run.engine(), "*/shopListDlg/item0/body/textHaveCount")
                     ->GetComponent<platform::Text>();
    EXPECT_EQ(held->text, "x1,000,000");
    EXPECT_GE(held->fontSize, 22);
    EXPECT_GE(held->size.x, 10 * 0.6f * static_cast<float>(held->fontSize));
}

TEST(ForgeLayout, TheEmptyPickerShowsItsSlotsAndAHintUntilAWeaponIsStored) {
    TestRun run{Main()};
    run.Frames(3);
    auto hint = [&] { return platform::FindPath(run.engine(), "*/strengthenDlg/emptyHint"); };
    ASSERT_NE(hint(), nullptr);
    EXPECT_TRUE(hint()->activeInHierarchy());
    EXPECT_EQ(platform::FindPath(run.engine(), "*/strengthenDlg/emptyHint/textHint")
                  ->GetComponent<platform::Text>()
                  ->text,
              Text(1483));
    GameInfoMgr::Instance()->invenData.SetItem(InvenData(0, Define::GetStgItemRecord(57)->index, 1, 57));
    UIStrengthenDlg::Instance()->RebuildPicker();
    run.Frames(1);
    EXPECT_FALSE(hint()->activeSelf());
    EXPECT_NE(platform::FindPath(run.engine(), "*/strengthenDlg/equipListDlg/item0"), nullptr);
}

// The only stored weapon is in the hero's hands: the forge's picker says where it is, and the work
// tab's picker says the same of a weapon on the anvil; in each language, at the highest grade and
// the longest name, in the smallest type size or larger inside its band.
TEST(ForgeLayout, ThePickerSaysWhereTheOnlyWeaponIs) {
    for (const auto& language : testing_support::kLayoutLanguages) {
        SCOPED_TRACE(language.code);
        TestRun run{Main(language.code)};
        run.Frames(3);
        testing_support::LabelFitter fitter(run.rt().resources().root(), language.language);
        int32_t longest = 1;
        for (int32_t band = 1; band <= 131; ++band)
            if (Length(Text(2000 + band)) > Length(Text(2000 + longest))) longest = band;
        const int32_t grade = Define::max_stg_grade;
        GameInfoMgr::Instance()->invenData.SetItem(InvenData(0, longest, 1, grade));
        const std::string name = Text(2000 + longest);
        GameInfoMgr::Instance()->workData.selectWeapon_slot = 0;
        UIStrengthenDlg::Instance()->RebuildPicker();
        run.Frames(1);
        auto line = [&](const std::string& page) {
            platform::GameObject* hint = platform::FindPath(run.engine(), "*/" + page + "/emptyHint");
            EXPECT_TRUE(hint && hint->activeInHierarchy()) << page;
            auto* t = platform::FindPath(run.engine(), "*/" + page + "/emptyHint/textHint")
                          ->GetComponent<platform::Text>();
            const platform::sdl::FittedText fit = fitter.Fit(*t);
            EXPECT_TRUE(fit.fits) << t->text;
            EXPECT_GE(fit.pixelSize, testing_support::kSmallestType) << t->text;
            EXPECT_TRUE(Inside(fitter.Ink(*t), Layout(run).At("*/" + page + "/emptyHint/band"))) << t->text;
            return t->text;
        };
        EXPECT_EQ(line("strengthenDlg"), StringFormat::Format(Text(3320), {grade, name}));
        if (std::string(language.code) == "en") {
            EXPECT_EQ(line("strengthenDlg"),
                      "Your +" + std::to_string(grade) + " " + name + " is with the hero in the work tab");
        }

        // Back on the anvil: the work tab's picker has nothing else to offer.
        GameInfoMgr::Instance()->workData.selectWeapon_slot = -1;
        UIStrengthenDlg::Instance()->SetSelectWeapon(GameInfoMgr::Instance()->invenData.GetItem_SlotIdx(0));
        ASSERT_TRUE(run.Press("*/tabWork"));
        run.Frames(30);
        EXPECT_EQ(line("workDlg"), StringFormat::Format(Text(3321), {grade, name}));
    }
}

}  // namespace
