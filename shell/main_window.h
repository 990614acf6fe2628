// The main window: its menu bar with the Undo button, and the state of the Undo command.
#pragma once

#include "device/platform.h"

// The menu bar's window; null when making it failed.
extern HWND menuBar;

// The shell's handles as at program start, except hInstance, which WinMain sets first: no
// main window and no menu bar yet, and the first start still ahead.
void ResetShellState();

// Undo is on exactly while a game is in progress with a pop to take back.
void UpdateUndoCommand();
void EnableUndoCommand(int enabled);
