// The board settling after a pop, as the style says, drawn move by move as it happens.
#include "engine/collapse.h"

#include "engine/board.h"
#include "engine/new_game.h"
#include "presentation/board_screen.h"
#include "presentation/bubble_set.h"

namespace {

constexpr DWORD kSlidePause = 250;

bool Present(int column, int row) { return CellAt(column, row).present != 0; }
int BottomRow() { return gameState.rows - 1; }

// One step of a bubble, drawn at once: the bubble at its new place, then the blank it left.
void Move(HDC surface, int fromColumn, int fromRow, int toColumn, int toRow) {
    Cell& target = CellAt(toColumn, toRow);
    target.color = CellAt(fromColumn, fromRow).color;
    target.present = 1;
    DrawCell(surface, toColumn, toRow, target.color);
    EmptyCell(fromColumn, fromRow);
    DrawCell(surface, fromColumn, fromRow, kindBlank);
}

// Each column is scanned from the top until a scan moves nothing; a bubble falls all the way
// within one scan.
void Fall(HDC surface) {
    for (int c = 0; c < gameState.columns; ++c) {
        for (bool moved = true; moved;) {
            moved = false;
            for (int r = 0; r + 1 < gameState.rows; ++r) {
                if (Present(c, r) && !Present(c, r + 1)) {
                    Move(surface, c, r, c, r + 1);
                    moved = true;
                }
            }
        }
    }
}

// A column whose bottom cell is empty holds nothing after the fall; the columns left of it
// move right into it, a pass at a time, until a pass moves none.
void CloseColumns(HDC surface) {
    for (bool moved = true; moved;) {
        moved = false;
        for (int c = 0; c + 1 < gameState.columns; ++c) {
            if (!Present(c, BottomRow()) || Present(c + 1, BottomRow())) continue;
            for (int r = 0; r < gameState.rows; ++r)
                if (Present(c, r)) Move(surface, c, r, c + 1, r);
            moved = true;
        }
    }
}

// Every row slides right, row by row from the top, after one pause before the first move.
// Nothing falls afterwards: a bubble may rest above an empty cell.
void SlideRows(HDC surface) {
    bool paused = false;
    for (int r = 0; r < gameState.rows; ++r) {
        for (bool moved = true; moved;) {
            moved = false;
            for (int c = 0; c + 1 < gameState.columns; ++c) {
                if (!Present(c, r) || Present(c + 1, r)) continue;
                if (!paused) {
                    Sleep(kSlidePause);
                    paused = true;
                }
                Move(surface, c, r, c + 1, r);
                moved = true;
            }
        }
    }
}

// The empty columns, from the right, each take the next feed column: its entry 0 lands in the
// bottom row. A used-up queue is dealt anew.
void Refill(HDC surface) {
    feedIndexBeforeMove = gameState.feedIndex;
    for (int c = gameState.columns - 1; c >= 0; --c) {
        if (Present(c, BottomRow())) continue;
        const int32_t* entries = gameState.feed.columns[gameState.feedIndex];
        int height = 0;
        for (int e = 0; e < gameState.rows; ++e)
            if (entries[e] != kNoColor) height = e + 1;
        for (int e = height - 1; e >= 0; --e) {
            // A dealt column has no gaps; one from a damaged file leaves its gaps empty.
            if (entries[e] == kNoColor) continue;
            Cell& cell = CellAt(c, BottomRow() - e);
            cell.color = entries[e];
            cell.present = 1;
            DrawCell(surface, c, BottomRow() - e, cell.color);
        }
        if (++gameState.feedIndex == kFeedColumns) GenerateFeed();
        DrawFeedPreview(surface);
    }
}

}  // namespace

void CollapseBoard(HDC surface) {
    PrepareBubbleSet();
    Fall(surface);
    CloseColumns(surface);
    const int32_t style = gameState.style;
    if (style == Shift || style == BigShift) SlideRows(surface);
    if (IsContinuousStyle(style)) Refill(surface);
    if (style == BigShift) SlideRows(surface);
}
