// Line breaking and shrink-to-fit, with a made-up font: every byte of ASCII is 10 px wide, every
// other character 20 px.
#include <gtest/gtest.h>

#include "platform/sdl/TextLayout.h"

using platform::SystemLanguage;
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
    constexpr auto ko = SystemLanguage::Korean, ja = SystemLanguage::Japanese, en = SystemLanguage::English;
    struct Case {
        const char* what;
        SystemLanguage language;
        std::string text;
        int width;
        bool wrap;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"fits on one line", en, "Strengthen", 200, true, {"Strengthen"}},
        {"breaks at spaces", en, "the quick brown fox", 100, true, {"the quick", "brown fox"}},
        {"a word too long is split", en, "abcdefghijkl", 50, true, {"abcde", "fghij", "kl"}},
        {"newlines always break", en, "one\ntwo", 500, true, {"one", "two"}},
        {"an empty line stays", en, "a\n\nb", 500, true, {"a", "", "b"}},
        {"no wrapping keeps long lines", en, "the quick brown fox", 50, false, {"the quick brown fox"}},
        {"spaces at a break are dropped", en, "gold    cash", 50, true, {"gold", "cash"}},
        {"English breaks after a hyphen", en, "a well-known smith", 80, true, {"a well-", "known", "smith"}},
        {"a minus sign stays with its number", en, "cost -10 gold", 60, true, {"cost", "-10", "gold"}},
        {"Japanese breaks between characters", ja, "武器を強化します", 80, true, {"武器を強", "化します"}},
        {"no line starts with closing punctuation", ja, "強化しました。", 120, true, {"強化しまし", "た。"}},
        {"no line ends with an opening bracket",
         ja,
         "武器「剣」を強化",
         60,
         true,
         {"武器", "「剣」", "を強化"}},
        {"small kana stay with the kana before", ja, "武器ショップ", 80, true, {"武器", "ショップ"}},
        {"the long vowel mark stays with its kana", ja, "スーパー強化", 60, true, {"スー", "パー強", "化"}},
        // Symbols of ambiguous width are ideographs to East Asian text, letters to English.
        {"Japanese breaks between stars", ja, "武器★★★★", 80, true, {"武器★★", "★★"}},
        {"English keeps stars together", en, "武器★★★★", 80, true, {"武器", "★★★★"}},
        {"Korean breaks at spaces", ko, "무기를 강화합니다", 140, true, {"무기를", "강화합니다"}},
        {"Korean keeps a word whole", ko, "강화에 성공했습니다", 120, true, {"강화에", "성공했습니다"}},
        {"Korean keeps a number with its unit",
         ko,
         "골드 4050만 획득",
         100,
         true,
         {"골드", "4050만", "획득"}},
        {"Korean keeps brackets with their word",
         ko,
         "무기 강화(+10) 성공",
         100,
         true,
         {"무기", "강화(+10)", "성공"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BreakLines(c.text, c.language, c.width, c.wrap, Fixed()), c.lines) << c.what;
}

TEST(TextLayout, KinsokuMarksNeitherStartNorEndALine) {
    // Four ideographs fill the 80 px line, so the mark would start the next one; it takes the
    // last ideograph with it instead.
    const char* closing[] = {"、", "。", "，", "．", "」", "』", "）", "！", "？", "ー", "々", "ゝ", "ゞ",
                             "ヽ", "ヾ", "：", "；", "】", "〉", "》", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ",
                             "ゃ", "ゅ", "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ", "”",
                             "’",  ",",  ".",  "!",  "?",  ":",  ";",  ")",  "]",  "%"};
    for (const char* mark : closing)
        EXPECT_EQ(BreakLines(std::string("強化成功") + mark, SystemLanguage::Japanese, 80, true, Fixed()),
                  (std::vector<std::string>{"強化成", std::string("功") + mark}))
            << mark << " started a line";
    // Three ideographs and the mark fit, but the mark would end the line. (Curly quotes glue to
    // both sides in Japanese, so where the line ends differs; the mark never ends it.)
    const char* opening[] = {"「", "『", "（", "【", "〈", "《", "“", "‘", "(", "["};
    for (const char* mark : opening) {
        const std::string text = std::string("強化成") + mark + "功";
        const auto lines = BreakLines(text, SystemLanguage::Japanese, 80, true, Fixed());
        std::string joined;
        for (const std::string& l : lines) {
            EXPECT_FALSE(l.ends_with(mark)) << mark << " ended a line";
            joined += l;
        }
        EXPECT_EQ(joined, text);
        EXPECT_GT(lines.size(), 1u) << mark;
    }
}

TEST(TextLayout, ShrinksUntilTheLinesFitTheBox) {
    // Widths scale with the size: at size s a character is s/2 px wide; lines are s apart.
    auto measureAt = [](int size) { return Fixed(size / 2); };
    auto skip = [](int size) { return size; };
    // Fits as it is.
    auto f = FitText("Sell", SystemLanguage::English, 200, 40, true, 28, 8, measureAt, skip);
    EXPECT_EQ(f.pixelSize, 28);
    EXPECT_TRUE(f.fits);
    // One unbreakable line in a narrow box: the largest size whose width fits.
    f = FitText("ABCDEFGHIJ", SystemLanguage::English, 100, 200, true, 40, 8, measureAt, skip);
    EXPECT_EQ(f.pixelSize, 21);  // characters of 21 / 2 = 10 px
    EXPECT_EQ(f.lines.size(), 1u);
    EXPECT_TRUE(f.fits);
    // Wrapped lines that are too tall together: smaller until the block fits the height.
    f = FitText("aa bb cc dd ee ff", SystemLanguage::English, 60, 60, true, 40, 8, measureAt, skip);
    EXPECT_TRUE(f.fits);
    EXPECT_LE(static_cast<int>(f.lines.size() - 1) * f.pixelSize + f.pixelSize, 66);
    // Impossible even at the smallest size: reported, at that size.
    f = FitText(std::string(200, 'x'), SystemLanguage::English, 20, 10, false, 40, 8, measureAt, skip);
    EXPECT_FALSE(f.fits);
    EXPECT_EQ(f.pixelSize, 8);
}
