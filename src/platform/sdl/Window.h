// Window: the game in a resizable desktop window shaped like an upright phone. Owns the SDL
// window and renderer, turns mouse, touch, wheel and keys into canvas input, and runs the
// frame loop: vsync when drawing, no drawing when nothing changed, a slow idle when hidden.
// F11 and Alt+Enter switch to the desktop's fullscreen and back; the canvas stays upright,
// letterboxed.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/CanvasView.h"
#include "platform/sdl/WindowPlace.h"

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Renderer SDL_Renderer;
union SDL_Event;

namespace platform {
class Runtime;
}

namespace platform::sdl {

class FontSet;
class Renderer;

struct WindowOptions {
    std::filesystem::path font;  // the font file (see FindFont)
    std::string title = "Anvil";
    double quitAfter = 0;  // > 0: close by itself after this many seconds (measuring)
    // Opens at the size, place and fullscreen the last run kept in the preferences, and keeps
    // them for the next when the loop ends (the desktop; a page's canvas has no place of its own).
    bool remember = false;
    std::string icon;  // resource path of the window's icon picture; empty: the system's
};

struct LoopStats {
    long frames = 0;          // engine frames run
    long drawn = 0;           // frames drawn and presented
    double cpuSeconds = 0;    // process CPU time spent in the loop
    double firstFrameMs = 0;  // from process start to the first frame on screen
};

class Window {
public:
    // Whether a display is there to open a window on, without asking any library (so a
    // machine without one gets one clear line, not the libraries' complaints).
    static bool DisplayAvailable(std::string* why);
    // A message box of its own, for what stops the game before its window opens (nothing when
    // the display cannot show one: the caller has said it on standard error too).
    static void ShowError(const std::string& title, const std::string& text);
    // Null with `error` when no display can be opened (no X server, no Wayland).
    static std::unique_ptr<Window> Open(Runtime& runtime, const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Runs until the window is closed.
    void Run();
    // One turn of the loop: the events, a frame, a drawing when the picture changed. Returns the
    // seconds this turn wants to take (the rest is the caller's to sleep or leave to the browser).
    double Step();
    bool running() const { return m_running; }
    // Hidden: the game steps without drawing; shown again, it draws the whole picture.
    void SetHidden(bool hidden);
    const LoopStats& stats() const { return m_stats; }
    // Which renderer SDL gave us ("opengl", "software" ...).
    std::string rendererName() const;
    // The desktop's fullscreen and back (F11, Alt+Enter).
    void ToggleFullscreen();
    bool fullscreen() const;
    // The windowed size and place of the frame's corner (kept while fullscreen), and fullscreen.
    WindowPlace place() const;
    SDL_Window* handle() const { return m_window; }

private:
    explicit Window(Runtime& rt);
    Runtime& m_rt;
    WindowOptions m_options;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<FontSet> m_fonts;
    std::unique_ptr<Renderer> m_draw;
    std::chrono::steady_clock::time_point m_lastInput = std::chrono::steady_clock::now();
    bool m_onSurface = false;  // the software renderer draws into the window's surface
    // (Re)creates the software renderer on the window's present surface.
    bool OpenSurfaceRenderer();
    CanvasView m_view;
    bool m_running = true;
    bool m_hidden = false;
    bool m_dirty = true;   // draw the next frame whatever its fingerprint
    uint64_t m_shown = 0;  // fingerprint of the picture on screen
    std::chrono::steady_clock::time_point m_started, m_frameClock;
    bool m_ttf = false;
    long m_finger = -1;  // the touch that acts as the pointer
    bool m_mouseDown = false;
    LoopStats m_stats;
    WindowRect m_windowed;                // the last size and place seen outside fullscreen and maximised
    bool m_windowedCentred = false;       // opened fullscreen with no place of its own: centre it
    int m_frameTop = 0, m_frameLeft = 0;  // the window manager's frame around it

    void UpdateView();
    void NoteWindowed();
    void SetIcon(const std::string& path);
    void Handle(const SDL_Event& e);
    Vec2 CanvasAtWindowPoint(float x, float y) const;
};

}  // namespace platform::sdl
