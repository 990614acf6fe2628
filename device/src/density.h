// The drawing density (density.cpp): how many pixels, across and down, the device draws each
// pixel of the handheld's screen with. The game's coordinates, sizes and records never change
// with it; only the detail of what it draws does. At 1 every picture is the handheld's own.
#pragma once

#include "device/inspect.h"

namespace device {

constexpr int kMaxDrawingDensity = 8;
// No bitmap holds more of its own pixels than this (256 MB of them): a picture that would be
// larger at the drawing density is held at the largest density within it, and drawn from there.
constexpr long long kMaxBitmapPixels = 1LL << 26;

// The largest density up to `density` at which a picture of `width` x `height` handheld pixels
// stays within kMaxBitmapPixels; 1 when none does.
int DensityWithin(long long width, long long height, int density);

int DrawingDensity();
// Draws at `density` (1 to kMaxDrawingDensity) from here on: every bitmap and window surface
// is brought to it and every window is painted anew. A fresh device draws at 1.
void SetDrawingDensity(int density);
// Back to 1 without converting anything (a fresh device has nothing to convert).
void ResetDrawingDensity();

// Brings a bitmap to another density in place, keeping its size in handheld pixels: made
// afresh when it knows how (Bitmap::remake), else each new pixel is the mean of the old pixels
// it covers (a whole factor up copies blocks, a whole factor down takes the mean of each block).
void Redensify(Bitmap& bitmap, int density);

// (windows.cpp) Every window surface at the density, and every window invalid.
void BringWindowsToDensity(int density);
// (gdi.cpp) Every bitmap object at the density.
void BringBitmapsToDensity(int density);

}  // namespace device
