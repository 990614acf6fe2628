// The saved records emptied and everything else the game keeps back to its value at program
// start, for tests, benchmarks and tools.
#pragma once

#include <cstring>

#include "engine/board.h"
#include "engine/game_state.h"

inline void ClearAllRecords() {
    std::memset(&board, 0, sizeof board);
    std::memset(&undoBoard, 0, sizeof undoBoard);
    std::memset(&gameState, 0, sizeof gameState);
    std::memset(&gameStatus, 0, sizeof gameStatus);
    std::memset(&options, 0, sizeof options);
    std::memset(&styleStats, 0, sizeof styleStats);
    ResetRuntimeState();
}
