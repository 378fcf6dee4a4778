// Bitmap pixels and its few anti-aliased shapes.
#include "platform/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Stores colours as packed 8-bit channels and paints shapes by blending each touched pixel
// according to how much of it is covered. Rectangles and circles are both passed to
// FillRoundedRect, which works out a coverage per pixel and hands it to Blend. Blend reads the old
// pixel through At, mixes in floats and writes through Set, so each layer of paint is rounded to 8
// bits again.
uint32_t Pack(Color c) {
    auto ch = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return ch(c.r) | ch(c.g) << 8 | ch(c.b) << 16 | ch(c.a) << 24;
}

Color Unpack(uint32_t p) {
    auto ch = [p](int shift) { return static_cast<float>((p >> shift) & 0xFF) / 255.0f; };
    return {ch(0), ch(8), ch(16), ch(24)};
}

}  // namespace

// The pixel count uses the limited sizes, so m_width and m_height must stay declared before
// m_pixels. The factors are widened before multiplying to keep a large product out of int range
// trouble.
Bitmap::Bitmap(int width, int height, Color fill)
    : m_width(std::max(1, width)),
      m_height(std::max(1, height)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), Pack(fill)) {}

Color Bitmap::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    return Unpack(m_pixels[static_cast<size_t>(y) * m_width + x]);
}

void Bitmap::Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<size_t>(y) * m_width + x] = Pack(c);
}

void Bitmap::Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    const Color d = At(x, y);
    // The colours are weighted by alpha and divided by the resulting alpha, as they are stored
    // unmultiplied. Half-covered opaque red over opaque white gives alpha 1 and green (0 * 0.5 + 1
    // * 0.5) / 1 = 0.5. Over a fully transparent pixel the paint keeps its own colour and is not
    // darkened by the black beneath.
    const float outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    auto mix = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
    Set(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA});
}

void Bitmap::FillRect(float x0, float y0, float x1, float y1, Color c) {
    FillRoundedRect(x0, y0, x1, y1, 0, c);
}

// A square rounded by half its side: the straight parts shrink to nothing and the distance is
// measured from the centre.
void Bitmap::FillCircle(float cx, float cy, float radius, Color c) {
    FillRoundedRect(cx - radius, cy - radius, cx + radius, cy + radius, radius, c);
}

void Bitmap::FillRoundedRect(float x0, float y0, float x1, float y1, float radius, Color c) {
    if (x1 <= x0 || y1 <= y0) return;
    // A larger radius would make the straight parts negative. A 10 by 4 box asked for radius 5
    // gets 2 and becomes a pill.
    radius = std::clamp(radius, 0.0f, std::min(x1 - x0, y1 - y0) / 2);
    const int px0 = std::max(0, static_cast<int>(std::floor(x0))),
              px1 = std::min(m_width, static_cast<int>(std::ceil(x1)));
    const int py0 = std::max(0, static_cast<int>(std::floor(y0))),
              py1 = std::min(m_height, static_cast<int>(std::ceil(y1)));
    for (int y = py0; y < py1; ++y)
        for (int x = px0; x < px1; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // Signed distance to the rounded rectangle; half a pixel either side of the edge blends.
            const float qx = std::max(std::abs(fx - (x0 + x1) / 2) - ((x1 - x0) / 2 - radius), 0.0f);
            const float qy = std::max(std::abs(fy - (y0 + y1) / 2) - ((y1 - y0) / 2 - radius), 0.0f);
            float dist = std::sqrt(qx * qx + qy * qy) - radius;
            if (radius <= 0) {
                // Sharp rectangle: cover by the overlap of the pixel with it.
                const float ox = std::min(fx + 0.5f, x1) - std::max(fx - 0.5f, x0);
                // For x0 = 1.2 and x1 = 3.5, pixels 1, 2 and 3 are visited with horizontal covers
                // 0.8, 1 and 0.5; the vertical cover multiplies in.
                const float oy = std::min(fy + 0.5f, y1) - std::max(fy - 0.5f, y0);
                Blend(x, y, c, std::clamp(ox, 0.0f, 1.0f) * std::clamp(oy, 0.0f, 1.0f));
                continue;
            }
            Blend(x, y, c, std::clamp(0.5f - dist, 0.0f, 1.0f));
        }
}

}  // namespace platform
