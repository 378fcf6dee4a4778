// Where the desktop window opens: the last run's size and place when a display still shows it,
// centred otherwise; what the preferences keep and what they refuse.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/sdl/WindowPlace.h"
#include "support/TestRun.h"

using namespace platform::sdl;

namespace {

// The result always holds a value, so the preference test can dereference it directly. Clearing
// centred is what makes the rectangle's x and y count; PlaceWindow gets std::nullopt instead for a
// first run.
std::optional<WindowPlace> Kept(WindowRect r, bool fullscreen = false) {
    WindowPlace p;
    p.rect = r;
    p.centred = false;
    p.fullscreen = fullscreen;
    return p;
}

}  // namespace

TEST(WindowPlace, RememberedWhereADisplayShowsItCentredWhereNone) {
    // A 1920 x 1040 desktop (a panel below), and a second screen to its right.
    const std::vector<WindowRect> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        std::optional<WindowPlace> kept;
        std::vector<WindowRect> displays;
        WindowRect rect;  // x and y only when not centred
        bool centred;
    };
    // On a first run the height is 9/10 of the display's: 1040 gives 936, and the 720:1280 shape
    // then gives a width of 526. On the 3800 high screen 9/10 would be 3420, so the size stops at
    // 720 x 1280. Of the two places hanging over the corner, 1800,900 leaves 120 x 140 units on
    // the display and is kept, while 1900,1020 leaves 20 x 20 and is centred. The window too tall
    // for its display is cut from 1280 to 1040, which leaves only y = 0; its x of 100 still fits.
    const std::vector<Case> cases = {
        {"a first run: an upright phone, 9/10 of the height", std::nullopt, two, {0, 0, 526, 936}, true},
        {"a first run on a tall screen: the canvas's own size",
         std::nullopt,
         {{0, 0, 2160, 3800}},
         {0, 0, 720, 1280},
         true},
        {"kept where it was", Kept({100, 50, 450, 800}), two, {100, 50, 450, 800}, false},
        {"on the second screen", Kept({2000, 100, 450, 800}), two, {2000, 100, 450, 800}, false},
        {"partly off the edge but grabbable stays put",
         Kept({1800, 900, 450, 800}),
         {{0, 0, 1920, 1040}},
         {1800, 900, 450, 800},
         false},
        {"the second screen is gone: centred, its size kept",
         Kept({2000, 100, 450, 800}),
         {{0, 0, 1920, 1040}},
         {0, 0, 450, 800},
         true},
        {"only a sliver on a display is off it",
         Kept({1900, 1020, 450, 800}),
         {{0, 0, 1920, 1040}},
         {0, 0, 450, 800},
         true},
        {"taller than its display now: shrunk and moved inside",
         Kept({100, 300, 720, 1280}),
         {{0, 0, 1920, 1040}},
         {100, 0, 720, 1040},
         false},
        {"no display known: the kept size, centred", Kept({100, 50, 450, 800}), {}, {0, 0, 450, 800}, true},
    };
    for (const Case& c : cases) {
        const WindowPlace p = PlaceWindow(c.kept, c.displays);
        EXPECT_EQ(p.centred, c.centred) << c.what;
        EXPECT_EQ(p.rect.w, c.rect.w) << c.what;
        EXPECT_EQ(p.rect.h, c.rect.h) << c.what;
        if (!c.centred) {
            EXPECT_EQ(p.rect.x, c.rect.x) << c.what;
            EXPECT_EQ(p.rect.y, c.rect.y) << c.what;
        }
    }
    EXPECT_TRUE(PlaceWindow(Kept({100, 50, 450, 800}, true), two).fullscreen);
    // The two displays end at x = 3200, so 5000 is on neither: the place is dropped but the
    // fullscreen flag must survive.
    EXPECT_TRUE(PlaceWindow(Kept({5000, 50, 450, 800}, true), two).fullscreen) << "fullscreen, centred";
}

class WindowPlacePrefs : public testing_support::PlatformTest {};

TEST_F(WindowPlacePrefs, KeptAndRefusedWhenTheyCannotBeAWindow) {
    platform::Prefs& prefs = rt->prefs();
    EXPECT_FALSE(ReadWindowPlace(prefs)) << "nothing kept yet";
    // A negative x must come back unchanged, since a display can lie left of the main one.
    KeepWindowPlace(prefs, *Kept({-300, 40, 450, 800}, true));
    const auto back = ReadWindowPlace(prefs);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rect, (WindowRect{-300, 40, 450, 800}));
    EXPECT_TRUE(back->fullscreen);
    EXPECT_FALSE(back->centred);
    struct Bad {
        const char* key;
        int value;
    };
    // One bad value is enough to refuse the whole place, whether too small, negative or far too
    // large.
    for (const Bad& bad : {Bad{"windowWidth", 0}, Bad{"windowWidth", 100}, Bad{"windowHeight", -5},
                           Bad{"windowHeight", 1 << 20}, Bad{"windowX", 1 << 30}}) {
        // A good place is written again each round, so a value spoiled in an earlier round cannot
        // cause this round's refusal.
        KeepWindowPlace(prefs, *Kept({10, 10, 450, 800}));
        prefs.SetInt(bad.key, bad.value);
        EXPECT_FALSE(ReadWindowPlace(prefs)) << bad.key << " = " << bad.value;
    }
    prefs.SetString("windowWidth", "wide");
    EXPECT_FALSE(ReadWindowPlace(prefs)) << "a text where a number goes";
}
