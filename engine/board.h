// The board's geometry on the main window and the basic board operations.
#pragma once

#include "engine/game_state.h"

// The header across the top of the client area, and in the continuous styles the strip at its
// bottom that previews the feed; the grid lies between them.
constexpr int kHeaderHeight = 20;
inline int FeedStripHeight() { return continuousLayout ? 20 : 0; }

// Sets the pixel position of every cell of the active grid from the window's client area.
void ComputeLayout(HWND window);
// The cell under a client point of the window; 0 when the point is off the grid.
int CellAtPoint(HWND window, int x, int y, int* column, int* row);
// Empties all 22 x 22 cells (positions stay) and the undo board.
void ClearBoard();
// Empties one cell; its `selected` flag stays. Draws nothing.
void EmptyCell(int column, int row);
// No cell is selected any more. Draws nothing: callers take the outline and score bubble away first.
void ClearSelection();
// The engine's transient variables back to 0, as at program start.
void ResetEngineState();
// Puts back as at program start everything the game does not save: each folder's own state
// (ResetEngineState, ResetPresentationState, ResetShellState). Called at program start,
// before the state file is read; the tests and tools call it to start afresh.
void ResetRuntimeState();
// Every saved record emptied, and everything else as at program start (ResetRuntimeState):
// for tests, benchmarks and tools that start afresh.
void ClearAllRecords();
// At program start, after the state file was read, when a game is in progress.
void ResumeGame();
