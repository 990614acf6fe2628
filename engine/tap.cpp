// Taps on the board: the first selects a group of one colour, a second on it pops it.
#include "engine/tap.h"

#include "engine/board.h"
#include "engine/collapse.h"
#include "engine/end_game.h"
#include "engine/new_game.h"
#include "persistence/state_file.h"
#include "presentation/board_cursor.h"
#include "presentation/board_screen.h"
#include "presentation/bubble_set.h"
#include "presentation/score_bubble.h"
#include "shell/main_window.h"
#include "shell/handles.h"
#include "shell/sounds_and_help.h"

namespace {

int32_t PopValue(int32_t count) { return count > 0 ? count * (count - 1) : 0; }

void TakeUndoSnapshot() {
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r) undoBoard.cells[c][r] = {CellAt(c, r).color, CellAt(c, r).present};
}

// The selected group goes: frames and sound, the snapshot for undo, the cells emptied, the
// board collapsed, the score raised and shown, and the game saved.
void Pop(HDC surface, int32_t color) {
    AnimatePop(surface, color);
    TakeUndoSnapshot();
    scoreBeforeMove = CurrentScore();
    RemoveSelected(surface);
    CollapseBoard(surface);
    AddPopScore();
    DrawScoreHeader(mainWnd, surface);
    gameState.moveCount = WrappingAdd(gameState.moveCount, 1);
    undoAvailable = 1;
    EnableUndoCommand(1);
    SaveState();
}

}  // namespace

LRESULT HandleBoardTap(HWND window, int x, int y) {
    if (GetActiveWindow() != mainWnd) return 0;
    if (!gameStatus.gameInProgress) {
        PlayGameSound(SoundNoGame);
        return 0;
    }
    int column = 0, row = 0;
    if (CellAtPoint(window, x, y, &column, &row)) {
        TapCell(column, row);
        return 0;
    }
    ClearShownSelection(window);
    return 0;
}

void ClearShownSelection(HWND window) {
    if (!selectionActive) return;
    HDC surface = GetDC(window);
    HideScoreBubble(surface);
    RedrawSelectedCells(surface);
    ClearSelection();
    SettleBoardCursor(surface);
    ReleaseDC(window, surface);
}

void TapCell(int column, int row) {
    HDC surface = GetDC(mainWnd);
    const bool selecting = !selectionActive;
    if (selectionActive) {
        // Whatever the tap does, no cell is selected afterwards: a tap beside the selection
        // only clears it, and the next tap selects.
        HideScoreBubble(surface);
        RedrawSelectedCells(surface);
        if (CellAt(column, row).selected) Pop(surface, CellAt(column, row).color);
        ClearSelection();
    } else {
        if (CellAt(column, row).present) SelectGroup(surface, column, row);
        if (selectedCount >= 2) selectionValue = PopValue(selectedCount);
    }
    SettleBoardCursor(surface);
    ReleaseDC(mainWnd, surface);
    if (!HasMove()) FinishGame(mainWnd);
    if (selecting) SetTimer(mainWnd, kSelectionTimer, kSelectionTimerDelay, ScoreBubbleTimerProc);
}

void SelectGroup(HDC surface, int column, int row) {
    Cell& cell = CellAt(column, row);
    if (cell.selected) return;
    const int32_t color = cell.color;
    cell.selected = 1;
    ++selectedCount;
    auto joins = [color](int c, int r) { return CellAt(c, r).color == color; };
    if (row > 0 && joins(column, row - 1)) SelectGroup(surface, column, row - 1);
    if (row + 1 < gameState.rows && joins(column, row + 1)) SelectGroup(surface, column, row + 1);
    if (column > 0 && joins(column - 1, row)) SelectGroup(surface, column - 1, row);
    if (column < gameState.columns - 1 && joins(column + 1, row)) SelectGroup(surface, column + 1, row);
    // Only the tapped cell itself can end up alone here: deeper calls always find two or more.
    if (selectedCount < 2) {
        ClearSelection();
        return;
    }
    DrawCellOutline(surface, column, row);
    selectionActive = 1;
}

void RemoveSelected(HDC surface) {
    PrepareBubbleSet();
    for (int c = 0; c < gameState.columns; ++c) {
        for (int r = 0; r < gameState.rows; ++r) {
            if (!CellAt(c, r).selected) continue;
            EmptyCell(c, r);
            DrawCell(surface, c, r, kindBlank);
        }
    }
}

void AddPopScore() {
    const int32_t points = PopValue(selectedCount);
    CurrentScore() = WrappingAdd(CurrentScore(), points);
    StyleRecord& record = styleStats.styles[gameState.style];
    if (static_cast<uint32_t>(points) > record.bestMove) record.bestMove = static_cast<uint32_t>(points);
}
