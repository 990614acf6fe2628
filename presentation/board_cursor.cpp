// The board cursor: the cell the direction keys point at and the action button taps.
#include "presentation/board_cursor.h"

#include <initializer_list>

#include "engine/game_state.h"
#include "presentation/bubble_set.h"
#include "presentation/score_bubble.h"

BoardCursor boardCursor;

namespace {

// The marks fill the blank corners of the cell, inside its edge (where the black selection
// outline runs) and outside the bubble, which stays whole: each a triangle, orange along the
// edge and purple towards the bubble. On the grey screen they are a middle and a dark grey,
// neither of them the outline's black, and show on blank cells and on every bubble of both sets.
constexpr COLORREF kOuterColor = RGB(255, 112, 0);
constexpr COLORREF kInnerColor = RGB(96, 0, 128);
// The mark of the top-left corner, from the cell's corner pixel: o the outer colour, i the
// inner, . the cell as it is (its edge, where the outline runs, and its bubble). The other
// corners' marks are its mirror images. As boxes: left, top, right and bottom from the corner.
//   ......
//   .ooooo
//   .oii
//   .oi
//   .o
//   .o
struct MarkBox {
    RECT from;
    bool outer;
};
constexpr MarkBox kMark[] = {{{1, 1, 6, 2}, true}, {{1, 2, 2, 6}, true}, {{2, 2, 4, 3}, false}, {{2, 3, 3, 4}, false}};

bool HasGrid() { return gameState.columns > 0 && gameState.rows > 0; }

int Clamped(int value, int limit) { return value < 0 ? 0 : (value >= limit ? limit - 1 : value); }

// The cell with a bubble nearest (column, row), by the distance between the cells' centres; of
// cells as near, the lower one, then the one further right, where bubbles come to rest. False
// when the grid holds no bubble.
bool NearestBubble(int column, int row, int* foundColumn, int* foundRow) {
    int best = -1;
    for (int c = gameState.columns - 1; c >= 0; --c) {
        for (int r = gameState.rows - 1; r >= 0; --r) {
            if (!CellAt(c, r).present) continue;
            const int distance = (c - column) * (c - column) + (r - row) * (r - row);
            if (best >= 0 && distance > best) continue;
            if (best == distance && (r < *foundRow || (r == *foundRow && c < *foundColumn))) continue;
            best = distance;
            *foundColumn = c;
            *foundRow = r;
        }
    }
    return best >= 0;
}

// Keeps the cursor on the grid, and on the nearest bubble once the bubble under it has gone.
void Place() {
    boardCursor.column = Clamped(boardCursor.column, gameState.columns);
    boardCursor.row = Clamped(boardCursor.row, gameState.rows);
    if (boardCursor.onBubble && !CellAt(boardCursor.column, boardCursor.row).present)
        NearestBubble(boardCursor.column, boardCursor.row, &boardCursor.column, &boardCursor.row);
}

// A box given from a corner of the cell inwards: `from.left` pixels from the corner's side edge
// to `from.right`, `from.top` from its top or bottom edge to `from.bottom`.
void FillFromCorner(HDC surface, const Cell& cell, bool right, bool bottom, const RECT& from, HBRUSH brush) {
    const int s = gameState.cellSize;
    const int left = right ? cell.x + s - from.right : cell.x + from.left;
    const int top = bottom ? cell.y + s - from.bottom : cell.y + from.top;
    const RECT box{left, top, left + (from.right - from.left), top + (from.bottom - from.top)};
    FillRect(surface, &box, brush);
}

// A mark in each corner of the cell.
void DrawMarks(HDC surface) {
    const Cell& cell = CellAt(boardCursor.column, boardCursor.row);
    HBRUSH outer = CreateSolidBrush(kOuterColor), inner = CreateSolidBrush(kInnerColor);
    for (bool right : {false, true})
        for (bool bottom : {false, true})
            for (const MarkBox& box : kMark) FillFromCorner(surface, cell, right, bottom, box.from, box.outer ? outer : inner);
    DeleteObject(outer);
    DeleteObject(inner);
    boardCursor.onBubble = cell.present;
}

// The cursor's cell as the board draws it: its bubble or blank, and its share of the outline.
void DrawPlainCell(HDC surface) {
    const int c = boardCursor.column, r = boardCursor.row;
    const Cell& cell = CellAt(c, r);
    HGDIOBJ previous = PrepareBubbleSet();
    DrawCell(surface, c, r, cell.present ? cell.color : kindBlank);
    SelectObject(bubbleSurface, previous);
    if (selectionActive && cell.selected) DrawCellOutline(surface, c, r);
}

// The score bubble stays on top: a cell under it changes with the bubble lifted, and the bubble
// is put back over it, keeping what it covers now.
template <typename Change>
void UnderScoreBubble(HDC surface, Change change) {
    const Cell& cell = CellAt(boardCursor.column, boardCursor.row);
    const int s = gameState.cellSize;
    const RECT& b = scoreBubbleRect;
    const bool covered = scoreBubbleShown && selectionActive && cell.x < b.right && cell.x + s > b.left &&
                         cell.y < b.bottom && cell.y + s > b.top;
    if (covered) HideScoreBubble(surface);
    change();
    if (covered) ShowScoreBubble(surface, 1);
}

bool InGrid() { return boardCursor.column < gameState.columns && boardCursor.row < gameState.rows; }

}  // namespace

void ShowBoardCursor(HDC surface) {
    if (boardCursor.shown || !HasGrid()) return;
    bool found = false;
    for (int r = 0; r < gameState.rows && selectionActive && !found; ++r) {
        for (int c = 0; c < gameState.columns && !found; ++c) {
            if (!CellAt(c, r).selected) continue;
            boardCursor.column = c;
            boardCursor.row = r;
            found = true;
        }
    }
    if (!found) {
        boardCursor.column = gameState.columns / 2;
        boardCursor.row = gameState.rows / 2;
        boardCursor.onBubble = 1;  // a bubble near the centre, if the centre has none
        Place();
    }
    boardCursor.shown = 1;
    UnderScoreBubble(surface, [surface] { DrawMarks(surface); });
}

void MoveBoardCursor(HDC surface, int columnStep, int rowStep) {
    if (!boardCursor.shown || !HasGrid()) return;
    const int column = Clamped(boardCursor.column + columnStep, gameState.columns);
    const int row = Clamped(boardCursor.row + rowStep, gameState.rows);
    if (column == boardCursor.column && row == boardCursor.row) return;
    UnderScoreBubble(surface, [surface] { DrawPlainCell(surface); });
    boardCursor.column = column;
    boardCursor.row = row;
    UnderScoreBubble(surface, [surface] { DrawMarks(surface); });
}

void HideBoardCursor(HDC surface) {
    if (!boardCursor.shown) return;
    boardCursor.shown = 0;
    if (HasGrid() && InGrid()) UnderScoreBubble(surface, [surface] { DrawPlainCell(surface); });
}

void SettleBoardCursor(HDC surface) {
    if (!boardCursor.shown || !HasGrid()) return;
    if (InGrid()) UnderScoreBubble(surface, [surface] { DrawPlainCell(surface); });
    Place();
    UnderScoreBubble(surface, [surface] { DrawMarks(surface); });
}

void DrawBoardCursor(HDC surface) {
    if (!boardCursor.shown || !HasGrid()) return;
    Place();
    DrawMarks(surface);
}
