// Fitting the 720 x 1280 canvas into windows of any shape.
#include <gtest/gtest.h>

#include "platform/sdl/CanvasView.h"

using platform::Vec2;
using platform::sdl::CanvasView;

TEST(CanvasView, FitsScalesAndLetterboxes) {
    struct Case {
        int w, h;
        float scale, offsetX, offsetY;
    };
    const Case cases[] = {
        {720, 1280, 1.0f, 0, 0},     // the logical size
        {360, 640, 0.5f, 0, 0},      // a smaller window of the same shape
        {1440, 2560, 2.0f, 0, 0},    // a high-density screen
        {1000, 1280, 1.0f, 140, 0},  // wider: bars left and right
        {720, 1600, 1.0f, 0, 160},   // taller: bars above and below
    };
    for (const Case& c : cases) {
        const CanvasView v = CanvasView::Fit(c.w, c.h);
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.offsetX, c.offsetX) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.offsetY, c.offsetY) << c.w << "x" << c.h;
        // The canvas's corners land on the canvas area's corners, and come back.
        const Vec2 tl = v.ToPixel({-360, 640});
        EXPECT_FLOAT_EQ(tl.x, c.offsetX);
        EXPECT_FLOAT_EQ(tl.y, c.offsetY);
        const Vec2 back = v.ToCanvas(v.ToPixel({123, -456}));
        EXPECT_NEAR(back.x, 123, 1e-3);
        EXPECT_NEAR(back.y, -456, 1e-3);
    }
}
