// The board cursor: the cell the direction keys point at and the action button taps, for a
// player without a stylus. It shows from the first direction key until a stylus tap, and is
// never saved. It moves cell by cell over the whole grid and may rest on an empty cell; when
// the bubble under it goes (a pop, a collapse, an undo), it goes to the nearest bubble.
#pragma once

#include <cstdint>

#include "device/platform.h"

struct BoardCursor {
    int32_t shown;
    int32_t column;
    int32_t row;
    int32_t onBubble;  // its cell held a bubble when it was last drawn
};

// Not saved; all 0 at program start (ResetPresentationState).
extern BoardCursor boardCursor;

// Shows a hidden cursor on the first selected cell, or without a selection on the bubble
// nearest the centre of the grid.
void ShowBoardCursor(HDC surface);
// Moves a shown cursor by a cell; it stops at the edges of the grid.
void MoveBoardCursor(HDC surface, int columnStep, int rowStep);
// Takes the cursor away: its cell as the board draws it.
void HideBoardCursor(HDC surface);
// After the board changed under a shown cursor: its cell drawn again without it, the cursor
// onto the nearest bubble if its own is gone, and drawn there.
void SettleBoardCursor(HDC surface);
// Puts a shown cursor on the nearest bubble if its own is gone, and draws its marks, for a
// drawing of the board that has just covered it (a repaint, a pop's frames). The score
// bubble is drawn after it.
void DrawBoardCursor(HDC surface);
