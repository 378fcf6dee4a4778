// Fitting labels with the game's font for the layout tests.
#include "support/TextFit.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/sdl/FontSet.h"

namespace testing_support {

TextFitter::TextFitter(const std::filesystem::path& resDir, platform::SystemLanguage language)
    : m_language(language) {
    std::string error;
    const auto file = platform::sdl::FindFont("", resDir, &error);
    EXPECT_TRUE(file) << error;
    // True only when a font was found and SDL_ttf started, so the destructor calls TTF_Quit just
    // when it is owed.
    m_ok = file && TTF_Init() == 0;
    if (m_ok) m_fonts = std::make_unique<platform::sdl::FontSet>(*file, platform::sdl::FaceFor(language));
}

TextFitter::~TextFitter() {
    // Open fonts must be closed before SDL_ttf shuts down.
    m_fonts.reset();
    if (m_ok) TTF_Quit();
}

platform::sdl::FittedText TextFitter::Fit(const platform::Text& t) {
    if (!m_ok) return {};
    // Returns a width function for one type size. It refers to t, so it must not outlive this
    // call.
    auto measureAt = [this, &t](int size) -> platform::sdl::MeasureFn {
        return [this, &t, size](std::string_view s) {
            int w = 0, h = 0;
            TTF_Font* f = m_fonts->Get(size, t.bold);
            // The copy supplies the terminating zero a string_view lacks. Empty text or a missing
            // font measures 0.
            if (f && !s.empty()) TTF_SizeUTF8(f, std::string(s).c_str(), &w, &h);
            return w;
        };
    };
    auto lineSkip = [this, &t](int size) {
        TTF_Font* f = m_fonts->Get(size, t.bold);
        return f ? TTF_FontLineSkip(f) : size;
    };
    // Fitting may shrink the type to two fifths of its size but not below 8: 40 may go down to 16,
    // while 18 would give 7 and stops at 8.
    return platform::sdl::FitText(t.text, m_language, static_cast<int>(std::floor(t.size.x)),
                                  static_cast<int>(std::floor(t.size.y)), t.wrap, t.fontSize,
                                  std::max(8, t.fontSize * 2 / 5), measureAt, lineSkip);
}

bool Meet(const platform::Rect& a, const platform::Rect& b) {
    // x and y are centres. Two boxes 10 wide whose centres are 10 apart give 20 < 20, so they only
    // touch; at 9 apart, 18 < 20 means overlap.
    return std::abs(a.x - b.x) * 2 < a.w + b.w && std::abs(a.y - b.y) * 2 < a.h + b.h;
}

bool Inside(const platform::Rect& in, const platform::Rect& out) {
    return in.x - in.w / 2 >= out.x - out.w / 2 && in.x + in.w / 2 <= out.x + out.w / 2 &&
           in.y - in.h / 2 >= out.y - out.h / 2 && in.y + in.h / 2 <= out.y + out.h / 2;
}

}  // namespace testing_support
