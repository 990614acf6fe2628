// The selection outline, and the score bubble that shows what popping the selection is worth.
#pragma once

#include <cstdint>

#include "device/platform.h"

// What lay under the score bubble when it was last shown with saving, in its top-left corner;
// made with the main window (320 x 320) and kept for the whole run.
extern HDC backSurface;
// Where the score bubble was last drawn.
extern RECT scoreBubbleRect;
// The score bubble is on the screen (a repaint draws it again).
extern int32_t scoreBubbleShown;

// One selected cell's share of the outline, against the neighbours of its colour.
void DrawCellOutline(HDC surface, int column, int row);
// The outline of the whole selection, against the selected neighbours.
void DrawSelectionOutline(HDC surface);
// The score bubble above and left of the selection; with `save`, what it covers is kept first.
void ShowScoreBubble(HDC surface, int save);
// Puts back what the score bubble covers, if it is showing.
void HideScoreBubble(HDC surface);
// The selection timer: shows the score bubble once, if the selection is still there.
void CALLBACK ScoreBubbleTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
