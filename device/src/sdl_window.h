// The desktop window around the emulated screen (sdl_backend.cpp).
#pragma once

#include <optional>
#include <string>

namespace device {

// Why the desktop window could not be opened or shown, once the backend tried; nothing while
// it could be, or was never tried. A desktop that opens a window but gives it no picture (a
// compositor without what SDL needs to draw on it) is a failure too: the program says so and
// ends rather than showing an empty window.
std::optional<std::string> WindowFailure();

}  // namespace device
