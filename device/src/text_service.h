// The font service's start (fonts.cpp).
#pragma once

#include "device/platform.h"

namespace device {

// Starts fontconfig and FreeType on a thread of their own, to be waited for before anything
// else changes the environment; the first text call waits for them too. The thread renders
// ahead the glyphs a first screen is likely to draw, at 1 and then at `density` (the drawing
// density the program is about to draw at) while it has time.
void StartTextService(int density = 1);
void WaitForTextService();

}  // namespace device
