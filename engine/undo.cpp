// Taking back the last pop, once. The snapshot is taken by the pop itself, just before the
// popped cells go; the best-move record and the feed columns themselves are not taken back.
#include "engine/undo.h"

#include "engine/board.h"
#include "persistence/state_file.h"
#include "presentation/score_bubble.h"
#include "shell/main_window.h"
#include "shell/sounds_and_help.h"

LRESULT UndoMove(HWND window) {
    if (!gameStatus.gameInProgress || !undoAvailable) return 0;
    if (selectionActive) {
        ClearSelection();
        HDC surface = GetDC(window);
        HideScoreBubble(surface);
        ReleaseDC(window, surface);
    }
    gameState.moveCount = WrappingAdd(gameState.moveCount, -1);
    selectionValue = 0;
    CurrentScore() = scoreBeforeMove;
    for (int c = 0; c < gameState.columns; ++c) {
        for (int r = 0; r < gameState.rows; ++r) {
            CellAt(c, r).present = undoBoard.cells[c][r].present;
            CellAt(c, r).color = undoBoard.cells[c][r].color;
        }
    }
    if (IsContinuousStyle(gameState.style)) gameState.feedIndex = feedIndexBeforeMove;
    InvalidateRect(window, nullptr, FALSE);
    PlayGameSound(SoundUndo);
    undoAvailable = 0;
    EnableUndoCommand(0);
    SaveState();
    return 0;
}
