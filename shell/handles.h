// The shell's handles, one of each for the whole run.
#pragma once

#include <cstdint>

#include "device/platform.h"

// The program's module, for every resource it loads.
extern HINSTANCE hInstance;
// The main window; null until it has been made.
extern HWND mainWnd;
// The menu bar's window; null when making it failed.
extern HWND menuBar;
// 1 from program start until the first game or layout is prepared; the first paint then
// only samples the display.
extern int32_t firstStart;

// The shell's handles as at program start, except hInstance, which WinMain sets first: no
// main window and no menu bar yet, and the first start still ahead.
void ResetShellState();
