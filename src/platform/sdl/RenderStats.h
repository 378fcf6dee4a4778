// Counters of a renderer, for tests and for measuring.
#pragma once

#include <cstddef>

namespace platform::sdl {

struct RenderStats {
    size_t items = 0;        // widgets drawn in the last frame
    size_t textRenders = 0;  // labels rendered into textures so far
    size_t spriteLoads = 0;  // pictures decoded so far
    size_t exactCopies = 0;  // pictures kept made at the size they are drawn (software renderer)
};

}  // namespace platform::sdl
