// The main window: its menu bar with the Undo button, and the state of the Undo command.
#pragma once

#include "device/platform.h"

// Undo is on exactly while a game is in progress with a pop to take back.
void UpdateUndoCommand();
void EnableUndoCommand(int enabled);
