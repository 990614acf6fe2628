// The end of a game: the clearing bonus, the statistics, the end sound, and the result dialog
// that offers the next game.
#pragma once

#include "device/platform.h"

// The New game command: ends the game in progress (asking first, if the player wants that)
// and deals the next. Returns 0.
LRESULT NewGameCommand(HWND window);
// Ends the game in progress, if any. Returns 0.
LRESULT FinishGame(HWND window);
// The scoring of the end; `abandoned` when a move was still possible.
void ScoreGameEnd(int abandoned);
