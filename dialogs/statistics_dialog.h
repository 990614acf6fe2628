// The statistics of the four styles, which the player may reset, and the About dialog.
#pragma once

#include "device/platform.h"

// Command IDM_STATISTICS. Returns 0.
LRESULT ShowStatisticsDialog(HWND window, int command, HWND control, int notification);
INT_PTR CALLBACK StatisticsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Each style's games, average score and high score, a row per style.
void FillStatistics(HWND dialog);

// Command IDM_ABOUT. Returns 0.
LRESULT ShowAboutDialog(HWND window, int command, HWND control, int notification);
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
