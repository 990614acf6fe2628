// The shell's handles, one of each for the whole run.
#include "shell/handles.h"

HINSTANCE hInstance;
HWND mainWnd;
HWND menuBar;
int32_t firstStart = 1;

void ResetShellState() {
    mainWnd = nullptr;
    menuBar = nullptr;
    firstStart = 1;
}
