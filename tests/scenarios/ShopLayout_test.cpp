// The shop tab's rows as drawn: with every row unlocked and a million of each kind held, in all
// three languages, the name, the count held, the description and the price keep the smallest type
// size once fitted into their boxes with the game's own font, and none of them meets another.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/InvenManagement.h"
#include "game/GameInfoMgr.h"
#include "platform/Automation.h"
#include "platform/Widgets.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/TextLayout.h"
#include "support/TestRun.h"
#include "weapons/UIShopDlg.h"

using namespace anvil;
using platform::SystemLanguage;
using testing_support::TestRun;

namespace {

constexpr int kSmallestType = 22;

// The size a label is set in once it is laid out in its box the way the renderer does it.
class Fitter {
public:
    Fitter(const std::filesystem::path& resDir, SystemLanguage language) : m_language(language) {
        std::string error;
        const auto file = platform::sdl::FindFont("", resDir, &error);
        EXPECT_TRUE(file) << error;
        m_ok = file && TTF_Init() == 0;
        if (m_ok) m_fonts = std::make_unique<platform::sdl::FontSet>(*file, platform::sdl::FaceFor(language));
    }
    ~Fitter() {
        m_fonts.reset();
        if (m_ok) TTF_Quit();
    }
    platform::sdl::FittedText Fit(const platform::Text& t) {
        if (!m_ok) return {};
        auto measureAt = [this, &t](int size) -> platform::sdl::MeasureFn {
            return [this, &t, size](std::string_view s) {
                int w = 0, h = 0;
                TTF_Font* f = m_fonts->Get(size, t.bold);
                if (f && !s.empty()) TTF_SizeUTF8(f, std::string(s).c_str(), &w, &h);
                return w;
            };
        };
        auto lineSkip = [this, &t](int size) {
            TTF_Font* f = m_fonts->Get(size, t.bold);
            return f ? TTF_FontLineSkip(f) : size;
        };
        return platform::sdl::FitText(t.text, m_language, static_cast<int>(std::floor(t.size.x)),
                                      static_cast<int>(std::floor(t.size.y)), t.wrap, t.fontSize,
                                      std::max(8, t.fontSize * 2 / 5), measureAt, lineSkip);
    }

private:
    SystemLanguage m_language;
    bool m_ok = false;
    std::unique_ptr<platform::sdl::FontSet> m_fonts;
};

bool Meet(const platform::Rect& a, const platform::Rect& b) {
    return std::abs(a.x - b.x) * 2 < a.w + b.w && std::abs(a.y - b.y) * 2 < a.h + b.h;
}
bool Inside(const platform::Rect& in, const platform::Rect& out) {
    return in.x - in.w / 2 >= out.x - out.w / 2 && in.x + in.w / 2 <= out.x + out.w / 2 &&
           in.y - in.h / 2 >= out.y - out.h / 2 && in.y + in.h / 2 <= out.y + out.h / 2;
}

TEST(ShopLayout, EveryRowKeepsTheSmallestTypeSizeAndItsPiecesApartInEveryLanguage) {
    struct Case {
        const char* code;
        SystemLanguage language;
    };
    for (const Case& c : {Case{"en", SystemLanguage::English}, Case{"ja", SystemLanguage::Japanese},
                          Case{"ko", SystemLanguage::Korean}}) {
        AppOptions o;
        o.scene = "MainScene";
        o.language = c.code;
        TestRun run{o};
        run.Frames(3);
        GameInfoMgr::Instance()->gameData.SetStrengthenGrade(3900);
        InvenManagement& inven = GameInfoMgr::Instance()->invenData;
        inven.SetItem(InvenData(0, 1000, 1'000'000, 1));  // shields
        inven.SetItem(InvenData(1, 1001, 1'000'000, 1));  // head start tickets
        inven.SetItem(InvenData(2, 1004, 1'000'000, 1));  // blessing scrolls
        ASSERT_TRUE(run.Press("*/tabShop"));
        run.Frames(2);
        Fitter fitter(run.rt().resources().root(), c.language);
        const auto& rows = UIShopDlg::Instance()->shopListDlg->m_itemList;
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
            platform::Text* labels[] = {slot->textItemName, slot->textHaveCount, slot->textItemDest};
            for (platform::Text* t : labels) {
                EXPECT_TRUE(Inside(t->WorldRect(), card)) << where << " " << t->gameObject()->name();
                EXPECT_FALSE(Meet(t->WorldRect(), button)) << where << " " << t->gameObject()->name();
            }
            EXPECT_FALSE(Meet(slot->textItemName->WorldRect(), slot->textHaveCount->WorldRect())) << where;
            EXPECT_FALSE(Meet(slot->textItemName->WorldRect(), slot->textItemDest->WorldRect())) << where;
            EXPECT_FALSE(Meet(slot->textHaveCount->WorldRect(), slot->textItemDest->WorldRect())) << where;
            EXPECT_TRUE(Inside(slot->textBuyCost->WorldRect(), button)) << where;
            for (platform::Text* t :
                 {slot->textItemName, slot->textHaveCount, slot->textItemDest, slot->textBuyCost}) {
                if (t->text.empty()) continue;
                const platform::sdl::FittedText fit = fitter.Fit(*t);
                EXPECT_TRUE(fit.fits) << where << " " << t->text;
                EXPECT_GE(fit.pixelSize, kSmallestType) << where << " " << t->text;
            }
        }
    }
}

}  // namespace
