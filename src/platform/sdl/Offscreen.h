// Offscreen: frames drawn without a display, by SDL's software renderer into a memory surface
// of the canvas's logical size (720 x 1280): screenshots for scripts, tools and tests.
#pragma once

#include <SDL_rect.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/sdl/RenderStats.h"

typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_Renderer SDL_Renderer;

namespace platform {
class Engine;
}

namespace platform::sdl {

class FontSet;
class Renderer;

class Offscreen {
public:
    // Needs the font file only; null with `error` when the font cannot be used.
    static std::unique_ptr<Offscreen> Create(const std::filesystem::path& fontFile, std::string* error);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    // Draws the engine's scene as it is now.
    void Render(const Engine& engine);
    int width() const;
    int height() const;
    // Colour of a pixel of the last frame (x right, y down from the top left).
    Color PixelAt(int x, int y) const;
    // Draws only what changed since the last call, as the window does; the pixels it drew again
    // (all within one rectangle; lastDamageRects: the few rectangles they were drawn as).
    SDL_Rect RenderChanged(const Engine& engine);
    const std::vector<SDL_Rect>& lastDamageRects() const;
    // The last frame's pixels, row by row (ARGB), to compare two pictures whole.
    std::vector<uint32_t> Pixels() const;
    // Writes the last frame as a PNG, atomically; an error text, empty on success.
    std::string SavePng(const std::filesystem::path& file) const;
    RenderStats stats() const;

private:
    Offscreen();
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<FontSet> m_fonts;
    std::unique_ptr<Renderer> m_draw;
    bool m_ttf = false;
};

}  // namespace platform::sdl
