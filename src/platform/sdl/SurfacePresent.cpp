#include "platform/sdl/SurfacePresent.h"

#include <algorithm>

// The JavaScript below is not C++ for the formatter to split into tokens.
// clang-format off
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The surface's bytes are the canvas's (R, G, B, A in memory) but for alpha, which the canvas
// takes as coverage: each copied pixel is made opaque, as SDL's own update does.
EM_JS(void, anvil_put_surface_rects, (const void* pixels, int width, int height, int pitch, const int* rects, int count), {
    var canvas = Module["canvas"];
    var s = Module["anvilSurface"] || (Module["anvilSurface"] = {});
    if (s.canvas !== canvas || s.width !== width || s.height !== height) {
        // SDL makes no context of its own when its update is never called, so this one is the
        // canvas's: opaque (the game covers every pixel, so the page need not blend it) and
        // desynchronized (what is put shows without waiting for the page's own paint).
        s.ctx = canvas.getContext("2d", {alpha: false, desynchronized: true});
        s.image = s.ctx.createImageData(width, height);
        s.words = new Int32Array(s.image.data.buffer);
        s.canvas = canvas;
        s.width = width;
        s.height = height;
    }
    var rowWords = pitch >> 2, base = pixels >> 2, r = rects >> 2;
    for (var k = 0; k < count; ++k) {
        var x = HEAP32[r + 4 * k], y = HEAP32[r + 4 * k + 1], w = HEAP32[r + 4 * k + 2], h = HEAP32[r + 4 * k + 3];
        for (var row = y; row < y + h; ++row) {
            var from = base + row * rowWords + x, to = row * width + x;
            s.words.set(HEAP32.subarray(from, from + w), to);
            for (var i = to, end = to + w; i < end; ++i) s.words[i] |= 0xff000000;
        }
        s.ctx.putImageData(s.image, 0, 0, x, y, w, h);
    }
});
#endif
// clang-format on

namespace platform::sdl {

void PresentSurfaceRects(SDL_Window* window, const std::vector<SDL_Rect>& rects) {
    if (rects.empty()) return;
#ifdef __EMSCRIPTEN__
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || !surface->pixels) return;
    std::vector<int> clipped;
    clipped.reserve(rects.size() * 4);
    for (const SDL_Rect& r : rects) {
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        const int x1 = std::min(r.x + r.w, surface->w), y1 = std::min(r.y + r.h, surface->h);
        if (x1 <= x0 || y1 <= y0) continue;
        clipped.insert(clipped.end(), {x0, y0, x1 - x0, y1 - y0});
    }
    anvil_put_surface_rects(surface->pixels, surface->w, surface->h, surface->pitch, clipped.data(),
                            static_cast<int>(clipped.size() / 4));
#else
    SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
#endif
}

}  // namespace platform::sdl
