// Every record of the game back to its state at program start, for tests and benchmarks.
#pragma once

#include <cstring>

#include "engine/game_state.h"

inline void ClearAllRecords() {
    std::memset(&board, 0, sizeof board);
    std::memset(&undoBoard, 0, sizeof undoBoard);
    std::memset(&gameState, 0, sizeof gameState);
    std::memset(&gameStatus, 0, sizeof gameStatus);
    std::memset(&options, 0, sizeof options);
    std::memset(&styleStats, 0, sizeof styleStats);
    runtime = {};
}
