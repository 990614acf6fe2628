// Taps on the board: the first selects a group of one colour, a second on it pops it.
#pragma once

#include "device/platform.h"

// The id and delay of the one-shot timer that shows the score bubble after a selection.
constexpr UINT_PTR kSelectionTimer = 1;
constexpr UINT kSelectionTimerDelay = 100;

// The main window's stylus-down, at client pixel (x, y). Returns 0.
LRESULT HandleBoardTap(HWND window, int x, int y);
// A showing selection goes, as a tap beside it takes it away.
void ClearShownSelection(HWND window);
// A tap on a cell of the grid.
void TapCell(int column, int row);
// Joins the cell and its same-coloured neighbours to the selection, outlining each as it
// joins; a lone cell is not selected.
void SelectGroup(HDC surface, int column, int row);
// Empties and blanks every selected cell.
void RemoveSelected(HDC surface);
// Adds n x (n - 1) for the n selected cells to the score, and raises the style's best move.
void AddPopScore();
