// WindowPlace: where the desktop window opens. The size, place and fullscreen of the last run,
// kept in the preferences, when they still suit the displays there are now; otherwise an upright
// phone centred on the first display.
#pragma once

#include <optional>
#include <vector>

namespace platform {
class Prefs;
}

namespace platform::sdl {

struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowRect&) const = default;
};

struct WindowPlace {
    WindowRect rect;      // in points; x and y mean nothing when centred
    bool centred = true;  // no remembered place fits a display: centre on the first one
    bool fullscreen = false;
};

// The smallest window: below it the canvas's texts cannot be read.
inline constexpr int kMinWindowWidth = 180;
inline constexpr int kMinWindowHeight = 320;
// At least this much of a remembered window (points each way) must be on a display for its place
// to count: enough to see it and grab it.
inline constexpr int kOnDisplayMargin = 64;

// `displays` are the usable bounds of the displays there are now, the first being where a new
// window opens; `remembered` is what the last run kept (ReadWindowPlace). A remembered size that
// no longer fits its display shrinks to it; a place off every display falls back to centred.
WindowPlace PlaceWindow(const std::optional<WindowPlace>& remembered,
                        const std::vector<WindowRect>& displays);

// The preference keys: "windowX", "windowY", "windowWidth", "windowHeight", "windowFullscreen".
// Nothing when no window was kept or what is kept cannot be a window.
std::optional<WindowPlace> ReadWindowPlace(Prefs& prefs);
// Keeps the windowed size and place (the one to come back to from fullscreen) and whether the
// window was fullscreen, and saves the preferences.
void KeepWindowPlace(Prefs& prefs, const WindowPlace& place);

}  // namespace platform::sdl
