// The font service's start (fonts.cpp).
#pragma once

#include "device/platform.h"

namespace device {

// Starts fontconfig and FreeType on a thread of their own, to be waited for before anything
// else changes the environment; the first text call waits for them too.
void StartTextService();
void WaitForTextService();

}  // namespace device
