// Fitting the canvas into an output of any size.
#include "platform/sdl/CanvasView.h"

#include <algorithm>

namespace platform::sdl {

CanvasView CanvasView::Fit(int w, int h) {
    CanvasView v;
    v.pixelWidth = std::max(w, 1);
    v.pixelHeight = std::max(h, 1);
    v.scale =
        std::min(static_cast<float>(v.pixelWidth) / kWidth, static_cast<float>(v.pixelHeight) / kHeight);
    v.offsetX = (static_cast<float>(v.pixelWidth) - kWidth * v.scale) / 2;
    v.offsetY = (static_cast<float>(v.pixelHeight) - kHeight * v.scale) / 2;
    return v;
}

}  // namespace platform::sdl
