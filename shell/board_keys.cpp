// The board by keys: the direction pad moves the board cursor, the action button (Return, and
// Space) taps the cursor's cell, the back key takes a showing selection away.
#include "shell/board_keys.h"

#include "engine/game_state.h"
#include "engine/tap.h"
#include "presentation/board_cursor.h"

namespace {

constexpr LPARAM kWasDown = LPARAM{1} << 30;

// The first key shows the cursor where it does; the next ones move it.
LRESULT Step(HWND window, int columnStep, int rowStep) {
    HDC surface = GetDC(window);
    if (boardCursor.shown) MoveBoardCursor(surface, columnStep, rowStep);
    else ShowBoardCursor(surface);
    ReleaseDC(window, surface);
    return 0;
}

LRESULT OnLeft(HWND window, LPARAM) { return Step(window, -1, 0); }
LRESULT OnRight(HWND window, LPARAM) { return Step(window, 1, 0); }
LRESULT OnUp(HWND window, LPARAM) { return Step(window, 0, -1); }
LRESULT OnDown(HWND window, LPARAM) { return Step(window, 0, 1); }

// A tap in the middle of the cursor's cell, where a stylus would land; held down, the button
// taps once. Without a cursor it shows it, as a direction key does.
LRESULT OnAction(HWND window, LPARAM flags) {
    if (flags & kWasDown) return 0;
    if (!boardCursor.shown) return Step(window, 0, 0);
    const Cell& cell = CellAt(boardCursor.column, boardCursor.row);
    // The tap settles the cursor itself, as it does after every change of the board.
    return HandleBoardTap(window, cell.x + gameState.cellSize / 2, cell.y + gameState.cellSize / 2);
}

LRESULT OnBack(HWND window, LPARAM) {
    ClearShownSelection(window);
    return 0;
}

struct KeyEntry {
    WPARAM key;
    LRESULT (*handler)(HWND window, LPARAM flags);
};

const KeyEntry boardKeys[] = {
    {VK_LEFT, OnLeft},      {VK_RIGHT, OnRight},   {VK_UP, OnUp},        {VK_DOWN, OnDown},
    {VK_RETURN, OnAction},  {VK_SPACE, OnAction},  {VK_ESCAPE, OnBack},
};

}  // namespace

LRESULT HandleBoardKey(HWND window, WPARAM key, LPARAM flags) {
    for (const KeyEntry& entry : boardKeys)
        if (entry.key == key) return entry.handler(window, flags);
    return 0;
}
