// The shell's handles, one of each for the whole run.
#include "shell/shell_state.h"

HINSTANCE hInstance;
HWND mainWnd;
int32_t firstStart = 1;
