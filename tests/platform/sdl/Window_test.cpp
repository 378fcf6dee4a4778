// The window on SDL's dummy video driver: it opens without a display when that driver is asked
// for, draws the intro, and turns mouse events into touches on the canvas.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "game/GameBaseMgr.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Window.h"
#include "support/TestRun.h"

using namespace platform;

namespace {

void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(Window, AClickOnTheStartButtonLeavesTheIntro) {
    testing_support::TestRun run;
    std::string error;
    sdl::WindowOptions wo;
    auto font = sdl::FindFont({}, run.rt().resources().root(), &error);
    ASSERT_TRUE(font) << error;
    wo.font = *font;
    wo.quitAfter = 0.6;
    auto window = sdl::Window::Open(run.rt(), wo, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->rendererName(), "software");  // the dummy driver has no other

    // The start button sits at canvas (0, -330); find it in window points.
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(1), &w, &h);
    const float scale = std::min(static_cast<float>(w) / 720, static_cast<float>(h) / 1280);
    const float x = static_cast<float>(w) / 2, y = static_cast<float>(h) / 2 + 330 * scale;
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        SDL_PushEvent(&e);
    }
    window->Run();
    EXPECT_EQ(run.engine().activeSceneName(), "MainScene");
    EXPECT_GE(window->stats().drawn, 1);
    // Drags are measured in the window's pixels, and the main scene's lists scale their
    // threshold to its width.
    const Input& input = run.engine().input();
    EXPECT_FLOAT_EQ(input.screenWidthPixels, static_cast<float>(w));
    EXPECT_FLOAT_EQ(input.pixelsPerUnit, scale);
    EXPECT_FLOAT_EQ(input.dragThreshold, std::floor(4 * std::max(1.0f, static_cast<float>(w) / 640)));
}

TEST(Window, WithoutADisplayTheReasonIsOneLine) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    const std::string saved = driver ? driver : "";
    unsetenv("SDL_VIDEODRIVER");
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    std::string why;
    if (!(display && *display) && !(wayland && *wayland)) {
        EXPECT_FALSE(sdl::Window::DisplayAvailable(&why));
        EXPECT_EQ(why.find('\n'), std::string::npos);
        EXPECT_NE(why.find("DISPLAY"), std::string::npos);
    }
    setenv("SDL_VIDEODRIVER", saved.empty() ? "dummy" : saved.c_str(), 1);
    EXPECT_TRUE(sdl::Window::DisplayAvailable(&why));
}

TEST(Window, AQuitAskedForByTheGameClosesTheWindowAfterThatFrame) {
    testing_support::TestRun run;
    std::string error;
    sdl::WindowOptions wo;
    auto font = sdl::FindFont({}, run.rt().resources().root(), &error);
    ASSERT_TRUE(font) << error;
    wo.font = *font;
    wo.quitAfter = 30;  // only a safety net: the quit below ends the loop
    auto window = sdl::Window::Open(run.rt(), wo, &error);
    ASSERT_TRUE(window) << error;
    run.engine().RequestQuit();
    window->Run();
    EXPECT_EQ(window->stats().frames, 1);
}

// F11 goes fullscreen on the desktop's display, the canvas upright and letterboxed in it; the
// window's windowed size and place and its fullscreen go to the preferences when it closes, and
// the next run opens the same way; Alt+Enter comes back to the window where it was.
TEST(Window, FullscreenAndTheRememberedPlaceLastToTheNextRun) {
    testing_support::TempFolder folder("window-place");
    anvil::AppOptions options = testing_support::MainOptions();
    options.dataDir = folder.dir.string();
    sdl::WindowOptions wo;
    wo.remember = true;
    wo.icon = "Icon/Logo/anvil";
    wo.quitAfter = 0.3;
    std::string error;
    {
        testing_support::TestRun run(options);
        auto font = sdl::FindFont({}, run.rt().resources().root(), &error);
        ASSERT_TRUE(font) << error;
        wo.font = *font;
        LogCapture logs;
        auto window = sdl::Window::Open(run.rt(), wo, &error);
        ASSERT_TRUE(window) << error;
        EXPECT_FALSE(window->fullscreen());
        for (LogLevel level : {LogLevel::Warning, LogLevel::Error})
            EXPECT_EQ(logs.Count(level, "Icon"), 0u) << "the icon was found and read";
        SDL_SetWindowPosition(window->handle(), 40, 30);
        SDL_SetWindowSize(window->handle(), 400, 700);
        PushKey(SDLK_F11);
        window->Run();
        EXPECT_TRUE(window->fullscreen());
        SDL_Rect display{};
        SDL_GetDisplayBounds(0, &display);
        int w = 0, h = 0;
        SDL_GetWindowSize(window->handle(), &w, &h);
        EXPECT_EQ(w, display.w);
        EXPECT_EQ(h, display.h);
        const Input& input = run.engine().input();
        EXPECT_FLOAT_EQ(input.pixelsPerUnit,
                        std::min(static_cast<float>(w) / 720, static_cast<float>(h) / 1280))
            << "the whole canvas, upright, in a landscape screen";
        EXPECT_EQ(window->place().rect, (sdl::WindowRect{40, 30, 400, 700}));
        Prefs& prefs = run.rt().prefs();
        EXPECT_EQ(prefs.GetInt("windowX"), 40);
        EXPECT_EQ(prefs.GetInt("windowY"), 30);
        EXPECT_EQ(prefs.GetInt("windowWidth"), 400);
        EXPECT_EQ(prefs.GetInt("windowHeight"), 700);
        EXPECT_EQ(prefs.GetInt("windowFullscreen"), 1);
    }
    testing_support::TestRun run(options);
    auto window = sdl::Window::Open(run.rt(), wo, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_TRUE(window->fullscreen()) << "the file of the run before was read";
    PushKey(SDLK_RETURN, KMOD_LALT);
    window->Run();
    EXPECT_FALSE(window->fullscreen());
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->handle(), &x, &y);
    SDL_GetWindowSize(window->handle(), &w, &h);
    EXPECT_EQ((sdl::WindowRect{x, y, w, h}), (sdl::WindowRect{40, 30, 400, 700}));
    EXPECT_EQ(run.rt().prefs().GetInt("windowFullscreen"), 0);
}
