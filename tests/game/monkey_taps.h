// The monkey's taps: random, but mostly where something happens — on bubbles, often those of
// the selection, on the menu bar and its pop-ups, and on the controls of the dialog on top.
#pragma once

#include <cstdint>
#include <random>

#include "tests/game/monkey.h"

namespace monkey {

class TapMaker {
public:
    TapMaker(const MonkeyRun& run, uint64_t seed, Coverage& coverage);

    int Roll(int sides);
    bool Chance(int percent);

    // The next tap, on the window on top.
    Tap Next();

private:
    void MainWindowTap(Tap& next);
    void MenuButtonTap(int command, Tap& next);
    void CellTap(Tap& next);
    void PointTap(Tap& next);
    void OkTap(Tap& next);
    void ControlTap(HWND dialog, int id, Tap& next);
    void MessageBoxTap(HWND box, Tap& next);
    void OptionsTap(HWND dialog, Tap& next);

    const MonkeyRun& run;
    std::mt19937 random;
    Coverage& coverage;
    int listOpened = 0;  // the list of the options the last tap dropped down
    int lastColumn = -1, lastRow = -1;
};

}  // namespace monkey
