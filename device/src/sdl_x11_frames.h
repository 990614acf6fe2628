// How the desktop window changes its size on X11 (sdl_x11_frames.cpp).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace device {

// Where SDL's driver is x11, asks the X server to fill what a larger window uncovers with the
// border grey `grey` and to keep the picture it shows until the program draws it at its new
// size: at the top left while the window has its own size, centred (where the server keeps a
// backing store) while it fills the display, as SDL reports each new size. Does nothing on any
// other driver.
void PrepareWindowFrames(SDL_Window* window, uint8_t grey);

}  // namespace device
