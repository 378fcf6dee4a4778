// Choosing the window's place from the remembered one and the displays.
#include "platform/sdl/WindowPlace.h"

#include <algorithm>

#include "platform/Prefs.h"
#include "platform/sdl/CanvasView.h"

namespace platform::sdl {

namespace {

// Larger than any display made: a kept value above it is damage, not a size.
constexpr int kMaxWindowSide = 32768;

int Overlap(int a, int aSize, int b, int bSize) {
    return std::max(0, std::min(a + aSize, b + bSize) - std::max(a, b));
}

}  // namespace

WindowPlace PlaceWindow(const std::optional<WindowPlace>& remembered,
                        const std::vector<WindowRect>& displays) {
    WindowPlace place;
    const WindowRect first = displays.empty() ? WindowRect{0, 0, 0, 0} : displays.front();
    // A new window: an upright phone that fits the screen, at most the canvas's own size.
    int height = static_cast<int>(CanvasView::kHeight);
    if (first.h > 0) height = std::max(kMinWindowHeight, std::min(height, first.h * 9 / 10));
    place.rect = {0, 0, std::max(kMinWindowWidth, height * 9 / 16), height};
    if (!remembered) return place;

    place.fullscreen = remembered->fullscreen;
    WindowRect r = remembered->rect;
    // The display that shows most of it.
    const WindowRect* on = nullptr;
    long best = 0;
    for (const WindowRect& d : displays) {
        const int ow = Overlap(r.x, r.w, d.x, d.w), oh = Overlap(r.y, r.h, d.y, d.h);
        if (ow >= std::min(r.w, kOnDisplayMargin) && oh >= std::min(r.h, kOnDisplayMargin) &&
            static_cast<long>(ow) * oh > best) {
            best = static_cast<long>(ow) * oh;
            on = &d;
        }
    }
    const WindowRect& fit = on ? *on : first;
    if (fit.w > 0 && fit.h > 0) {
        r.w = std::min(r.w, std::max(fit.w, kMinWindowWidth));
        r.h = std::min(r.h, std::max(fit.h, kMinWindowHeight));
    }
    place.rect.w = r.w;
    place.rect.h = r.h;
    if (!on) return place;
    place.rect.x = r.x;
    place.rect.y = r.y;
    // Shrunk to its display, it moves inside it too; at its own size it stays where it was put.
    if (r.w != remembered->rect.w)
        place.rect.x = std::clamp(r.x, on->x, std::max(on->x, on->x + on->w - r.w));
    if (r.h != remembered->rect.h)
        place.rect.y = std::clamp(r.y, on->y, std::max(on->y, on->y + on->h - r.h));
    place.centred = false;
    return place;
}

std::optional<WindowPlace> ReadWindowPlace(Prefs& prefs) {
    if (!prefs.HasKey("windowWidth") || !prefs.HasKey("windowHeight")) return std::nullopt;
    WindowPlace p;
    p.rect = {prefs.GetInt("windowX"), prefs.GetInt("windowY"), prefs.GetInt("windowWidth"),
              prefs.GetInt("windowHeight")};
    p.fullscreen = prefs.GetInt("windowFullscreen") != 0;
    const auto sane = [](int v) { return v > -kMaxWindowSide && v < kMaxWindowSide; };
    if (p.rect.w < kMinWindowWidth || p.rect.h < kMinWindowHeight || p.rect.w > kMaxWindowSide ||
        p.rect.h > kMaxWindowSide || !sane(p.rect.x) || !sane(p.rect.y))
        return std::nullopt;
    p.centred = false;
    return p;
}

void KeepWindowPlace(Prefs& prefs, const WindowPlace& place) {
    prefs.SetInt("windowX", place.rect.x);
    prefs.SetInt("windowY", place.rect.y);
    prefs.SetInt("windowWidth", place.rect.w);
    prefs.SetInt("windowHeight", place.rect.h);
    prefs.SetInt("windowFullscreen", place.fullscreen ? 1 : 0);
    prefs.Save();
}

}  // namespace platform::sdl
