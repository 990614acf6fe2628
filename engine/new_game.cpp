// Starting a game: the seed, the grid sized to the window, a board with a move, the feed.
#include "engine/new_game.h"

#include <cstdlib>

#include "engine/board.h"
#include "persistence/state_file.h"

namespace {

constexpr int kClearFromY = 21;  // the header and the separator line under it stay
constexpr int kSideMargins = 18;

int Capped(int count, int limit) { return count > limit ? limit : count; }

}  // namespace

void NewGame(HWND window) {
    gameState.seed = Random();
    srand(gameState.seed);
    gameState.style = options.gameStyle;
    continuousLayout = IsContinuousStyle(gameState.style) ? 1 : 0;
    gameStatus.reserved0 = options.reserved5;
    gameStatus.scoreSlot = 0;
    gameState.moveCount = 0;

    RECT client{};
    HDC dc = GetDC(window);
    GetClientRect(window, &client);
    const RECT below{0, kClearFromY, client.right, client.bottom};
    FillRect(dc, &below, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window, dc);

    gameState.cellSize = kCellSize;
    gameState.colorCount = kColorCount;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    gameState.rows = Capped((height - kHeaderHeight - FeedStripHeight()) / kCellSize, kMaxRows);
    gameState.columns = Capped((width - kSideMargins) / kCellSize, kMaxColumns);
    // The device screen is never smaller than 240 x 320, so the main window always holds at
    // least 11 x 11 cells. The floor keeps a smaller window (which the program never makes)
    // from leaving the fill below without a board that can have a move.
    if (gameState.columns < 2) gameState.columns = 2;
    if (gameState.rows < 1) gameState.rows = 1;

    CurrentScore() = 0;
    scoreBeforeMove = 0;
    undoAvailable = 0;
    gameStatus.guestGame = options.guestMode ? 1 : 0;
    gameState.countsForStats = options.guestMode ? 0 : 1;

    do {
        ClearSelection();
        FillBoardRandom(window);
    } while (!HasMove());
    if (continuousLayout) GenerateFeed();
    gameStatus.gameInProgress = 1;
    SaveState();
}

void FillBoardRandom(HWND window) {
    ClearBoard();
    for (int c = 0; c < gameState.columns; ++c) {
        for (int r = 0; r < gameState.rows; ++r) {
            const int32_t color = rand() % kColorCount;
            CellAt(c, r).color = color;
            CellAt(c, r).present = 1;
            undoBoard.cells[c][r] = {color, 1};
        }
    }
    ComputeLayout(window);
}

int HasMove() {
    for (int c = gameState.columns - 1; c >= 0; --c) {
        for (int r = gameState.rows - 1; r >= 0; --r) {
            const int32_t color = CellAt(c, r).color;
            if (color == kNoColor) continue;
            if (r > 0 && CellAt(c, r - 1).color == color) return 1;
            if (c > 0 && CellAt(c - 1, r).color == color) return 1;
        }
    }
    return 0;
}

void GenerateFeed() {
    gameState.feedIndex = 0;
    feedIndexBeforeMove = 0;
    for (int k = 0; k < kFeedColumns; ++k) {
        const int height = rand() % gameState.rows + 1;
        for (int e = 0; e < gameState.rows; ++e)
            gameState.feed.columns[k][e] = e < height ? rand() % gameState.colorCount : kNoColor;
    }
}
