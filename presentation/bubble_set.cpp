// The bubble set: one small picture that every cell, pop frame and feed mini is copied from.
#include "presentation/bubble_set.h"

#include "engine/game_state.h"
#include "presentation/board_cursor.h"
#include "resources/resource.h"
#include "shell/handles.h"
#include "shell/sounds_and_help.h"

// Keeps one bitmap and one memory surface that the drawing functions share, and copies bubbles,
// pop frames and minis out of them by colour and row. Both are made on first need by
// LoadBubbleSet, and PrepareBubbleSet also selects the bitmap. DrawCell relies on that selection,
// while AnimatePop and DrawMiniBubble select the bitmap themselves but do not load it, so a load
// must have come first.
HDC bubbleSurface;
HBITMAP bubbleBitmap;

namespace {

constexpr int kSmallFrameRow = 20;
constexpr int kLargeFrameRow = 40;
constexpr int kMiniRow = 60;
constexpr int kMiniSize = 14;
constexpr int kLargePop = 10;  // from this many bubbles on, a pop is a big one
constexpr DWORD kPopPause = 200;

// Index 1 gives the grey set, 2 and above the player's file, and anything lower the colour set.
HBITMAP LoadChosenSet() {
    if (options.bubbleSetIndex == 1) return LoadBitmapW(hInstance, BUBBLESET_GRAY);
    if (options.bubbleSetIndex >= 2) {
        // A player's own set that cannot be read gives way to the colour set, and is tried
        // again at the next load.
        if (HBITMAP custom = SHLoadDIBitmap(options.customSetPath)) return custom;
    }
    return LoadBitmapW(hInstance, BUBBLESET_COLOR);
}

}  // namespace

void LoadBubbleSet() {
    if (!bubbleSurface) {
        HDC window = GetDC(mainWnd);
        bubbleSurface = CreateCompatibleDC(window);
        ReleaseDC(mainWnd, window);
    }
    // A loaded set stays in use even if the options change; another is loaded only once
    // bubbleBitmap is null again.
    if (bubbleBitmap) return;
    bubbleBitmap = LoadChosenSet();
}

HGDIOBJ PrepareBubbleSet() {
    LoadBubbleSet();
    return SelectObject(bubbleSurface, bubbleBitmap);
}

void DrawCell(HDC surface, int column, int row, int kind) {
    const Cell& cell = CellAt(column, row);
    const int size = gameState.cellSize;
    if (kind == kindBlank) {
        const RECT square{cell.x, cell.y, cell.x + size, cell.y + size};
        FillRect(surface, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return;
    }
    // The cell size is also the step between colours in the picture: with cells of 20, colour 3 is
    // copied from x 60.
    BitBlt(surface, cell.x, cell.y, size, size, bubbleSurface, size * kind, 0, SRCCOPY);
}

void RedrawSelectedCells(HDC surface) {
    PrepareBubbleSet();
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r)
            if (CellAt(c, r).selected) DrawCell(surface, c, r, CellAt(c, r).color);
}

void AnimatePop(HDC surface, int color) {
    const int count = selectedCount;
    const int size = gameState.cellSize;
    HGDIOBJ previous = SelectObject(bubbleSurface, bubbleBitmap);
    if (options.showExplosion) {
        // A selection of 9 uses the frames at y 20, one of 10 those at y 40.
        const int frameRow = count >= kLargePop ? kLargeFrameRow : kSmallFrameRow;
        for (int c = 0; c < gameState.columns; ++c) {
            for (int r = 0; r < gameState.rows; ++r) {
                const Cell& cell = CellAt(c, r);
                if (cell.selected) BitBlt(surface, cell.x, cell.y, size, size, bubbleSurface, size * color, frameRow, SRCCOPY);
            }
        }
        SelectObject(bubbleSurface, previous);
        // The frames have just covered the cursor's marks if its cell is selected, so they are
        // drawn again before the pause.
        DrawBoardCursor(surface);
    }
    PlayGameSound(count >= kLargePop ? SoundBigPop : SoundPop);
    // Blocks the calling thread for 200 milliseconds; without frames there is nothing to wait for.
    if (options.showExplosion) Sleep(kPopPause);
}

void DrawMiniBubble(HDC surface, int color, int x, int y) {
    HGDIOBJ previous = SelectObject(bubbleSurface, bubbleBitmap);
    // Colour 2 is copied from x 28, as the minis are 14 apart.
    BitBlt(surface, x, y, kMiniSize, kMiniSize, bubbleSurface, kMiniSize * color, kMiniRow, SRCCOPY);
    SelectObject(bubbleSurface, previous);
}
