// The selection outline, and the score bubble that shows what popping the selection is worth.
#include "presentation/score_bubble.h"

#include <algorithm>

#include "engine/game_state.h"
#include "presentation/drawing.h"
#include "shell/handles.h"

HDC backSurface;
RECT scoreBubbleRect;
int32_t scoreBubbleShown;

namespace {

constexpr int kBubblePoints = 8;
constexpr int kMinimumLeft = 2;
constexpr int kMinimumTop = 22;

// The bubble's fill follows the colour of the selected bubbles.
const COLORREF kFills[kColorCount] = {0xFFAFAF, 0xFFAFFF, 0xAFFFAF, 0xAFAFFF, 0xAFFFFF};
constexpr COLORREF kNoFill = 0xFFFFFF;

int Diameter(int32_t value) {
    if (value >= 1000) return 35;
    if (value >= 100) return 30;
    return 25;
}

bool OnBoard(int column, int row) {
    return column >= 0 && row >= 0 && column < gameState.columns && row < gameState.rows;
}

// The outline runs along the inside of the group's border: an edge where the neighbour on
// that side does not match, and a dot closing each inner corner, where both sides match and
// the cell between them does not. Every segment lies inside the cell's own square.
template <typename Matches>
void DrawOutlineSegments(HDC surface, int column, int row, Matches matches) {
    const Cell& cell = CellAt(column, row);
    const int x = cell.x, y = cell.y, s = gameState.cellSize;
    const bool up = matches(column, row - 1), down = matches(column, row + 1);
    const bool left = matches(column - 1, row), right = matches(column + 1, row);
    if (!up) DrawLine(surface, x, y, x + s, y);
    if (!down) DrawLine(surface, x, y + s - 1, x + s, y + s - 1);
    if (!left) DrawLine(surface, x, y, x, y + s);
    if (!right) DrawLine(surface, x + s - 1, y, x + s - 1, y + s);
    if (left && up && !matches(column - 1, row - 1)) DrawLine(surface, x, y, x, y + 1);
    if (right && up && !matches(column + 1, row - 1)) DrawLine(surface, x + s - 1, y, x + s - 1, y + 1);
    if (left && down && !matches(column - 1, row + 1)) DrawLine(surface, x, y + s - 1, x, y + s);
    if (right && down && !matches(column + 1, row + 1)) DrawLine(surface, x + s - 1, y + s - 1, x + s - 1, y + s);
}

}  // namespace

void DrawCellOutline(HDC surface, int column, int row) {
    const int32_t color = CellAt(column, row).color;
    DrawOutlineSegments(surface, column, row,
                        [color](int c, int r) { return OnBoard(c, r) && CellAt(c, r).color == color; });
}

void DrawSelectionOutline(HDC surface) {
    auto selected = [](int c, int r) { return OnBoard(c, r) && CellAt(c, r).selected != 0; };
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r)
            if (CellAt(c, r).selected) DrawOutlineSegments(surface, c, r, selected);
}

void ShowScoreBubble(HDC surface, int save) {
    scoreBubbleShown = 1;
    // The bubble belongs to the first selected cell, row by row from the top.
    const Cell* first = nullptr;
    for (int r = 0; r < gameState.rows && !first; ++r)
        for (int c = 0; c < gameState.columns && !first; ++c)
            if (CellAt(c, r).selected) first = &CellAt(c, r);
    if (!first) return;

    WCHAR text[16];
    StringCchPrintfW(text, 16, u"%d", selectionValue);
    const COLORREF fill = first->color >= 0 && first->color < kColorCount ? kFills[first->color] : kNoFill;
    HFONT font = CreatePointFont(surface, kBubblePoints, FW_DONTCARE);
    HGDIOBJ previousFont = SelectObject(surface, font);
    const int d = Diameter(selectionValue);
    const int left = std::max(first->x - d, kMinimumLeft);
    const int top = std::max(first->y - d, kMinimumTop);
    if (save) BitBlt(backSurface, 0, 0, d, d, surface, left, top, SRCCOPY);

    // Few colours on the display: every bubble is white.
    HBRUSH brush = displayBpp < kLowColorBits ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : CreateSolidBrush(fill);
    HGDIOBJ previousBrush = SelectObject(surface, brush);
    Ellipse(surface, left, top, left + d, top + d);
    SelectObject(surface, previousBrush);
    if (displayBpp >= kLowColorBits) DeleteObject(brush);

    scoreBubbleRect = {left, top, left + d, top + d};
    SetBkMode(surface, TRANSPARENT);
    RECT textBox{left + 1, top, left + d, top + d};
    DrawTextW(surface, text, -1, &textBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(surface, previousFont);
    DeleteObject(font);
}

void HideScoreBubble(HDC surface) {
    // Only a bubble on the screen is taken away: a selection that ends before its timer
    // showed the bubble has nothing beneath it to put back, only an older square.
    if (!scoreBubbleShown) return;
    scoreBubbleShown = 0;
    const RECT& r = scoreBubbleRect;
    BitBlt(surface, r.left, r.top, r.right - r.left, r.bottom - r.top, backSurface, 0, 0, SRCCOPY);
}

void CALLBACK ScoreBubbleTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    if (!selectionActive || !gameStatus.gameInProgress) return;
    HDC surface = GetDC(mainWnd);
    ShowScoreBubble(surface, 1);
    ReleaseDC(mainWnd, surface);
}
