// Laying out and rendering labels.
#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/FontSet.h"
#include "platform/sdl/TextLayout.h"

namespace platform::sdl {

// Turns labels into white textures and keeps them under a key made of the text, pixel size, box
// and style. Get converts the label to pixels, builds the key and either finds the entry or has
// Render fit the text, draw each line and join the lines into one texture. Every Get stamps its
// entry with the frame, and Sweep drops entries whose stamp is too old. The cache owns the
// textures, so it must be cleared or destroyed while the renderer still exists.
TextCache::~TextCache() { Clear(); }

void TextCache::Clear() {
    for (auto& [k, e] : m_entries)
        if (e.image.ref.texture) SDL_DestroyTexture(e.image.ref.texture);
    m_entries.clear();
}

void TextCache::SetLanguage(SystemLanguage language) {
    if (language == m_language) return;
    m_language = language;
    // The key does not hold the language, so entries broken by the old rules would otherwise still
    // be found. References returned by Get end here.
    Clear();
}

void TextCache::Sweep(uint64_t frame, uint64_t maxAge) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Adding to lastUsed avoids the unsigned wrap that frame - maxAge would have in the first
        // frames. With maxAge 300, an entry used at frame 100 survives frame 400 and goes at 401.
        if (it->second.lastUsed + maxAge < frame) {
            if (it->second.image.ref.texture) SDL_DestroyTexture(it->second.image.ref.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

const TextImage& TextCache::Get(const Text& t, float viewScale, uint64_t frame) {
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(t.fontSize) * viewScale)));
    const int boxW = std::max(1, static_cast<int>(std::floor(t.size.x * viewScale)));
    // The box is rounded down, so the layout never gets a pixel more than the label has, except
    // for the minimum of 1.
    const int boxH = std::max(1, static_cast<int>(std::floor(t.size.y * viewScale)));
    std::string key;
    key.reserve(t.text.size() + 24);
    key.append(t.text);
    // Separates the text from the numbers: without it "a1" at size 2 and "a" at size 12 would
    // start their keys alike.
    key.push_back('\x1f');
    key.append(std::to_string(px)).push_back(t.bold ? 'b' : 'r');
    key.append(std::to_string(boxW)).push_back('x');
    key.append(std::to_string(boxH)).push_back(t.wrap ? 'w' : 'n');
    key.push_back(static_cast<char>('0' + static_cast<int>(t.alignment)));
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        it = m_entries.emplace(key, Entry{Render(t.text, px, t.bold, boxW, boxH, t.wrap, t.alignment), 0})
                 .first;
    it->second.lastUsed = frame;
    // The reference stays good while other labels are added, since an unordered_map does not move
    // its elements, but not once this entry is erased.
    return it->second.image;
}

TextImage TextCache::Render(const std::string& text, int px, bool bold, int boxW, int boxH, bool wrap,
                            TextAlign align) {
    TextImage img;
    if (text.empty()) return img;
    auto measureAt = [this, bold](int size) -> MeasureFn {
        return [this, size, bold](std::string_view s) {
            TTF_Font* f = m_fonts.Get(size, bold);
            int w = 0, h = 0;
            if (!f || s.empty()) return 0;
            // The copy supplies the terminating zero that SDL_ttf needs and a string_view may
            // lack.
            const std::string str(s);
            TTF_SizeUTF8(f, str.c_str(), &w, &h);
            return w;
        };
    };
    auto lineSkip = [this, bold](int size) {
        TTF_Font* f = m_fonts.Get(size, bold);
        return f ? TTF_FontLineSkip(f) : size;
    };
    // Shrinking stops at 40% of the asked size; what still does not fit is clipped.
    const int minSize = std::max(8, px * 2 / 5);
    // A px of 50 may shrink to 20. For a px of 6 the floor of 8 lies above the asked size, and
    // FitText lowers it to 6.
    FittedText fit = FitText(text, m_language, boxW, boxH, wrap, px, minSize, measureAt, lineSkip);
    TTF_Font* font = m_fonts.Get(fit.pixelSize, bold);
    if (!font) return img;
    ++m_renders;

    const int skip = TTF_FontLineSkip(font);
    const int height = TTF_FontHeight(font);
    std::vector<SDL_Surface*> rendered;
    int width = 1;
    for (auto& line : fit.lines) {
        // An empty line gets a null surface but keeps its place, so the lines after it stay at the
        // right height.
        SDL_Surface* s = line.empty()
                             ? nullptr
                             : TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (s) width = std::max(width, s->w);
        rendered.push_back(s);
    }
    const int lines = static_cast<int>(rendered.size());
    // The last line needs its full height, not just a skip: 3 lines with skip 20 and height 24
    // take 2 * 20 + 24 = 64.
    const int total = std::max(1, (lines - 1) * skip + height);
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, width, total, 32, SDL_PIXELFORMAT_ARGB8888);
    if (block) {
        // Clear pixels are white rather than black, so linear filtering does not darken the edges
        // of the glyphs.
        SDL_FillRect(block, nullptr, 0x00FFFFFFu);
        for (int i = 0; i < lines; ++i) {
            SDL_Surface* s = rendered[static_cast<size_t>(i)];
            if (!s) continue;
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);  // lines do not overlap: copy
            SDL_Rect dst{0, i * skip, s->w, s->h};
            if (align == TextAlign::Center) dst.x = (width - s->w) / 2;
            if (align == TextAlign::Right) dst.x = width - s->w;
            SDL_BlitSurface(s, nullptr, block, &dst);
        }
        img.ref.texture = SDL_CreateTextureFromSurface(m_renderer, block);
        if (img.ref.texture) {
            SDL_SetTextureBlendMode(img.ref.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(img.ref.texture, SDL_ScaleModeLinear);
            img.ref.width = block->w;
            img.ref.height = block->h;
        }
        SDL_FreeSurface(block);
    }
    for (SDL_Surface* s : rendered)
        if (s) SDL_FreeSurface(s);
    img.pixelSize = fit.pixelSize;
    img.lines = lines;
    img.overflows = !fit.fits;
    return img;
}

}  // namespace platform::sdl
