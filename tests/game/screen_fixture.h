// The game's main window with its drawing surfaces, as the shell makes them, for tests of what
// the board screen shows.
#pragma once

#include <functional>

#include "presentation/board_screen.h"
#include "presentation/bubble_set.h"
#include "presentation/drawing.h"
#include "presentation/score_bubble.h"
#include "shell/handles.h"
#include "tests/game/game_fixture.h"

class ScreenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        mainWnd = window;
        firstStart = 0;
        displayBpp = 16;
        options.soundOn = 1;
        options.showExplosion = 1;
        HDC surface = GetDC(window);
        backSurface = CreateCompatibleDC(surface);
        SelectObject(backSurface, CreateCompatibleBitmap(surface, 320, 320));
        ReleaseDC(window, surface);
        dc = GetDC(window);
        headless::RunUntilIdle();  // the window's first paint
    }

    void TearDown() override {
        ReleaseDC(window, dc);
        mainWnd = nullptr;
        GameTest::TearDown();
    }

    // Lays out a board of letters in the window's grid.
    void LayBoard(const std::vector<std::string>& rows) {
        SetBoard(rows);
        ComputeLayout(window);
    }

    // Selects the group of the cell as a tap would: its colour, joined side by side.
    void SelectAt(int column, int row) {
        const int32_t color = CellAt(column, row).color;
        std::function<void(int, int)> flood = [&](int c, int r) {
            if (c < 0 || r < 0 || c >= gameState.columns || r >= gameState.rows) return;
            Cell& cell = CellAt(c, r);
            if (cell.selected || cell.color != color) return;
            cell.selected = 1;
            ++selectedCount;
            flood(c, r - 1);
            flood(c, r + 1);
            flood(c - 1, r);
            flood(c + 1, r);
        };
        flood(column, row);
        selectionActive = selectedCount >= 2;
        selectionValue = selectedCount * (selectedCount - 1);
    }

    void Fill(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        const RECT all{0, 0, 240, 268};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }

    COLORREF Pixel(int x, int y) const { return headless::WindowPixel(window, x, y); }

    // The pixel of the loaded bubble set at (x, y).
    COLORREF SetPixelAt(int x, int y) {
        PrepareBubbleSet();
        return GetPixel(bubbleSurface, x, y);
    }

    // Whether the w x h block of the window at (x, y) shows the set's block at (sx, sy).
    bool ShowsSetArea(int x, int y, int sx, int sy, int w, int h) {
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx)
                if (Pixel(x + dx, y + dy) != SetPixelAt(sx + dx, sy + dy)) return false;
        return true;
    }

    HDC dc = nullptr;  // a drawing context of the main window
};
