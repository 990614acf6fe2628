// The board by keys: the direction pad moves the board cursor, the action button taps the
// cursor's cell, the back key takes a showing selection away.
#pragma once

#include "device/platform.h"

// The main window's WM_KEYDOWN. Returns 0.
LRESULT HandleBoardKey(HWND window, WPARAM key, LPARAM flags);
