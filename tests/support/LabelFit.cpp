// Fitting labels with the game's font, as the SDL renderer does at a view scale of 1.
#include "support/LabelFit.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/sdl/FontSet.h"

namespace testing_support {

LabelFitter::LabelFitter(const std::filesystem::path& resDir, platform::SystemLanguage language)
    : m_language(language) {
    std::string error;
    const auto file = platform::sdl::FindFont("", resDir, &error);
    EXPECT_TRUE(file) << error;
    // TTF_Init runs only when a font was found, so m_ok also records whether the destructor owes a
    // TTF_Quit. When it is false, Fit returns an empty result.
    m_ok = file && TTF_Init() == 0;
    if (m_ok) m_fonts = std::make_unique<platform::sdl::FontSet>(*file, platform::sdl::FaceFor(language));
}

LabelFitter::~LabelFitter() {
    // The fonts must be closed while SDL_ttf is still up, so they go before TTF_Quit.
    m_fonts.reset();
    if (m_ok) TTF_Quit();
}

platform::sdl::FittedText LabelFitter::Fit(const platform::Text& t) {
    if (!m_ok) return {};
    auto measureAt = [this, &t](int size) -> platform::sdl::MeasureFn {
        return [this, &t, size](std::string_view s) {
            int w = 0, h = 0;
            TTF_Font* f = m_fonts->Get(size, t.bold);
            // SDL_ttf wants a terminated string, which a string_view doesn't promise, hence the
            // copy.
            if (f && !s.empty()) TTF_SizeUTF8(f, std::string(s).c_str(), &w, &h);
            return w;
        };
    };
    auto lineSkip = [this, &t](int size) {
        TTF_Font* f = m_fonts->Get(size, t.bold);
        return f ? TTF_FontLineSkip(f) : size;
    };
    // The box is rounded down to whole pixels. Text may shrink to two fifths of its set size but
    // not below 8: a size of 30 may go down to 12, while 15 stops at 8 and not 6.
    return platform::sdl::FitText(t.text, m_language, static_cast<int>(std::floor(t.size.x)),
                                  static_cast<int>(std::floor(t.size.y)), t.wrap, t.fontSize,
                                  std::max(8, t.fontSize * 2 / 5), measureAt, lineSkip);
}

// Estimates the rectangle the drawn text covers, as opposed to the label's whole box. Rectangles
// here are given by their centre, and y grows upwards.
platform::Rect LabelFitter::Ink(const platform::Text& t) {
    const platform::Rect box = t.WorldRect();
    const platform::sdl::FittedText fit = Fit(t);
    // With nothing to draw, the result is an empty rectangle at the box's centre.
    if (!m_ok || fit.lines.empty()) return {box.x, box.y, 0, 0};
    TTF_Font* f = m_fonts->Get(fit.pixelSize, t.bold);
    int widest = 0;
    for (const std::string& line : fit.lines) {
        int w = 0, h = 0;
        if (f && !line.empty()) TTF_SizeUTF8(f, line.c_str(), &w, &h);
        widest = std::max(widest, w);
    }
    // Text is measured in the label's own units and then scaled as its box is: a label 200 wide
    // shown 100 wide halves the width. A side of zero keeps a scale of 1 to avoid dividing by it.
    const float scaleX = t.size.x > 0 ? box.w / t.size.x : 1;
    const float scaleY = t.size.y > 0 ? box.h / t.size.y : 1;
    const float w = std::min(static_cast<float>(widest), t.size.x) * scaleX;
    // Only the gaps between lines use the line skip; the last line adds the font size. Three lines
    // at size 24 with a skip of 30 come to 2 * 30 + 24 = 84.
    const int skip = f ? TTF_FontLineSkip(f) : fit.pixelSize;
    const float h =
        static_cast<float>(static_cast<int>(fit.lines.size() - 1) * skip + fit.pixelSize) * scaleY;
    float x = box.x;
    // Moves the centre so that the edges line up: a box centred at 100 and 200 wide starts at 0,
    // so text 50 wide is centred at 25.
    if (t.alignment == platform::TextAlign::Left) x = box.x - box.w / 2 + w / 2;
    if (t.alignment == platform::TextAlign::Right) x = box.x + box.w / 2 - w / 2;
    float y = box.y;
    if (t.verticalAlignment == platform::TextVAlign::Top) y = box.y + box.h / 2 - h / 2;
    if (t.verticalAlignment == platform::TextVAlign::Bottom) y = box.y - box.h / 2 + h / 2;
    return {x, y, w, h};
}

namespace {

std::string PathOf(const platform::GameObject* o) {
    std::string path = o->name();
    for (const platform::GameObject* p = o->parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

}  // namespace

// Lists the labels drawn below `smallest` pixels, and those whose text doesn't fit at whatever
// size, with their paths so that a failing test names them.
std::vector<std::string> SmallLabels(const platform::Engine& engine, LabelFitter& fitter, int smallest) {
    std::vector<std::string> out;
    std::vector<platform::Text*> texts;
    engine.ForEachRoot([&](platform::GameObject* root) { root->GetComponentsInChildren(texts); });
    for (const platform::Text* t : texts) {
        // Labels that show nothing are passed over, whether their own colour or a parent's fading
        // hides them. The height test also guards the division below.
        if (t->text.empty() || t->color.a <= 0.01f || t->WorldAlpha() <= 0.01f || t->size.y <= 0) continue;
        const platform::sdl::FittedText fit = fitter.Fit(*t);
        // The renderer sets the text at its fitted size, then scales it with its parents.
        const float scale = t->WorldRect().h / t->size.y;
        const float drawn = static_cast<float>(fit.pixelSize) * scale;
        // The small allowance absorbs float rounding, so a size of 24 at half scale passes a limit
        // of 12.
        if (fit.fits && drawn + 0.01f >= static_cast<float>(smallest)) continue;
        char size[32];
        std::snprintf(size, sizeof size, "%.1f", drawn);
        out.push_back(PathOf(t->gameObject()) + " \"" + t->text + "\" at " + size + " px" +
                      (fit.fits ? "" : " (does not fit)"));
    }
    return out;
}

// Twice the distance between centres is compared with the summed sides. Rectangles that only touch
// don't meet: centres 10 apart with widths of 10 give 20 < 20.
bool Meet(const platform::Rect& a, const platform::Rect& b) {
    return std::abs(a.x - b.x) * 2 < a.w + b.w && std::abs(a.y - b.y) * 2 < a.h + b.h;
}

// Shared edges count as inside, so a rectangle is inside itself.
bool Inside(const platform::Rect& in, const platform::Rect& out) {
    return in.x - in.w / 2 >= out.x - out.w / 2 && in.x + in.w / 2 <= out.x + out.w / 2 &&
           in.y - in.h / 2 >= out.y - out.h / 2 && in.y + in.h / 2 <= out.y + out.h / 2;
}

}  // namespace testing_support
