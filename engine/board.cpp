// The board's geometry on the main window and the basic board operations.
#include "engine/board.h"

#include <cstring>

#include "presentation/board_cursor.h"
#include "presentation/board_screen.h"
#include "presentation/bubble_set.h"
#include "presentation/drawing.h"
#include "presentation/score_bubble.h"
#include "shell/handles.h"

// Defines the records that the engine, the dialogs and the drawing code share, and ties the grid's
// cells to client pixels. Painting positions and hit-testing both start from GridOrigin, so they
// agree as long as ComputeLayout is run again after the client area, the grid's size or the feed
// strip changes.
Board board;
UndoBoard undoBoard;
GameState gameState;
GameStatus gameStatus;
Options options;
StyleStats styleStats;

// From here to endBonus the variables are transient: ResetEngineState must zero each of them, so
// one added here belongs there too.
int32_t selectedCount;
int32_t selectionValue;
int32_t selectionActive;
int32_t undoAvailable;
int32_t scoreBeforeMove;
int32_t feedIndexBeforeMove;
int32_t continuousLayout;
int32_t endBonus;

namespace {

constexpr int kMinimumLeft = 9;
constexpr int kMinimumMargin = 2;

// The top-left corner of cell (0, 0): the grid is centred in the client area below the header,
// above the feed strip of the continuous styles, and kept off the edges.
POINT GridOrigin(HWND window) {
    // Zeroed first, so a failed GetClientRect gives an empty area and the minimums below decide
    // the origin.
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int strip = FeedStripHeight();
    // With cells of 20 in a width of 240, 11 columns start at (240 - 220) / 2 = 10, while 12
    // columns would start at 0 and are moved to 9.
    int x0 = (width - gameState.columns * gameState.cellSize) / 2;
    if (x0 < kMinimumLeft) x0 = kMinimumLeft;
    // With a height of 268, a strip of 20 and 10 rows of 20, the margin is (268 - 20 - 20 - 200) /
    // 2 = 14, which puts the top row at y = 34.
    int margin = (height - strip - kHeaderHeight - gameState.rows * gameState.cellSize) / 2;
    if (margin < kMinimumMargin) margin = kMinimumMargin;
    return {x0, kHeaderHeight + margin};
}

}  // namespace

void ComputeLayout(HWND window) {
    const POINT origin = GridOrigin(window);
    for (int c = 0; c < gameState.columns; ++c) {
        for (int r = 0; r < gameState.rows; ++r) {
            CellAt(c, r).x = origin.x + c * gameState.cellSize;
            CellAt(c, r).y = origin.y + r * gameState.cellSize;
        }
    }
}

int CellAtPoint(HWND window, int x, int y, int* column, int* row) {
    const POINT origin = GridOrigin(window);
    const int dx = x - origin.x;
    const int dy = y - origin.y;
    // The negative test must come before the division, which truncates towards zero: with cells of
    // 20, a dx of -5 would otherwise count as column 0. Off the grid, the outputs are left
    // unwritten.
    if (dx < 0 || dx >= gameState.columns * gameState.cellSize) return 0;
    if (dy < 0 || dy >= gameState.rows * gameState.cellSize) return 0;
    *column = dx / gameState.cellSize;
    *row = dy / gameState.cellSize;
    return 1;
}

void ClearBoard() {
    // Goes over the full array, not just the active grid, so a later game with a larger grid finds
    // no leftover bubbles.
    for (int c = 0; c < kMaxColumns; ++c) {
        for (int r = 0; r < kMaxRows; ++r) {
            Cell& cell = CellAt(c, r);
            cell.color = kNoColor;
            cell.present = 0;
            cell.selected = 0;
            undoBoard.cells[c][r] = {kNoColor, 0};
        }
    }
}

void EmptyCell(int column, int row) {
    CellAt(column, row).present = 0;
    CellAt(column, row).color = kNoColor;
}

// Only the active grid is scanned, so this has to run before the columns or rows are changed.
void ClearSelection() {
    selectedCount = 0;
    selectionActive = 0;
    selectionValue = 0;
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r) CellAt(c, r).selected = 0;
}

void ResetEngineState() {
    selectedCount = 0;
    selectionValue = 0;
    selectionActive = 0;
    undoAvailable = 0;
    scoreBeforeMove = 0;
    feedIndexBeforeMove = 0;
    continuousLayout = 0;
    endBonus = 0;
}

void ResetRuntimeState() {
    ResetEngineState();
    ResetPresentationState();
    ResetShellState();
}

// The grid's dimensions become 0 as well, so loops over the active grid do nothing until a game
// sets them again.
void ClearAllRecords() {
    std::memset(&board, 0, sizeof board);
    std::memset(&undoBoard, 0, sizeof undoBoard);
    std::memset(&gameState, 0, sizeof gameState);
    std::memset(&gameStatus, 0, sizeof gameStatus);
    std::memset(&options, 0, sizeof options);
    std::memset(&styleStats, 0, sizeof styleStats);
    ResetRuntimeState();
}

void ResumeGame() {
    // Derived from the style because ResetRuntimeState has set it to 0; the feed strip's height,
    // and so the grid's origin, depends on it.
    continuousLayout = IsContinuousStyle(gameState.style) ? 1 : 0;
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r) CellAt(c, r).selected = 0;
}
