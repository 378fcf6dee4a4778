// Window, events and the frame loop.
#include "platform/sdl/Window.h"

#include "platform/Widgets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <unistd.h>
#include <ctime>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Runtime.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/SurfacePresent.h"

namespace platform::sdl {

namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kHiddenStep = 0.1;  // engine steps while nobody can see the window
constexpr double kIdleAfter = 2.0;   // seconds without input before continuous effects slow down
constexpr double kIdleFrameSeconds = 1.0 / 30;
// Canvas units scrolled by one notch of the wheel.
constexpr float kWheelStep = 80;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Milliseconds since the process started (Linux: from /proc/self/stat's start time).
double MsSinceProcessStart() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return 0;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Field 22 (start time in clock ticks after boot) follows the ")" of the command name.
    const char* p = std::strrchr(buf, ')');
    if (!p) return 0;
    int field = 2;
    unsigned long long start = 0;
    for (const char* c = p + 1; *c; ++c)
        if (*c == ' ' && ++field == 22) {
            start = std::strtoull(c + 1, nullptr, 10);
            break;
        }
    const double startSec = static_cast<double>(start) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double bootNow = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
    return (bootNow - startSec) * 1000;
}

}  // namespace

bool Window::DisplayAvailable(std::string* why) {
    auto set = [](const char* name) {
        const char* v = SDL_getenv(name);
        return v && *v;
    };
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
    if (why) *why = "no X11 or Wayland display: DISPLAY and WAYLAND_DISPLAY are not set";
    return false;
}

void Window::ShowError(const std::string& title, const std::string& text) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    const std::string named = driver ? driver : "";
    if (!DisplayAvailable(nullptr) || named == "dummy" || named == "offscreen") return;  // nobody to see it
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

std::unique_ptr<Window> Window::Open(Runtime& rt, const WindowOptions& options, std::string* error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // With no X server or Wayland, SDL falls back to drivers that show nothing; those count only
    // when asked for by name (SDL_VIDEODRIVER=dummy in tests).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (error) *error = "no X11 or Wayland display found";
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window(rt));
    w->m_options = options;
    if (TTF_Init() != 0) {
        if (error) *error = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    w->m_ttf = true;
    w->m_fonts = std::make_unique<FontSet>(options.font, FaceFor(rt.device().language()));
    if (!w->m_fonts->Get(28, false)) {
        if (error) *error = "cannot read the font " + options.font.string() + ": " + TTF_GetError();
        return nullptr;
    }

    // Where it opens: as the last run left it, when that still suits the displays there are now.
    std::vector<WindowRect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b{};
        if (SDL_GetDisplayUsableBounds(i, &b) == 0 && b.w > 0 && b.h > 0)
            displays.push_back({b.x, b.y, b.w, b.h});
    }
    const WindowPlace place =
        PlaceWindow(options.remember ? ReadWindowPlace(rt.prefs()) : std::nullopt, displays);
    // The software renderer draws into the window's surface, which is as large as the window in
    // points: asked for by name, it gets a window without device pixels beyond them (a browser's
    // canvas would otherwise show the surface in a corner of its larger backing store).
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software = wanted && std::string(wanted) == "software";
    const int x = place.centred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : place.rect.x;
    const int y = place.centred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : place.rect.y;
    w->m_window = SDL_CreateWindow(options.title.c_str(), x, y, place.rect.w, place.rect.h,
                                   SDL_WINDOW_RESIZABLE | (software ? 0 : SDL_WINDOW_ALLOW_HIGHDPI) |
                                       (place.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!w->m_window) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    w->m_windowed = place.rect;
    w->m_windowedCentred = place.centred;
    if (!place.fullscreen) w->NoteWindowed();
    if (!options.icon.empty()) w->SetIcon(options.icon);
    SDL_SetWindowMinimumSize(w->m_window, 180, 320);
    if (!software)
        w->m_renderer =
            SDL_CreateRenderer(w->m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w->m_renderer) {
        // Machines without a GPU (and the dummy driver) have only the software renderer. It draws
        // straight into the window's own surface, which keeps its pixels between frames, so a
        // frame draws and sends to the display only the part that changed.
        Log::Info(std::string("Window::Open()[ no accelerated renderer: ") + SDL_GetError() +
                  " ] using software");
        w->m_onSurface = true;
        if (!w->OpenSurfaceRenderer()) {
            if (error) *error = SDL_GetError();
            return nullptr;
        }
    } else {
        w->m_draw = std::make_unique<Renderer>(w->m_renderer, *w->m_fonts);
    }
    w->UpdateView();
    // The system's clipboard is the video subsystem's (the browser build installs the page's over it).
    rt.device().SetClipboardWriter(
        [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
    return w;
}

bool Window::OpenSurfaceRenderer() {
    m_draw.reset();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    // The window's own pixels, sent to the display as they are: left to itself SDL would show the
    // surface through a GPU texture, and without a GPU that texture is a whole-window copy in
    // emulated OpenGL at every update, however small the changed part.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_Surface* surface = SDL_GetWindowSurface(m_window))
        m_renderer = SDL_CreateSoftwareRenderer(surface);
    if (!m_renderer) return false;
    m_draw = std::make_unique<Renderer>(m_renderer, *m_fonts, /*outputKeepsPixels=*/true);
    return true;
}

Window::Window(Runtime& rt) : m_rt(rt) {}

Window::~Window() {
    m_rt.device().SetClipboardWriter(nullptr);
    m_draw.reset();
    m_fonts.reset();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_ttf) TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string Window::rendererName() const {
    SDL_RendererInfo info{};
    if (!m_renderer || SDL_GetRendererInfo(m_renderer, &info) != 0) return "none";
    return info.name ? info.name : "unknown";
}

void Window::SetIcon(const std::string& path) {
    const auto sprite = m_rt.resources().FindSprite(path);
    if (!sprite) return;  // Resources said why
    // Window managers scale it down for their title bars and switchers.
    constexpr int kIconPixels = 128;
    const std::string file = sprite->file.string();
    SDL_Surface* icon = nullptr;
    if (sprite->file.extension() == ".svg") {
        if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
            icon = IMG_LoadSizedSVG_RW(rw, kIconPixels, kIconPixels);
            SDL_RWclose(rw);
        }
    } else {
        icon = IMG_Load(file.c_str());
    }
    if (!icon) {
        Log::Warning("Window::SetIcon()[ " + std::string(IMG_GetError()) + " ] : " + file);
        return;
    }
    SDL_SetWindowIcon(m_window, icon);
    SDL_FreeSurface(icon);
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::ToggleFullscreen() {
    const bool to = !fullscreen();
    if (to) NoteWindowed();
    if (SDL_SetWindowFullscreen(m_window, to ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Window::ToggleFullscreen()[ ") + SDL_GetError() + " ]");
        return;
    }
    // Back where it was: window managers do this by themselves, but not for a window that opened
    // fullscreen, which they never saw windowed.
    if (!to && m_windowed.w > 0) {
        SDL_SetWindowSize(m_window, m_windowed.w, m_windowed.h);
        const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED);
        SDL_SetWindowPosition(m_window, m_windowedCentred ? centred : m_windowed.x,
                              m_windowedCentred ? centred : m_windowed.y);
    }
    // The size-changed event follows on most systems; a new size is drawn whole either way.
    if (m_onSurface && !OpenSurfaceRenderer()) {
        Log::Error(std::string("Window::ToggleFullscreen()[ no window surface ] : ") + SDL_GetError());
        m_running = false;
        return;
    }
    UpdateView();
}

void Window::NoteWindowed() {
    if (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    SDL_GetWindowPosition(m_window, &m_windowed.x, &m_windowed.y);
    SDL_GetWindowSize(m_window, &m_windowed.w, &m_windowed.h);
    m_windowedCentred = false;
    // Fullscreen has no frame: its size is taken while there is one.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr) == 0) {
        m_frameTop = top;
        m_frameLeft = left;
    }
}

WindowPlace Window::place() const {
    WindowPlace p;
    p.rect = m_windowed;
    p.centred = false;
    p.fullscreen = fullscreen();
    // A new window's place is where window managers put its frame: kept as the frame's corner, the
    // next run opens where this one was, not lower by the title bar each time.
    p.rect.x -= m_frameLeft;
    p.rect.y -= m_frameTop;
    return p;
}

void Window::UpdateView() {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(m_renderer, &pw, &ph);
    m_view = CanvasView::Fit(pw, ph);
    // Drags are measured in screen pixels: the dispatcher learns the screen's size and scale.
    Input& input = m_rt.engine().input();
    input.pixelsPerUnit = m_view.scale;
    input.screenWidthPixels = static_cast<float>(pw);
    m_dirty = true;
}

Vec2 Window::CanvasAtWindowPoint(float x, float y) const {
    // Window points and output pixels differ on high-density screens.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(m_window, &ww, &wh);
    const float kx = static_cast<float>(m_view.pixelWidth) / static_cast<float>(std::max(ww, 1));
    const float ky = static_cast<float>(m_view.pixelHeight) / static_cast<float>(std::max(wh, 1));
    return m_view.ToCanvas({x * kx, y * ky});
}

void Window::Handle(const SDL_Event& e) {
    Input& input = m_rt.engine().input();
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
        e.type == SDL_MOUSEWHEEL || e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP ||
        e.type == SDL_FINGERMOTION || e.type == SDL_KEYDOWN)
        m_lastInput = std::chrono::steady_clock::now();
    switch (e.type) {
        case SDL_QUIT: m_running = false; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED: m_hidden = true; break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    m_hidden = false;
                    m_dirty = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED: m_dirty = true; break;
                case SDL_WINDOWEVENT_MOVED: NoteWindowed(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    NoteWindowed();
                    // A new size is a new window surface: the software renderer starts again on it.
                    if (m_onSurface && !OpenSurfaceRenderer()) {
                        Log::Error(std::string("Window::Handle()[ no window surface ] : ") + SDL_GetError());
                        m_running = false;
                        break;
                    }
                    UpdateView();
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            m_mouseDown = true;
            input.PointerDown(
                CanvasAtWindowPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
            input.PointerMove(
                CanvasAtWindowPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown)
                break;
            m_mouseDown = false;
            input.PointerUp(
                CanvasAtWindowPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const long id = static_cast<long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN && m_finger < 0) m_finger = id;
            if (id != m_finger) break;  // one finger acts as the pointer
            int ww = 1, wh = 1;
            SDL_GetWindowSize(m_window, &ww, &wh);
            const Vec2 at = CanvasAtWindowPoint(e.tfinger.x * static_cast<float>(ww),
                                                e.tfinger.y * static_cast<float>(wh));
            if (e.type == SDL_FINGERDOWN) input.PointerDown(at);
            if (e.type == SDL_FINGERMOTION) input.PointerMove(at);
            if (e.type == SDL_FINGERUP) {
                input.PointerUp(at);
                m_finger = -1;
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            float dy = e.wheel.preciseY, dx = e.wheel.preciseX;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dy = -dy;
                dx = -dx;
            }
            // Wheel down shows what lies further down (or further right in a row).
            input.Wheel(CanvasAtWindowPoint(static_cast<float>(mx), static_cast<float>(my)),
                        (dx - dy) * kWheelStep);
            break;
        }
        case SDL_KEYDOWN: {
#ifndef __EMSCRIPTEN__
            // A page has the browser's own fullscreen.
            const bool altEnter = (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                                  (e.key.keysym.mod & KMOD_ALT) != 0;
            if (altEnter || e.key.keysym.sym == SDLK_F11) {
                if (!e.key.repeat) ToggleFullscreen();
                break;
            }
#endif
            // Editing keys of a text field repeat; while an input method composes, they are its own.
            if (input.textFocus() && input.textFocus()->composition.empty()) {
                if (e.key.keysym.sym == SDLK_BACKSPACE) input.TextBackspace();
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) input.TextSubmit();
            }
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                input.BackKey();
            break;
        }
        case SDL_TEXTINPUT: input.TextInput(e.text.text); break;
        case SDL_TEXTEDITING: input.TextEditing(e.edit.text); break;
        default: break;
    }
}

void Window::Run() {
    using Clock = std::chrono::steady_clock;
    const double cpuStart = CpuSeconds();
    while (m_running) {
        const auto frameStart = Clock::now();
        if (m_hidden) {
            // Nobody sees the window: sleep in the event queue, step the game slowly.
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, static_cast<int>(kHiddenStep * 1000))) Handle(e);
        }
        const double step = Step();
        // Present waits for the display when vsync works; otherwise (or when nothing was drawn)
        // sleep out the rest of the frame.
        const double spent = std::chrono::duration<double>(Clock::now() - frameStart).count();
        if (m_running && !m_hidden && spent < step - 0.001)
            SDL_Delay(static_cast<Uint32>((step - spent) * 1000));
    }
    m_stats.cpuSeconds = CpuSeconds() - cpuStart;
    // Saved with the run's last save point.
    if (m_options.remember) {
        NoteWindowed();
        KeepWindowPlace(m_rt.prefs(), place());
    }
}

double Window::Step() {
    using Clock = std::chrono::steady_clock;
    if (!m_running) return 0;
    if (m_frameClock == Clock::time_point{}) m_started = m_frameClock = Clock::now();
    // Text input (and the input method's window) only while a text field has the focus.
    const bool wantText = m_rt.engine().input().textFocus() != nullptr;
    if (wantText != (SDL_IsTextInputActive() == SDL_TRUE))
        wantText ? SDL_StartTextInput() : SDL_StopTextInput();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    if (!m_running) return 0;

    const auto now = Clock::now();
    const double dt = std::min(std::chrono::duration<double>(now - m_frameClock).count(), 0.1);
    m_frameClock = now;
    m_rt.engine().Frame(static_cast<float>(dt));
    ++m_stats.frames;

    double step = kFrameSeconds;
    if (!m_hidden) {
        const uint64_t fingerprint = m_draw->Prepare(m_rt.engine(), m_view);
        if (m_dirty || fingerprint != m_shown) {
            // Only the part that changed is drawn again; an exposed window shows the kept picture.
            if (m_dirty) m_draw->Forget();  // exposed or resized: draw it all
            m_draw->DrawDamaged();
            if (m_onSurface) {
                PresentSurfaceRects(m_window, m_draw->lastDamageRects());
            } else {
                SDL_RenderPresent(m_renderer);
            }
            m_shown = fingerprint;
            m_dirty = false;
            if (m_stats.drawn++ == 0) {
                m_stats.firstFrameMs = MsSinceProcessStart();
                Log::Info("Window::Run()[ first frame drawn ] : " + std::to_string(m_stats.firstFrameMs) +
                          " ms (" + rendererName() + ")");
            }
        }
        // After two seconds without a touch, what keeps moving on its own (a glow, a spinner)
        // moves at half the rate: the picture barely changes and the machine sleeps.
        const double idle = std::chrono::duration<double>(Clock::now() - m_lastInput).count();
        step = idle > kIdleAfter ? kIdleFrameSeconds : kFrameSeconds;
    }
    if (m_rt.engine().quitRequested()) m_running = false;
    if (m_options.quitAfter > 0 &&
        std::chrono::duration<double>(Clock::now() - m_started).count() >= m_options.quitAfter)
        m_running = false;
    return step;
}

void Window::SetHidden(bool hidden) {
    m_hidden = hidden;
    if (!hidden) m_dirty = true;
}

}  // namespace platform::sdl
