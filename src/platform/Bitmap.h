// Bitmap: a picture made in code (RGBA, 8 bits a channel, straight alpha) that the renderer
// uploads once and draws like any other picture: die faces, cloth, wood, soft shadows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace platform {

class Bitmap {
public:
    // A width or height below 1 is taken as 1, so a bitmap always has a pixel to draw.
    Bitmap(int width, int height, Color fill = {0, 0, 0, 0});

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels row by row from the top left, each packed as 0xAABBGGRR.
    const std::vector<uint32_t>& pixels() const { return m_pixels; }

    // Out-of-range coordinates read transparent black and write nothing.
    Color At(int x, int y) const;
    void Set(int x, int y, Color c);
    // Paints `c` over the pixel with `coverage` (0..1) of it covered: anti-aliased shapes.
    void Blend(int x, int y, Color c, float coverage = 1);

    // Shapes in pixel units (x right, y down, pixel centres at +0.5), edges anti-aliased.
    void FillRect(float x0, float y0, float x1, float y1, Color c);
    void FillCircle(float cx, float cy, float radius, Color c);
    // A rectangle whose corners are rounded with `radius`.
    void FillRoundedRect(float x0, float y0, float x1, float y1, float radius, Color c);

private:
    int m_width, m_height;
    std::vector<uint32_t> m_pixels;
};

}  // namespace platform
