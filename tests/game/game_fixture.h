// A headless device with a main window, and boards written as rows of letters: A to E are the
// five colours, '.' an empty position. The first string is the top row.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/game_state.h"
#include "tests/support/device_fixture.h"

// Lays a board written as rows of letters into the records, as the active grid.
inline void SetBoard(const std::vector<std::string>& rows) {
    ClearBoard();
    gameState.rows = static_cast<int32_t>(rows.size());
    gameState.columns = static_cast<int32_t>(rows.front().size());
    gameState.cellSize = kCellSize;
    gameState.colorCount = kColorCount;
    for (int r = 0; r < gameState.rows; ++r) {
        for (int c = 0; c < gameState.columns; ++c) {
            const char letter = rows[r][c];
            CellAt(c, r).color = letter == '.' ? kNoColor : letter - 'A';
            CellAt(c, r).present = letter == '.' ? 0 : 1;
        }
    }
}

// The active grid as rows of letters.
inline std::vector<std::string> BoardRows() {
    std::vector<std::string> rows;
    for (int r = 0; r < gameState.rows; ++r) {
        std::string row;
        for (int c = 0; c < gameState.columns; ++c)
            row += CellAt(c, r).present ? static_cast<char>('A' + CellAt(c, r).color) : '.';
        rows.push_back(row);
    }
    return rows;
}

// What the test windows do with their messages; a test may put the game's handlers here.
inline WNDPROC testWindowProc = DefWindowProcW;

class GameTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ClearAllRecords();
        testWindowProc = DefWindowProcW;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return testWindowProc(w, m, wp, lp); };
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = u"GameTestWindow";
        RegisterClassW(&windowClass);
        window = MakeWindow(240, 268);
    }

    HWND MakeWindow(int width, int height) {
        return CreateWindowExW(0, u"GameTestWindow", u"Globbolino", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, width,
                               height, nullptr, nullptr, nullptr, nullptr);
    }

    HWND window = nullptr;  // client area 240 x 268, as on the handheld
};
