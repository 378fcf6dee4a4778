// Labels as the renderer sets them: the size a label's text takes once fitted into its box with
// the game's own font, and the box tests the layout tests share.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/Device.h"
#include "platform/Math.h"
#include "platform/Widgets.h"
#include "platform/sdl/TextLayout.h"

namespace platform::sdl {
class FontSet;
}

namespace testing_support {

// The smallest type size of the game's look.
constexpr int kSmallestType = 22;

class TextFitter {
public:
    TextFitter(const std::filesystem::path& resDir, platform::SystemLanguage language);
    ~TextFitter();
    TextFitter(const TextFitter&) = delete;
    TextFitter& operator=(const TextFitter&) = delete;
    // The size and lines `t` is drawn with, as the renderer lays it out in its box.
    platform::sdl::FittedText Fit(const platform::Text& t);

private:
    platform::SystemLanguage m_language;
    bool m_ok = false;
    std::unique_ptr<platform::sdl::FontSet> m_fonts;
};

// Whether two boxes overlap (touching edges do not).
bool Meet(const platform::Rect& a, const platform::Rect& b);
// Whether `in` lies wholly within `out`.
bool Inside(const platform::Rect& in, const platform::Rect& out);

}  // namespace testing_support
