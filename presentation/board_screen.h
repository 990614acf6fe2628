// The board screen: the header with the score and the style's name, the separator line, the
// board, and in the continuous styles the preview of the next feed column at the bottom.
#pragma once

#include "device/platform.h"

// The presentation's unsaved state as at program start: the board cursor, the score bubble, the
// display's colour depth, the bubble set and the drawing surfaces (forgotten, not released).
void ResetPresentationState();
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
