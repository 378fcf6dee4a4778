// The shop tab's rows as drawn: with every row unlocked and a million of each kind held, in all
// three languages, the name, the count held, the description and the price keep the smallest type
// size once fitted into their boxes with the game's own font, and none of them meets another.
#include <gtest/gtest.h>

#include <string>

#include "core/InvenManagement.h"
#include "game/GameInfoMgr.h"
#include "platform/Automation.h"
#include "platform/Widgets.h"
#include "support/LabelFit.h"
#include "support/TestRun.h"
#include "weapons/UIShopDlg.h"

using namespace anvil;
using testing_support::Inside;
using testing_support::kSmallestType;
using testing_support::LabelFitter;
using testing_support::Meet;
using testing_support::TestRun;

namespace {

// Each language gets its own TestRun, so grade and stock are set again every time round. Two kinds
// of check work together: the box checks keep the labels' rectangles apart whatever they say, and
// the fitter then shows that the actual words fit those rectangles. Either alone would let drawn
// text collide.
TEST(ShopLayout, EveryRowKeepsTheSmallestTypeSizeAndItsPiecesApartInEveryLanguage) {
    for (const testing_support::LayoutLanguage& c : testing_support::kLayoutLanguages) {
        AppOptions o;
        o.scene = "MainScene";
        o.language = c.code;
        TestRun run{o};
        run.Frames(3);
        // Grade and stock are set before the tab is pressed, so the rows open with them already in
        // place.
        GameInfoMgr::Instance()->gameData.SetStrengthenGrade(3900);
        InvenManagement& inven = GameInfoMgr::Instance()->invenData;
        // Each kind takes its own slot, 0 to 2; the count is the third argument, a million to make
        // the held label long.
        inven.SetItem(InvenData(0, 1000, 1'000'000, 1));  // shields
        inven.SetItem(InvenData(1, 1001, 1'000'000, 1));  // head start tickets
        inven.SetItem(InvenData(2, 1004, 1'000'000, 1));  // blessing scrolls
        ASSERT_TRUE(run.Press("*/tabShop"));
        run.Frames(2);
        LabelFitter fitter(run.rt().resources().root(), c.language);
        const auto& rows = UIShopDlg::Instance()->shopListDlg->m_itemList;
        // A fatal check: a missing or extra row ends the whole test, the remaining languages
        // included.
        ASSERT_EQ(rows.size(), 11u) << c.code;
        for (size_t i = 0; i < rows.size(); ++i) {
            auto* slot = dynamic_cast<UIShopSlot*>(rows[i].Get());
            ASSERT_NE(slot, nullptr);
            const std::string where = std::string(c.code) + " row " + std::to_string(i);
            const platform::Rect card =
                slot->gameObject()->FindChild("card")->GetComponent<platform::Image>()->WorldRect();
            const platform::Rect button =
                slot->btnEvent->gameObject()->GetComponent<platform::Image>()->WorldRect();
            EXPECT_TRUE(Inside(button, card)) << where;
            // The price is left out here because it belongs inside the button, which these three
            // must stay clear of.
            platform::Text* labels[] = {slot->textItemName, slot->textHaveCount, slot->textItemDest};
            for (platform::Text* t : labels) {
                EXPECT_TRUE(Inside(t->WorldRect(), card)) << where << " " << t->gameObject()->name();
                EXPECT_FALSE(Meet(t->WorldRect(), button)) << where << " " << t->gameObject()->name();
            }
            // Three labels make three pairs, so these lines cover every combination.
            EXPECT_FALSE(Meet(slot->textItemName->WorldRect(), slot->textHaveCount->WorldRect())) << where;
            EXPECT_FALSE(Meet(slot->textItemName->WorldRect(), slot->textItemDest->WorldRect())) << where;
            EXPECT_FALSE(Meet(slot->textHaveCount->WorldRect(), slot->textItemDest->WorldRect())) << where;
            EXPECT_TRUE(Inside(slot->textBuyCost->WorldRect(), button)) << where;
            for (platform::Text* t :
                 {slot->textItemName, slot->textHaveCount, slot->textItemDest, slot->textBuyCost}) {
                // An empty label has no words to measure, though its box was still checked above.
                if (t->text.empty()) continue;
                // Fitting and size are checked separately: text can fit only by shrinking below
                // the smallest type.
                const platform::sdl::FittedText fit = fitter.Fit(*t);
                EXPECT_TRUE(fit.fits) << where << " " << t->text;
                EXPECT_GE(fit.pixelSize, kSmallestType) << where << " " << t->text;
            }
        }
    }
}

}  // namespace
