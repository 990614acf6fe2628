// The state file "\Windows\Globbolino.dat": the board, the game, its status, the options and
// the statistics, written back to back after every change and read once at start-up.
#pragma once

#include <cstdint>

#include "device/platform.h"

constexpr int32_t kDataVersion = 120;
constexpr uint32_t kStateFileSize = 13312;

// Reads the file into the records, or sets the defaults when there is none.
void LoadState();
// Writes all the records. A failed save leaves the previous file as it was and the game plays
// on; the first failure of a run is written to the device's log at once, and its message waits
// for ShowSaveFailure. A file that was there but could not be read is never replaced.
void SaveState();
// Shows the message of the run's first failed save, owned by the window, if it has not been
// shown yet. The program's own loop calls it, so that no tap or dialog is cut into.
void ShowSaveFailure(HWND window);
// A day count of the fixed 365-day calendar the file uses: 1 January 1900 is day 1.
int32_t DayNumber(int year, int month, int day);
