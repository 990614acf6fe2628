// Taking back the last pop, once.
#pragma once

#include "device/platform.h"

// The Undo command: the board, score, move count and feed position go back to before the last
// pop. Does nothing without a pop to take back. Returns 0.
LRESULT UndoMove(HWND window);
