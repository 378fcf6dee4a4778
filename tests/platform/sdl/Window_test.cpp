// The window on SDL's dummy video driver: it opens without a display when that driver is asked
// for, draws the intro, and turns mouse events into touches on the canvas.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "game/GameBaseMgr.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Window.h"
#include "support/TestRun.h"

using namespace platform;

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
