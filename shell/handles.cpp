// The shell's handles, one of each for the whole run.
#include "shell/handles.h"

HINSTANCE hInstance;
HWND mainWnd;
int32_t firstStart = 1;
