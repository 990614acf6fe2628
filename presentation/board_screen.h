// The board screen: the header with the score and the style's name, the separator line, the
// board, and in the continuous styles the preview of the next feed column at the bottom.
#pragma once

#include <cstdint>

#include "device/platform.h"

// The display's colour resolution in bits, sampled by the first paint of a run; 0 before.
extern int32_t displayBpp;

// The main window's WM_PAINT.
LRESULT PaintMainWindow(HWND window);
// The header, the separator, every cell and the selection outline.
void DrawBoardScreen(HWND window, HDC surface);
void DrawSeparator(HWND window, HDC surface);
void DrawScoreHeader(HWND window, HDC surface);
// The style of the game in progress, or without one the style the next game will have.
void DrawStyleName(HWND window, HDC surface);
// The next feed column on its side, its bottom bubble at the left (continuous styles only).
void DrawFeedPreview(HDC surface);

// A one-pixel line in the surface's pen, from (x0, y0) up to, not including, (x1, y1).
void DrawLine(HDC surface, int x0, int y0, int x1, int y1);
// A "Tahoma" font of that many points on the surface's display; the caller deletes it.
HFONT CreatePointFont(HDC surface, int points, LONG weight);
