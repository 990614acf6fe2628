// How the desktop window changes its size on X11 (sdl_x11_frames.cpp).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace device {

// Where SDL's driver is x11, asks the X server to fill what a larger window uncovers with the
// border grey `grey` and to keep the picture it shows where it is, at the top left, until the
// program draws it at its new size; does nothing on any other driver.
void PrepareWindowFrames(SDL_Window* window, uint8_t grey);

}  // namespace device
