// CanvasView: where the 720 x 1280 logical canvas sits in a window's pixels (scaled to fit,
// centred, letterboxed), and the mapping between canvas units and pixels both ways.
#pragma once

#include "platform/Math.h"

namespace platform::sdl {

struct CanvasView {
    static constexpr float kWidth = 720;
    static constexpr float kHeight = 1280;

    float scale = 1;    // pixels per canvas unit
    float offsetX = 0;  // left edge of the canvas in pixels
    float offsetY = 0;  // top edge of the canvas in pixels
    int pixelWidth = 720;
    int pixelHeight = 1280;

    // The largest canvas that fits the output, centred; bars fill the rest.
    static CanvasView Fit(int pixelWidth, int pixelHeight);

    // Canvas (origin at the centre, y up) to output pixels (origin top left, y down), and back.
    Vec2 ToPixel(Vec2 canvas) const {
        return {offsetX + (canvas.x + kWidth / 2) * scale, offsetY + (kHeight / 2 - canvas.y) * scale};
    }
    Vec2 ToCanvas(Vec2 pixel) const {
        return {(pixel.x - offsetX) / scale - kWidth / 2, kHeight / 2 - (pixel.y - offsetY) / scale};
    }
};

}  // namespace platform::sdl
