// What the board screen and the score bubble both draw with: the display's colour resolution,
// one-pixel lines and fonts in points.
#pragma once

#include <cstdint>

#include "device/platform.h"

// The display's colour resolution in bits, sampled by the first paint of a run; 0 before.
extern int32_t displayBpp;
// Below this many bits the display shows the grey set and a white score bubble.
constexpr int kLowColorBits = 8;

// A one-pixel line in the surface's pen, from (x0, y0) up to, not including, (x1, y1).
void DrawLine(HDC surface, int x0, int y0, int x1, int y1);
// A "Tahoma" font of that many points on the surface's display; the caller deletes it.
HFONT CreatePointFont(HDC surface, int points, LONG weight);
