// A game played through taps on the headless device: the main window hands its paints, taps
// and commands to the game as the shell does.
#pragma once

#include "engine/end_game.h"
#include "engine/new_game.h"
#include "engine/tap.h"
#include "engine/undo.h"
#include "persistence/state_file.h"
#include "resources/resource.h"
#include "tests/game/screen_fixture.h"

inline LRESULT CALLBACK PlayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        return PaintMainWindow(window);
    case WM_LBUTTONDOWN:
        return HandleBoardTap(window, LOWORD(lParam), HIWORD(lParam));
    case WM_COMMAND:
        if (LOWORD(wParam) == IDM_NEW_GAME) return NewGameCommand(window);
        if (LOWORD(wParam) == IDM_UNDO) return UndoMove(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

class PlayTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        testWindowProc = PlayWindowProc;
        LoadState();  // the defaults
        options.confirmNewGame = 0;
    }

    // A game on a board of letters, in play and counted.
    void Deal(const std::vector<std::string>& rows, int32_t style = Standard) {
        gameState.style = style;
        continuousLayout = IsContinuousStyle(style);
        LayBoard(rows);
        for (int c = 0; c < gameState.columns; ++c)
            for (int r = 0; r < gameState.rows; ++r) undoBoard.cells[c][r] = {CellAt(c, r).color, CellAt(c, r).present};
        gameStatus.gameInProgress = 1;
        gameStatus.guestGame = 0;
        gameState.countsForStats = 1;
        CurrentScore() = 0;
        gameState.moveCount = 0;
        InvalidateRect(window, nullptr, TRUE);
        headless::RunUntilIdle();
    }

    // A tap in the middle of a cell, as the player makes it on the screen.
    void TapCellAt(int column, int row) {
        headless::Tap(CellAt(column, row).x + 10, CellAt(column, row).y + 10 + headless::kBarHeight);
        headless::RunUntilIdle();
    }

    void TapScreen(int x, int y) {
        headless::Tap(x, y);
        headless::RunUntilIdle();
    }

    // The main window's client area as the player sees it, row by row.
    std::vector<COLORREF> Shown() const {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 268; ++y)
            for (int x = 0; x < 240; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    }

    // Whether two looks at the window show the same, pixel for pixel.
    static testing::AssertionResult SameScreen(const std::vector<COLORREF>& expected,
                                               const std::vector<COLORREF>& shown) {
        size_t differing = 0, first = 0;
        for (size_t i = shown.size(); i-- > 0;)
            if (shown[i] != expected[i]) ++differing, first = i;
        if (!differing) return testing::AssertionSuccess();
        return testing::AssertionFailure() << differing << " pixels differ, the first at (" << first % 240 << ", "
                                           << first / 240 << ")";
    }

    // Whether the window shows what a repaint of the records on a blank window draws: nothing
    // left behind that the records no longer hold, nothing missing that they do.
    testing::AssertionResult ShowsTheRecords() {
        const std::vector<COLORREF> shown = Shown();
        InvalidateRect(window, nullptr, TRUE);
        headless::RunUntilIdle();
        return SameScreen(Shown(), shown) << " from a repaint";
    }

    // The title of the window on top: the dialog or message box that is open.
    static std::u16string ActiveTitle() {
        WCHAR title[64] = {0};
        GetWindowTextW(GetActiveWindow(), title, 64);
        return title;
    }

    static std::u16string ControlText(HWND dialog, int id) {
        WCHAR text[64] = {0};
        GetDlgItemTextW(dialog, id, text, 64);
        return text;
    }
};
