// The shell's handles, one of each for the whole run.
#pragma once

#include <cstdint>

#include "device/platform.h"

// The program's module, for every resource it loads.
extern HINSTANCE hInstance;
// The main window; null until it has been made.
extern HWND mainWnd;
// 1 from program start until the first game or layout is prepared; the first paint then
// only samples the display.
extern int32_t firstStart;
