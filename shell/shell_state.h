// The shell's handles, one of each for the whole run.
#pragma once

#include "shell/platform.h"

// The program's module, for every resource it loads.
extern HINSTANCE hInstance;
// The main window; null until it has been made.
extern HWND mainWnd;
