// What the benchmarks share: a fresh headless device with a main window of a given size, and
// boards laid into the records. The headless device has no pacing: Sleep only moves its
// virtual clock, so a collapse costs what its moves and drawing cost.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/board.h"
#include "engine/game_state.h"
#include "presentation/board_screen.h"
#include "presentation/bubble_set.h"
#include "presentation/drawing.h"
#include "presentation/score_bubble.h"
#include "device/headless.h"
#include "shell/handles.h"

namespace bench {

// The device's folder for the benchmarks.
inline std::filesystem::path Root() { return std::filesystem::temp_directory_path() / "globbolino-bench"; }

// A device whose screen holds the window, and the game's main window on it, drawn once.
class Screen {
public:
    Screen(int width, int height) {
        const std::string screen = std::to_string(width) + "x" + std::to_string(height + 52);
        setenv("GLOBBOLINO_SCREEN", screen.c_str(), 1);
        std::filesystem::remove_all(Root());
        headless::Start(Root());
        ClearAllRecords();
        hInstance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_PAINT) return PaintMainWindow(w);
            return DefWindowProcW(w, m, wp, lp);
        };
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = u"BenchWindow";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, u"BenchWindow", u"Globbolino", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, width,
                                 height, nullptr, nullptr, nullptr, nullptr);
        mainWnd = window;
        firstStart = 0;
        displayBpp = 16;
        options.soundOn = 0;
        options.showExplosion = 1;
        dc = GetDC(window);
        headless::RunUntilIdle();
    }

    ~Screen() {
        ReleaseDC(window, dc);
        DestroyWindow(window);
        mainWnd = nullptr;
        headless::RunUntilIdle();
        unsetenv("GLOBBOLINO_SCREEN");
    }

    // A game in progress on a columns x rows grid; `color` gives each cell's colour.
    template <typename ColorOf>
    void Lay(int columns, int rows, int32_t style, ColorOf color) {
        ClearBoard();
        gameState.columns = columns;
        gameState.rows = rows;
        gameState.style = style;
        gameState.cellSize = kCellSize;
        gameState.colorCount = kColorCount;
        continuousLayout = IsContinuousStyle(style);
        gameStatus.gameInProgress = 1;
        gameState.countsForStats = 1;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) CellAt(c, r) = {color(c, r), 0, 0, 1, 0};
        ComputeLayout(window);
    }

    HWND window = nullptr;
    HDC dc = nullptr;
};

}  // namespace bench
