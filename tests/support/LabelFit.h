// Labels as the renderer lays them out: the size a label is set in once fitted into its box with
// the game's own font, and the rectangle tests layout checks use.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Widgets.h"
#include "platform/sdl/TextLayout.h"

namespace platform {
class Engine;
}
namespace platform::sdl {
class FontSet;
}

namespace testing_support {

// The smallest type size any label may be set in.
inline constexpr int kSmallestType = 22;

// The game's three languages as the layout tests run them: the command line's code and the
// device language it sets.
struct LayoutLanguage {
    const char* code;
    platform::SystemLanguage language;
};
inline constexpr LayoutLanguage kLayoutLanguages[] = {{"en", platform::SystemLanguage::English},
                                                      {"ja", platform::SystemLanguage::Japanese},
                                                      {"ko", platform::SystemLanguage::Korean}};

class LabelFitter {
public:
    LabelFitter(const std::filesystem::path& resDir, platform::SystemLanguage language);
    ~LabelFitter();
    LabelFitter(const LabelFitter&) = delete;
    LabelFitter& operator=(const LabelFitter&) = delete;
    // The lines and the pixel size of `t` in its box, shrunk as the renderer shrinks it.
    platform::sdl::FittedText Fit(const platform::Text& t);
    // Where the letters of `t` fall on the canvas: as wide as its widest line, one em for the
    // first line and one line skip for each further one, aligned in its box as it is drawn.
    // Tighter than the box, which may leave room for longer texts.
    platform::Rect Ink(const platform::Text& t);

private:
    platform::SystemLanguage m_language;
    bool m_ok = false;
    std::unique_ptr<platform::sdl::FontSet> m_fonts;
};

// Every label shown anywhere in the engine's scene and kept objects (active, not faded out, with
// text) that is set below `smallest` pixels on the canvas once fitted and scaled with its parents,
// or that does not fit even shrunk: one line each, "path \"text\" at N px".
std::vector<std::string> SmallLabels(const platform::Engine& engine, LabelFitter& fitter,
                                     int smallest = kSmallestType);

// Whether two rectangles share any area (touching edges do not count).
bool Meet(const platform::Rect& a, const platform::Rect& b);
// Whether `in` lies wholly within `out`.
bool Inside(const platform::Rect& in, const platform::Rect& out);

}  // namespace testing_support
