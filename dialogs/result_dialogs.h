// The dialogs at the end of a game: its score, bonus and total, the style's average and games,
// and a button for the next game. Each ends with 0 for its OK and 1 for New game.
#pragma once

#include "device/platform.h"

// Templates IDD_SCORE and IDD_SCORE_CONTINUOUS: a counted game without a new high score.
INT_PTR CALLBACK ScoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Templates IDD_HIGH_SCORE and IDD_HIGH_SCORE_CONTINUOUS: a counted game with a new high score,
// which the dialog stores.
INT_PTR CALLBACK HighScoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Template IDD_GUEST: a guest game, whatever its style.
INT_PTR CALLBACK GuestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
