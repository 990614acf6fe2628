// The bubble set: the picture every cell, pop frame and feed mini is copied from.
#pragma once

#include "shell/platform.h"

// An off-screen surface for copying from the set; null until made.
extern HDC bubbleSurface;
// The loaded set; null when none is loaded, so the next drawing loads it.
extern HBITMAP bubbleBitmap;
