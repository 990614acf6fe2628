// The dialogs at the end of a game: its score, bonus and total, the style's average and games,
// and a button for the next game. Each ends with 0 for its OK and 1 for New game.
#pragma once

#include "device/platform.h"

// Templates 1000 and 1007 (the continuous styles): a counted game without a new high score.
INT_PTR CALLBACK ScoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Templates 1010 and 1017: a counted game with a new high score, which the dialog stores.
INT_PTR CALLBACK HighScoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Template 1080: a guest game, whatever its style.
INT_PTR CALLBACK GuestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
