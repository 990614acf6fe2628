// Starting a game: the seed, the grid sized to the window, a board with a move, the feed.
#pragma once

#include "engine/game_state.h"

// Deals a new game in the window. Neither repaints nor updates the Undo command.
void NewGame(HWND window);
// Fills the active grid with random colours and lays it out in the window.
void FillBoardRandom(HWND window);
// 1 when two side-by-side or stacked cells of the active grid share a colour.
int HasMove();
// Fills all 25 feed columns and starts the queue from its first column.
void GenerateFeed();
