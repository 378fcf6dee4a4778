// TextCache: labels laid out (wrapped or shrunk to their box) and rendered once into a white
// texture that drawing tints; an unchanged label is a lookup. Entries unused for a while go.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/Device.h"
#include "platform/Widgets.h"
#include "platform/sdl/Textures.h"

namespace platform::sdl {

class FontSet;

struct TextImage {
    TextureRef ref;     // null texture: nothing to draw (empty text, or no font)
    int pixelSize = 0;  // the size the text was set in after shrinking
    int lines = 0;
    bool overflows = false;  // too long even at the smallest size: drawing clips it to the box
};

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, FontSet& fonts) : m_renderer(renderer), m_fonts(fonts) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The label as it is drawn at `viewScale` pixels per canvas unit.
    const TextImage& Get(const Text& text, float viewScale, uint64_t frame);
    // Forgets entries not used since `frame` - `maxAge` (called once per drawn frame).
    void Sweep(uint64_t frame, uint64_t maxAge = 300);
    void Clear();
    // Lines break by the rules of the language the labels are written in; a change forgets
    // every entry.
    void SetLanguage(SystemLanguage language);
    SystemLanguage language() const { return m_language; }
    size_t renders() const { return m_renders; }
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        TextImage image;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* m_renderer;
    FontSet& m_fonts;
    SystemLanguage m_language = SystemLanguage::English;
    std::unordered_map<std::string, Entry> m_entries;
    size_t m_renders = 0;
    TextImage Render(const std::string& text, int pixelSize, bool bold, int boxW, int boxH, bool wrap,
                     TextAlign align);
};

}  // namespace platform::sdl
