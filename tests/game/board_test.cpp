// The board's geometry, new games and the basic board operations.
#include <set>

#include "engine/new_game.h"
#include "presentation/board_screen.h"
#include "presentation/bubble_set.h"
#include "presentation/drawing.h"
#include "presentation/score_bubble.h"
#include "shell/handles.h"
#include "tests/game/game_fixture.h"

using BoardGeometry = GameTest;
using NewGames = GameTest;
using BoardOperations = GameTest;

// The corners follow from a 20-pixel step: column 10 starts at 10 + 10 * 20 = 210, and row 11 at
// 24 + 11 * 20 = 244. Eleven columns take 220 of the window's 240 pixels, which leaves 10 on
// either side.
TEST_F(BoardGeometry, CellsAreCentredBelowTheHeader) {
    struct Case {
        int32_t style, columns, rows;
        POINT first, last;
    } cases[] = {
        {Standard, 11, 12, {10, 24}, {210, 244}},
        {Continuous, 11, 11, {10, 24}, {210, 224}},  // the feed strip takes the last 20 pixels
    };
    for (const Case& c : cases) {
        // The grid's size, the cell size and the layout flag are set by hand in place of a new
        // game, so they must stand before ComputeLayout gives the cells their positions.
        gameState.columns = c.columns;
        gameState.rows = c.rows;
        gameState.cellSize = kCellSize;
        continuousLayout = IsContinuousStyle(c.style);
        ComputeLayout(window);
        EXPECT_EQ(CellAt(0, 0).x, c.first.x) << "style " << c.style;
        EXPECT_EQ(CellAt(0, 0).y, c.first.y) << "style " << c.style;
        EXPECT_EQ(CellAt(c.columns - 1, c.rows - 1).x, c.last.x) << "style " << c.style;
        EXPECT_EQ(CellAt(c.columns - 1, c.rows - 1).y, c.last.y) << "style " << c.style;
    }
}

// A cell's x and y are its top left pixel, and its right and lower edges belong to the next cell:
// (29, 43) is still cell 0,0 while (30, 44) is already 1,1. The last pixel that hits is 10 + 11 *
// 20 - 1 = 229 across and 24 + 12 * 20 - 1 = 263 down.
TEST_F(BoardGeometry, ATapPointHitsTheCellUnderItOrNone) {
    gameState.columns = 11;
    gameState.rows = 12;
    gameState.cellSize = kCellSize;
    struct Case {
        int x, y;
        int hit, column, row;
    } cases[] = {
        {10, 24, 1, 0, 0},   {229, 263, 1, 10, 11}, {29, 43, 1, 0, 0}, {30, 44, 1, 1, 1},
        {9, 30, 0, 0, 0},    // one pixel left of the grid
        {230, 100, 0, 0, 0}, // one pixel right of it
        {100, 264, 0, 0, 0}, // one pixel below it
        {100, 23, 0, 0, 0},  // the header
    };
    for (const Case& c : cases) {
        // Starting at -1 keeps an output that was not written from passing as column or row 0.
        // After a miss the outputs are not looked at.
        int column = -1, row = -1;
        EXPECT_EQ(CellAtPoint(window, c.x, c.y, &column, &row), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(column, c.column) << c.x << "," << c.y;
            EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        }
    }
}

// In the small window Continuous and BigShift get one row fewer than Standard and Shift; in the
// large one Standard and Continuous come out equal. The cases share one game state, so each also
// starts over the remains of the one before.
TEST_F(NewGames, TheGridFitsTheWindowInEveryStyle) {
    struct Case {
        int width, height;
        int32_t style, columns, rows;
    } cases[] = {
        {240, 268, Standard, 11, 12}, {240, 268, Shift, 11, 12}, {240, 268, Continuous, 11, 11},
        {240, 268, BigShift, 11, 11}, {480, 640, Standard, 22, 22}, {480, 640, Continuous, 22, 22},
    };
    for (const Case& c : cases) {
        HWND gameWindow = c.width == 240 ? window : MakeWindow(c.width, c.height);
        options.gameStyle = c.style;
        NewGame(gameWindow);
        EXPECT_EQ(gameState.columns, c.columns) << c.width << "x" << c.height << " style " << c.style;
        EXPECT_EQ(gameState.rows, c.rows) << c.width << "x" << c.height << " style " << c.style;
        EXPECT_EQ(gameState.style, c.style);
        EXPECT_EQ(continuousLayout, IsContinuousStyle(c.style) ? 1 : 0);
        EXPECT_EQ(gameStatus.gameInProgress, 1);
        EXPECT_EQ(HasMove(), 1) << "a new game always has a move";
        // The loops cover the whole array, not just the grid. Going from 12 rows to 11, a bubble
        // left in row 11 by the previous game would be caught here.
        for (int col = 0; col < kMaxColumns; ++col) {
            for (int row = 0; row < kMaxRows; ++row) {
                const Cell& cell = CellAt(col, row);
                const bool active = col < gameState.columns && row < gameState.rows;
                ASSERT_EQ(cell.present, active ? 1 : 0);
                ASSERT_EQ(cell.color >= 0 && cell.color < kColorCount, active);
                ASSERT_EQ(undoBoard.cells[col][row].color, cell.color) << "the undo board starts equal";
            }
        }
    }
}

TEST_F(NewGames, TheFeedColumnsAreFilledFromTheBottom) {
    options.gameStyle = Continuous;
    // Both positions start away from zero, so that the zeros below can only come from NewGame.
    gameState.feedIndex = 17;
    feedIndexBeforeMove = 9;
    NewGame(window);
    EXPECT_EQ(gameState.feedIndex, 0);
    EXPECT_EQ(feedIndexBeforeMove, 0);
    std::set<int> heights;
    for (int k = 0; k < kFeedColumns; ++k) {
        // The height is the unbroken run of colours from entry 0. Since everything above it must
        // be kNoColor, a column with a gap fails.
        int height = 0;
        while (height < gameState.rows && gameState.feed.columns[k][height] != kNoColor) ++height;
        EXPECT_GE(height, 1) << "column " << k;
        for (int e = 0; e < gameState.rows; ++e) {
            const int32_t entry = gameState.feed.columns[k][e];
            if (e < height) EXPECT_TRUE(entry >= 0 && entry < kColorCount) << "column " << k << " entry " << e;
            else EXPECT_EQ(entry, kNoColor) << "column " << k << " entry " << e;
        }
        heights.insert(height);
    }
    // This asks only that two columns differ in height, not for any particular spread.
    EXPECT_GT(heights.size(), 1u) << "the heights are drawn at random";
}

TEST_F(NewGames, StandardStylesLeaveTheFeedAlone) {
    options.gameStyle = Shift;
    gameState.feedIndex = 17;
    // 42 is no valid colour, so dealing the feed again could not put the same value back by
    // chance.
    gameState.feed.columns[3][4] = 42;
    NewGame(window);
    EXPECT_EQ(gameState.feedIndex, 17);
    EXPECT_EQ(gameState.feed.columns[3][4], 42);
}

TEST_F(NewGames, GuestModeDecidesWhetherTheGameCounts) {
    for (int32_t guest : {1, 0}) {
        options.guestMode = guest;
        // The leftovers of a played game are set again in each round, as the first NewGame has
        // already cleared them.
        undoAvailable = 1;
        CurrentScore() = 500;
        gameState.moveCount = 7;
        NewGame(window);
        EXPECT_EQ(gameStatus.guestGame, guest);
        EXPECT_EQ(gameState.countsForStats, 1 - guest);
        EXPECT_EQ(CurrentScore(), 0);
        EXPECT_EQ(gameState.moveCount, 0);
        EXPECT_EQ(undoAvailable, 0);
        EXPECT_EQ(scoreBeforeMove, 0);
    }
}

TEST_F(NewGames, TheSameSeedDealsTheSameBoard) {
    headless::SeedRandom(1234);
    NewGame(window);
    const std::vector<std::string> first = BoardRows();
    // The seed is copied because the second NewGame writes the same field. Comparing it as well as
    // the board tells a different seed from a different deal.
    const uint32_t seed = gameState.seed;
    headless::SeedRandom(1234);
    NewGame(window);
    EXPECT_EQ(gameState.seed, seed);
    EXPECT_EQ(BoardRows(), first);
}

TEST_F(NewGames, ANewGameErasesBelowTheHeaderOnly) {
    HDC dc = GetDC(window);
    const RECT all{0, 0, 240, 268};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The whole window is painted first, so a pixel that is still red afterwards was not touched
    // by NewGame.
    FillRect(dc, &all, red);
    DeleteObject(red);
    ReleaseDC(window, dc);
    NewGame(window);
    EXPECT_EQ(headless::WindowPixel(window, 5, 20), RGB(255, 0, 0)) << "the separator row stays";
    // The points read lie outside the grid: x = 5 is left of the first cell at 10, and (239, 267)
    // is beyond its last pixel (229, 263). No bubble can cover them, so they show the erased
    // background.
    EXPECT_EQ(headless::WindowPixel(window, 5, 21), RGB(255, 255, 255));
    EXPECT_EQ(headless::WindowPixel(window, 239, 267), RGB(255, 255, 255));
}

// In the five-colour boards each row is the one above moved by one, so no neighbours match.
// Changing the last B to A makes it equal both to the A on its left and to the A above it.
TEST_F(NewGames, HasMoveLooksAtSideAndStackedNeighboursOnly) {
    struct Case {
        std::vector<std::string> rows;
        int expected;
    } cases[] = {
        {{"AB", "BA"}, 0},            // equal colours touching only diagonally
        {{"AB", "AC"}, 1},            // one above the other
        {{"AA", "BC"}, 1},            // side by side
        {{"A.A", "...", "A.A"}, 0},   // empty cells never match
        {{"..", ".."}, 0},
        {{"ABCDE", "BCDEA", "CDEAB"}, 0},
        {{"ABCDE", "BCDEA", "CDEAA"}, 1},  // the last pair, in the corner the scan starts from
    };
    for (const Case& c : cases) {
        SetBoard(c.rows);
        EXPECT_EQ(HasMove(), c.expected) << testing::PrintToString(c.rows);
    }
}

TEST_F(BoardOperations, EachOperationLeavesTheFieldsItMustLeave) {
    SetBoard({"AB", "BA"});
    ComputeLayout(window);
    CellAt(0, 0).selected = 1;
    // The grid is 2 x 2, so this flag tells the two clearing calls apart: ClearSelection must
    // leave it, ClearBoard must reset it.
    CellAt(5, 5).selected = 1;  // outside the active grid
    // Copied after ComputeLayout, so that it holds the positions which ClearBoard has to keep.
    const Cell before = CellAt(1, 1);

    EmptyCell(0, 0);
    EXPECT_EQ(CellAt(0, 0).color, kNoColor);
    EXPECT_EQ(CellAt(0, 0).present, 0);
    EXPECT_EQ(CellAt(0, 0).selected, 1) << "emptying keeps the selected flag";

    selectedCount = 3;
    selectionActive = 1;
    selectionValue = 6;
    ClearSelection();
    EXPECT_EQ(selectedCount, 0);
    EXPECT_EQ(selectionActive, 0);
    EXPECT_EQ(selectionValue, 0);
    EXPECT_EQ(CellAt(0, 0).selected, 0);
    EXPECT_EQ(CellAt(5, 5).selected, 1) << "only the active grid is cleared";

    // The undo cell is given a bubble first, otherwise finding it empty after ClearBoard would
    // prove nothing.
    undoBoard.cells[1][1] = {3, 1};
    ClearBoard();
    EXPECT_EQ(CellAt(1, 1).x, before.x) << "clearing keeps the positions";
    EXPECT_EQ(CellAt(1, 1).y, before.y);
    EXPECT_EQ(CellAt(1, 1).color, kNoColor);
    EXPECT_EQ(CellAt(5, 5).selected, 0);
    EXPECT_EQ(undoBoard.cells[1][1].color, kNoColor);
    EXPECT_EQ(undoBoard.cells[1][1].present, 0);
}

TEST_F(BoardOperations, ResumingDropsAStaleSelection) {
    SetBoard({"AA", "BC"});
    CellAt(0, 0).selected = 1;
    CellAt(1, 0).selected = 1;
    // BigShift counts as a continuous style. The reset zeroes continuousLayout but not the style,
    // and ResumeGame must derive the flag from it again.
    gameState.style = BigShift;
    // One list of pointers serves both loops, so each value that is spoiled is also checked. A new
    // transient of this type need only be added here.
    int32_t* const transients[] = {&selectedCount,   &selectionValue,      &selectionActive,  &undoAvailable,
                                   &scoreBeforeMove, &feedIndexBeforeMove, &continuousLayout, &endBonus};
    for (int32_t* transient : transients) *transient = 0x5A5A5A5A;
    scoreBubbleShown = 1;
    displayBpp = 16;
    // This is not a real bitmap, only a non-null value for the reset to replace, so nothing may
    // draw with it in between.
    bubbleBitmap = reinterpret_cast<HBITMAP>(1);
    mainWnd = window;
    menuBar = window;
    // This flag is reset to 1 rather than 0, so it starts from the opposite value and stays out of
    // the list.
    firstStart = 0;

    ResetRuntimeState();
    for (int32_t* transient : transients) EXPECT_EQ(*transient, 0);
    EXPECT_EQ(scoreBubbleShown, 0);
    EXPECT_EQ(displayBpp, 0);
    EXPECT_EQ(bubbleBitmap, nullptr);
    EXPECT_EQ(bubbleSurface, nullptr);
    EXPECT_EQ(mainWnd, nullptr);
    EXPECT_EQ(menuBar, nullptr);
    EXPECT_EQ(firstStart, 1);

    ResumeGame();
    EXPECT_EQ(continuousLayout, 1);
    EXPECT_EQ(CellAt(0, 0).selected, 0);
    EXPECT_EQ(CellAt(1, 0).selected, 0);
    EXPECT_EQ(selectedCount, 0);
}
