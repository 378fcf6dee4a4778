// Sending the changed rectangles of a software-drawn window surface to the display.
#pragma once

#include <SDL.h>

#include <vector>

namespace platform::sdl {

// Shows `rects` of the window's surface. On the desktop this is SDL's own update; in a page, SDL
// would convert and put the whole surface on the canvas every frame, so only the rectangles are
// copied into the canvas's picture and put there.
void PresentSurfaceRects(SDL_Window* window, const std::vector<SDL_Rect>& rects);

}  // namespace platform::sdl
