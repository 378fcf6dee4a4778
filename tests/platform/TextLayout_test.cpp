// Line breaking and shrink-to-fit, with a made-up font: every byte of ASCII is 10 px wide, every
// other character 20 px.
#include <gtest/gtest.h>

#include "platform/sdl/TextLayout.h"

using platform::sdl::BreakLines;
using platform::sdl::FitText;
using platform::sdl::MeasureFn;

namespace {

int Width(std::string_view s, int unit) {
    int w = 0;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        w += c < 0x80 ? unit : 2 * unit;
        i += len;
    }
    return w;
}

MeasureFn Fixed(int unit = 10) {
    return [unit](std::string_view s) { return Width(s, unit); };
}

}  // namespace

TEST(TextLayout, BreaksWhereTheScriptAllows) {
    struct Case {
        const char* what;
        std::string text;
        int width;
        bool wrap;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"fits on one line", "Strengthen", 200, true, {"Strengthen"}},
        {"breaks at spaces", "the quick brown fox", 100, true, {"the quick", "brown fox"}},
        {"a word too long is split", "abcdefghijkl", 50, true, {"abcde", "fghij", "kl"}},
        {"newlines always break", "one\ntwo", 500, true, {"one", "two"}},
        {"an empty line stays", "a\n\nb", 500, true, {"a", "", "b"}},
        {"no wrapping keeps long lines", "the quick brown fox", 50, false, {"the quick brown fox"}},
        {"Japanese breaks between characters", "武器を強化します", 80, true, {"武器を強", "化します"}},
        {"no line starts with closing punctuation", "強化しました。", 120, true, {"強化しまし", "た。"}},
        {"Korean breaks at spaces", "무기를 강화합니다", 140, true, {"무기를", "강화합니다"}},
        {"spaces at a break are dropped", "gold    cash", 50, true, {"gold", "cash"}},
    };
    for (const Case& c : cases) EXPECT_EQ(BreakLines(c.text, c.width, c.wrap, Fixed()), c.lines) << c.what;
}

TEST(TextLayout, ShrinksUntilTheLinesFitTheBox) {
    // Widths scale with the size: at size s a character is s/2 px wide; lines are s apart.
    auto measureAt = [](int size) { return Fixed(size / 2); };
    auto skip = [](int size) { return size; };
    // Fits as it is.
    auto f = FitText("Sell", 200, 40, true, 28, 8, measureAt, skip);
    EXPECT_EQ(f.pixelSize, 28);
    EXPECT_TRUE(f.fits);
    // One unbreakable line in a narrow box: the largest size whose width fits.
    f = FitText("ABCDEFGHIJ", 100, 200, true, 40, 8, measureAt, skip);
    EXPECT_EQ(f.pixelSize, 21);  // characters of 21 / 2 = 10 px
    EXPECT_EQ(f.lines.size(), 1u);
    EXPECT_TRUE(f.fits);
    // Wrapped lines that are too tall together: smaller until the block fits the height.
    f = FitText("aa bb cc dd ee ff", 60, 60, true, 40, 8, measureAt, skip);
    EXPECT_TRUE(f.fits);
    EXPECT_LE(static_cast<int>(f.lines.size() - 1) * f.pixelSize + f.pixelSize, 66);
    // Impossible even at the smallest size: reported, at that size.
    f = FitText(std::string(200, 'x'), 20, 10, false, 40, 8, measureAt, skip);
    EXPECT_FALSE(f.fits);
    EXPECT_EQ(f.pixelSize, 8);
}
