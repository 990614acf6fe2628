// The state file "\Windows\Globbolino.dat": the board, the game, its status, the options and
// the statistics, written back to back after every change and read once at start-up.
#pragma once

#include <cstdint>

constexpr int32_t kDataVersion = 120;
constexpr uint32_t kStateFileSize = 13312;

// Reads the file into the records, or sets the defaults when there is none.
void LoadState();
// Writes all the records. A failed save is silent and leaves the previous file as it was.
void SaveState();
// A day count of the fixed 365-day calendar the file uses: 1 January 1900 is day 1.
int32_t DayNumber(int year, int month, int day);
