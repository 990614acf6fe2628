// The board by keys: the board cursor, the action button as a tap, the back key, and the
// commands' keys in the program's own loop.
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "presentation/board_cursor.h"
#include "tests/game/play_fixture.h"
#include "tests/game/player_taps.h"

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void Press(UINT vk) {
    headless::Key(vk);
    headless::Key(vk, false);
    headless::RunUntilIdle();
}

std::vector<char> FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first cell, column by column, with a neighbour of its colour below or to its right.
bool FindMove(int* column, int* row) {
    for (int c = 0; c < gameState.columns; ++c) {
        for (int r = 0; r < gameState.rows; ++r) {
            const Cell& cell = CellAt(c, r);
            if (!cell.present) continue;
            if ((r + 1 < gameState.rows && CellAt(c, r + 1).color == cell.color) ||
                (c + 1 < gameState.columns && CellAt(c + 1, r).color == cell.color)) {
                *column = c;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

class BoardKeys : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        testWindowProc = MainWndProc;
    }

    // The direction keys that bring the cursor to a cell, showing it first if it is hidden.
    static void CursorTo(int column, int row) {
        if (!boardCursor.shown) Press(VK_RIGHT);
        for (int presses = 0; presses < 2 * (kMaxColumns + kMaxRows); ++presses) {
            if (boardCursor.column != column) Press(boardCursor.column < column ? VK_RIGHT : VK_LEFT);
            else if (boardCursor.row != row) Press(boardCursor.row < row ? VK_DOWN : VK_UP);
        }
        ASSERT_EQ(boardCursor.column, column);
        ASSERT_EQ(boardCursor.row, row);
    }

    // Plays the dealt game to its end, every move the first one column by column, by keys or by
    // taps; the result dialog is closed with its ok once it has shown.
    void PlayToTheEnd(bool byKeys, std::u16string* resultTitle) {
        headless::WhenIdle([resultTitle] {
            *resultTitle = ActiveTitle();
            SendMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
        });
        int column = 0, row = 0;
        for (int moves = 0; gameStatus.gameInProgress && moves < 100 && FindMove(&column, &row); ++moves) {
            if (byKeys) {
                CursorTo(column, row);
                Press(VK_RETURN);
                headless::AdvanceClock(kSelectionTimerDelay);
                Press(moves % 2 ? VK_SPACE : VK_RETURN);
            } else {
                TapCellAt(column, row);
                headless::AdvanceClock(kSelectionTimerDelay);
                TapCellAt(column, row);
            }
        }
    }

    // The pixel of the composed screen at a point of the main window's client area.
    static COLORREF ScreenAt(int x, int y) { return headless::ScreenPixel(x, y + headless::kBarHeight); }

    std::filesystem::path StateFile() const { return root / "Windows" / "Globbolino.dat"; }
};

}  // namespace

// ----- the cursor on the screen -----

// The cursor's marks fill the cell's blank corners, clear of the edge where the outline runs and
// of the bubble, which stays whole, in colours the outline never has; so too on the grey set
// and on a screen of 16 greys.
TEST_F(BoardKeys, TheCursorMarksTheCellWithoutTouchingItsBubbleOrLookingLikeTheOutline) {
    const struct {
        const char* colors;
        int32_t set;
    } cases[] = {{"16", 0}, {"16", 1}, {"4", 1}};
    for (const auto& c : cases) {
        setenv("GLOBBOLINO_COLORS", c.colors, 1);
        ReleaseDC(window, dc);
        SetUp();
        unsetenv("GLOBBOLINO_COLORS");
        options.bubbleSetIndex = c.set;
        bubbleBitmap = nullptr;
        Deal({"AABCDE.", "ABCDE.A"});
        SCOPED_TRACE(std::string(c.colors) + " bits, set " + std::to_string(c.set));
        auto pixels = [](const Cell& cell) {
            std::vector<COLORREF> square;
            for (int y = 0; y < kCellSize; ++y)
                for (int x = 0; x < kCellSize; ++x) square.push_back(ScreenAt(cell.x + x, cell.y + y));
            return square;
        };
        auto edge = [](const std::vector<COLORREF>& square) {
            std::vector<COLORREF> ring;
            for (int i = 0; i < kCellSize; ++i)
                for (int at : {i, (kCellSize - 1) * kCellSize + i, i * kCellSize, i * kCellSize + kCellSize - 1})
                    ring.push_back(square[at]);
            return ring;
        };
        const Cell& centre = CellAt(3, 1);
        const std::vector<COLORREF> plainCentre = pixels(centre);
        Press(VK_RETURN);  // shows the cursor on (3, 1)
        EXPECT_EQ(edge(pixels(centre)), edge(plainCentre)) << "the edge, where an outline runs, stays the cell's";
        CursorTo(0, 0);
        Press(VK_RETURN);  // selects the three A's, the cursor on one of them
        headless::AdvanceClock(kSelectionTimerDelay);
        const Cell& cell = CellAt(0, 0);
        const COLORREF outline = ScreenAt(cell.x, cell.y);
        const COLORREF outer = ScreenAt(cell.x + 1, cell.y + 1), inner = ScreenAt(cell.x + 2, cell.y + 2);
        EXPECT_EQ(outline, kBlack);
        for (COLORREF mark : {outer, inner}) {
            EXPECT_NE(mark, outline);
            EXPECT_NE(mark, kWhite);
        }
        EXPECT_NE(outer, inner);
        // On every kind of cell, the marks show in the same colours in all four corners, and
        // every pixel of the bubble is as it was.
        for (int column = 0; column < gameState.columns; ++column) {
            const Cell& under = CellAt(column, 1);
            const std::vector<COLORREF> plain = pixels(under);
            CursorTo(column, 1);
            const std::vector<COLORREF> marked = pixels(under);
            int hidden = 0;
            for (size_t i = 0; i < plain.size(); ++i) hidden += plain[i] != kWhite && marked[i] != plain[i];
            EXPECT_EQ(hidden, 0) << "pixels of the bubble in column " << column << " changed";
            for (int x : {1, kCellSize - 2}) {
                for (int y : {1, kCellSize - 2}) {
                    EXPECT_EQ(ScreenAt(under.x + x, under.y + y), outer) << "column " << column << " at " << x << "," << y;
                    EXPECT_EQ(ScreenAt(under.x + (x == 1 ? 2 : x - 1), under.y + (y == 1 ? 2 : y - 1)), inner)
                        << "column " << column << " at " << x << "," << y;
                }
            }
        }
    }
}

// A full board (11 x 12) without a move but for a group of four E's at the top left, whose
// score bubble covers the cells (0, 0) and (0, 1), and a pair at the bottom right.
std::vector<std::string> TopLeftGroupBoard() {
    std::vector<std::string> rows(12, std::string(11, 'A'));
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 11; ++c) rows[r][c] = static_cast<char>('A' + (c + 2 * r) % 5);
    rows[0][0] = rows[0][1] = rows[1][0] = 'E';
    rows[11][10] = rows[11][9];
    return rows;
}

// Moves over a selection under its score bubble and beside it, the back key and a pop: each
// time the screen is what a repaint of the records draws, so no mark is left behind, every
// cell comes back as the board draws it, and the score bubble stays on top.
TEST_F(BoardKeys, TheCursorLeavesNoTraceAndStaysUnderTheScoreBubble) {
    Deal(TopLeftGroupBoard());
    const std::vector<COLORREF> plain = Shown();
    Press(VK_DOWN);
    ASSERT_EQ(boardCursor.shown, 1);
    EXPECT_FALSE(SameScreen(plain, Shown())) << "the cursor shows";
    CursorTo(0, 1);
    Press(VK_RETURN);
    headless::AdvanceClock(kSelectionTimerDelay);
    ASSERT_EQ(scoreBubbleShown, 1);
    const Cell& covered = CellAt(0, 1);
    ASSERT_LT(covered.y, scoreBubbleRect.bottom);
    EXPECT_TRUE(ShowsTheRecords());
    for (UINT key : {VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, VK_DOWN, VK_UP, VK_UP}) {
        Press(key);
        ASSERT_EQ(scoreBubbleShown, 1);
        EXPECT_TRUE(ShowsTheRecords()) << "after key " << key << " to " << boardCursor.column << "," << boardCursor.row;
    }
    Press(VK_ESCAPE);
    EXPECT_EQ(selectionActive, 0);
    EXPECT_TRUE(ShowsTheRecords()) << "after the back key";
    Press(VK_RETURN);
    headless::AdvanceClock(kSelectionTimerDelay);
    Press(VK_RETURN);
    EXPECT_EQ(CurrentScore(), 12);
    EXPECT_TRUE(ShowsTheRecords()) << "after the pop";
    Press(VK_RIGHT);
    EXPECT_TRUE(ShowsTheRecords()) << "after a move off the popped cell";
    Press(VK_LEFT);
    const std::vector<COLORREF> withCursor = Shown();
    TapScreen(3, 150);  // a tap beside the grid hides the cursor
    EXPECT_EQ(boardCursor.shown, 0);
    EXPECT_FALSE(SameScreen(withCursor, Shown()));
    EXPECT_TRUE(ShowsTheRecords()) << "after it went";
}

// While the pop's frames stay on the screen, the cursor shows over its cell's frame.
TEST_F(BoardKeys, ThePopFramesShowTheCursor) {
    Deal({"AAB", "CDB", "CDE"});
    CursorTo(0, 0);
    Press(VK_RETURN);
    const Cell& cell = CellAt(0, 0);
    const COLORREF mark = Pixel(cell.x + 2, cell.y + 2);
    AnimatePop(dc, 0);
    EXPECT_TRUE(ShowsSetArea(cell.x + 5, cell.y + 5, 5, 25, 10, 10)) << "the small frame";
    EXPECT_EQ(Pixel(cell.x + 2, cell.y + 2), mark);
    EXPECT_EQ(Pixel(cell.x + 17, cell.y + 17), mark);
}

TEST_F(BoardKeys, AStylusTapHidesTheCursor) {
    Deal({"AAB", "CDB", "CDE"});
    const std::vector<COLORREF> plain = Shown();
    Press(VK_LEFT);
    ASSERT_EQ(boardCursor.shown, 1);
    TapScreen(3, 150);  // beside the grid
    EXPECT_EQ(boardCursor.shown, 0);
    EXPECT_TRUE(SameScreen(plain, Shown()));
    Press(VK_LEFT);
    EXPECT_EQ(boardCursor.shown, 1) << "the next key shows it again";
}

// ----- where the cursor goes -----

TEST_F(BoardKeys, TheDirectionPadMovesCellByCellOverEmptyCellsToTheEdges) {
    const struct {
        std::vector<std::string> board;
        bool select;  // a tap on (0, 2) first
        std::vector<UINT> keys;
        int column, row;
    } cases[] = {
        {{".....", "..A..", "AABBA"}, false, {VK_UP}, 2, 1},  // the first key only shows it
        {{".....", "..A..", "AABBA"}, false, {VK_UP, VK_LEFT, VK_LEFT, VK_LEFT}, 0, 1},
        {{".....", "..A..", "AABBA"}, false, {VK_UP, VK_UP, VK_UP, VK_UP}, 2, 0},
        {{".....", "..A..", "AABBA"}, false, {VK_UP, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN}, 4, 2},
        {{".....", "..A..", "AABBA"}, true, {VK_RIGHT}, 0, 2},  // on the selection's first cell
        {{"...", "...", ".AB"}, false, {VK_DOWN}, 1, 2},        // the bubble nearest the centre
        {{"...", "...", "..."}, false, {VK_DOWN, VK_DOWN}, 1, 2},
    };
    for (const auto& c : cases) {
        boardCursor = {};
        ClearSelection();
        Deal(c.board);
        if (c.select) TapCellAt(0, 2);
        for (UINT key : c.keys) Press(key);
        EXPECT_EQ(boardCursor.column, c.column) << c.board[2] << " after " << c.keys.size() << " keys";
        EXPECT_EQ(boardCursor.row, c.row) << c.board[2] << " after " << c.keys.size() << " keys";
    }
}

// When the bubble under the cursor goes, the cursor goes to the nearest bubble, by the distance
// between the cells' centres; of those as near the lower, then the one further right.
TEST_F(BoardKeys, ACursorWhoseBubbleWentFindsTheNearestOne) {
    const struct {
        std::vector<std::string> board;  // '*' the cursor, on a cell that lost its bubble
        int column, row;
    } cases[] = {
        {{"A.", ".*"}, 0, 0},
        {{".A.", "B*C"}, 2, 1},
        {{"B..", "...", "..*", ".A."}, 1, 3},
        {{"..", ".*"}, 1, 1},  // nothing left: it stays
    };
    for (const auto& c : cases) {
        std::vector<std::string> rows = c.board;
        int column = 0, row = 0;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            if (const size_t at = rows[r].find('*'); at != std::string::npos) column = static_cast<int>(at), row = r;
        rows[row][column] = '.';
        Deal(rows);
        boardCursor = {1, column, row, 1};
        SettleBoardCursor(dc);
        EXPECT_EQ(boardCursor.column, c.column) << c.board[0];
        EXPECT_EQ(boardCursor.row, c.row) << c.board[0];
    }
}

TEST_F(BoardKeys, AfterAPopAnUndoAndANewGameTheCursorIsOnABubble) {
    Deal({"BCB", "AAB"});
    CursorTo(0, 1);
    Press(VK_RETURN);
    Press(VK_RETURN);
    ASSERT_EQ(BoardRows(), (std::vector<std::string>{"..B", "BCB"}));
    EXPECT_EQ(boardCursor.column, 0) << "the bubble that fell into its cell";
    EXPECT_EQ(boardCursor.row, 1);
    CursorTo(0, 0);  // onto an empty cell, where it may stay
    InvalidateRect(window, nullptr, TRUE);
    headless::RunUntilIdle();
    EXPECT_EQ(boardCursor.row, 0);

    Deal({"AA", "BC"});
    CursorTo(1, 0);
    Press(VK_RETURN);
    headless::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
    Press(VK_RETURN);  // the pair goes, and the game with it
    EXPECT_EQ(gameStatus.gameInProgress, 0);
    EXPECT_EQ(boardCursor.column, 1);
    EXPECT_EQ(boardCursor.row, 1);
    SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
    headless::RunUntilIdle();
    EXPECT_EQ(boardCursor.shown, 1);
    EXPECT_TRUE(ShowsTheRecords()) << "drawn on the new board";
}

// ----- the action button and the back key -----

// A whole game by keys leaves everything as the same game played by taps: the state file byte
// for byte, the sounds, the statistics and the result dialog.
TEST_F(BoardKeys, AGameByKeysEndsAsTheSameGameByTaps) {
    const struct {
        int32_t style;
        std::vector<std::string> board;
    } cases[] = {
        {Standard, {"ABBAC", "ACCAB", "DDCAB", "EDCEE"}},
        {Continuous, {"ABBA", "ACCA", "DDCE"}},
    };
    for (const auto& c : cases) {
        std::vector<char> savedByTaps;
        std::vector<std::string> soundsByTaps;
        std::u16string titleByTaps;
        for (bool byKeys : {false, true}) {
            ReleaseDC(window, dc);
            SetUp();
            srand(7);
            for (int k = 0; k < kFeedColumns; ++k)
                for (int e = 0; e < kMaxRows; ++e) gameState.feed.columns[k][e] = e == 0 ? k % 5 : kNoColor;
            Deal(c.board, c.style);
            std::u16string title;
            PlayToTheEnd(byKeys, &title);
            EXPECT_EQ(gameStatus.gameInProgress, 0) << "style " << c.style;
            EXPECT_NE(title, u"Globbolino") << "a result dialog";
            if (!byKeys) {
                savedByTaps = FileBytes(StateFile());
                soundsByTaps = headless::SoundsPlayed();
                titleByTaps = title;
                continue;
            }
            EXPECT_EQ(boardCursor.shown, 1);
            EXPECT_EQ(title, titleByTaps);
            EXPECT_EQ(headless::SoundsPlayed(), soundsByTaps) << "style " << c.style;
            EXPECT_TRUE(FileBytes(StateFile()) == savedByTaps) << "style " << c.style;
            EXPECT_FALSE(savedByTaps.empty());
        }
    }
}

TEST_F(BoardKeys, TheActionButtonTapsOnceWhenHeldAndTheBackKeyClearsTheSelection) {
    Deal({"AAB", "CDB", "CDE"});
    CursorTo(0, 0);
    headless::Key(VK_RETURN);
    headless::Key(VK_RETURN);  // held: a repeat
    headless::Key(VK_RETURN, false);
    headless::RunUntilIdle();
    EXPECT_EQ(selectionActive, 1) << "selected, not popped";
    headless::AdvanceClock(kSelectionTimerDelay);
    const size_t sounds = headless::SoundsPlayed().size();
    Press(VK_ESCAPE);
    EXPECT_EQ(selectionActive, 0);
    EXPECT_EQ(scoreBubbleShown, 0);
    EXPECT_EQ(BoardRows()[0], "AAB") << "the board stays";
    EXPECT_EQ(headless::SoundsPlayed().size(), sounds);
    EXPECT_TRUE(ShowsTheRecords());
    Press(VK_ESCAPE);  // nothing to clear
    EXPECT_EQ(CurrentScore(), 0);
}

// ----- the commands' keys, in the program's own loop -----

namespace {

class CommandKeys : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ClearAllRecords();
    }

    // The program, each step acting once its loop has nothing left to do. The first step finds
    // a standard game with a pair at the top left, and the question before a new game on.
    static void Run(const std::vector<std::function<void()>>& steps) {
        headless::WhenIdle([] {
            options.confirmNewGame = 1;
            SetBoard({"AAB", "CDB", "CDE"});
            ComputeLayout(mainWnd);
            InvalidateRect(mainWnd, nullptr, TRUE);
        });
        for (const auto& step : steps) headless::WhenIdle(step);
        WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW);
    }

    // A key pressed with these held, handed to the program as a quick host does: all let go
    // before its loop takes the first.
    static void Keys(std::vector<UINT> held, UINT vk) {
        for (UINT modifier : held) headless::Key(modifier);
        headless::Key(vk);
        headless::Key(vk, false);
        for (UINT modifier : held) headless::Key(modifier, false);
    }

    // The cursor onto the pair at the top left (it shows in the middle), selecting and popping it.
    static void PopThePairByKeys() {
        for (UINT vk : {VK_DOWN, VK_LEFT, VK_UP, VK_RETURN, VK_RETURN}) Keys({}, vk);
    }

    static std::u16string Text(UINT id) {
        WCHAR text[64] = {0};
        LoadStringW(GetModuleHandleW(nullptr), id, text, 64);
        return text;
    }

    static std::u16string ActiveTitle() {
        WCHAR title[64] = {0};
        GetWindowTextW(GetActiveWindow(), title, 64);
        return title;
    }
};

}  // namespace

TEST_F(CommandKeys, CtrlZAndBackspaceTakeAPopBack) {
    const struct {
        std::vector<UINT> held;
        UINT vk;
    } cases[] = {{{VK_CONTROL}, 'Z'}, {{}, VK_BACK}};
    for (const auto& c : cases) {
        SetUp();
        int32_t scoreAfterPop = -1;
        Run({PopThePairByKeys,
             [&] {
                 scoreAfterPop = CurrentScore();
                 EXPECT_TRUE(headless::MenuBarButtonEnabled(IDM_UNDO));
                 Keys(c.held, c.vk);
             },
             [&] {
                 EXPECT_EQ(CurrentScore(), 0) << c.vk;
                 EXPECT_EQ(BoardRows()[0], "AAB") << c.vk;
                 EXPECT_FALSE(headless::MenuBarButtonEnabled(IDM_UNDO));
                 EXPECT_EQ(headless::SoundsPlayed().back(), "resource wav_undo");
             }});
        EXPECT_EQ(scoreAfterPop, 2) << c.vk;
    }
}

// F2 and Ctrl+N ask first, as the menu's New game does: yes deals the next game, no keeps this one.
TEST_F(CommandKeys, F2AndCtrlNStartANewGameAfterAsking) {
    const struct {
        std::vector<UINT> held;
        UINT vk;
        int answer;
    } cases[] = {{{}, VK_F2, IDYES}, {{}, VK_F2, IDNO}, {{VK_CONTROL}, 'N', IDYES}, {{VK_CONTROL}, 'N', IDNO}};
    for (const auto& c : cases) {
        SetUp();
        std::u16string asked;
        bool sameGame = false;
        Run({[&] { Keys(c.held, c.vk); },
             [&] {
                 asked = ActiveTitle();
                 SendMessageW(GetActiveWindow(), WM_COMMAND, c.answer, 0);
             },
             [&] { sameGame = gameState.columns == 3 && BoardRows()[0] == "AAB"; }});
        EXPECT_EQ(asked, Text(IDS_NEW_GAME_CAPTION)) << c.vk;
        EXPECT_EQ(sameGame, c.answer == IDNO) << c.vk << " answered " << c.answer;
    }
}

TEST_F(CommandKeys, CtrlQClosesTheProgramWithTheGameSaved) {
    Run({PopThePairByKeys, [] { Keys({VK_CONTROL}, 'Q'); }});
    EXPECT_FALSE(IsWindow(mainWnd));
    ResetRuntimeState();
    LoadState();
    EXPECT_EQ(CurrentScore(), 2) << "the pop is in the state file";
}

// Ctrl+Q closes the program from a menu, the options with a change made and a question as well,
// each closed first as its cancel does: the game and the options are saved as they were.
TEST_F(CommandKeys, CtrlQClosesTheProgramFromAMenuOrADialogAsItsCancelDoes) {
    const struct {
        const char* where;
        std::vector<std::function<void()>> open;
    } cases[] = {
        {"menu", {[] { player::TapMenuButton(IDM_GAME_MENU); }}},
        {"options",
         {[] { player::TapMenuButton(IDM_GAME_MENU); }, [] { player::TapPopupItem(player::Item::Lower); },
          [] {
              Keys({}, VK_TAB);
              Keys({}, VK_SPACE);
          }}},
        {"question", {[] { Keys({}, VK_F2); }}},
    };
    for (const auto& c : cases) {
        SetUp();
        std::vector<std::function<void()>> steps = {[] { SaveState(); }};
        steps.insert(steps.end(), c.open.begin(), c.open.end());
        Options before{};
        bool ranOn = false;
        steps.push_back([&] {
            before = options;
            Keys({VK_CONTROL}, 'Q');
        });
        steps.push_back([&] { ranOn = true; });
        Run(steps);
        EXPECT_FALSE(ranOn) << c.where << ": the program ran on after Ctrl+Q";
        EXPECT_FALSE(IsWindow(mainWnd)) << c.where;
        ResetRuntimeState();
        LoadState();
        EXPECT_EQ(std::memcmp(&options, &before, sizeof options), 0) << c.where << ": the options were changed";
        EXPECT_EQ(gameState.columns, 3) << c.where << ": no new game";
        EXPECT_EQ(BoardRows()[0], "AAB") << c.where;
    }
}

TEST_F(CommandKeys, NoCommandKeyActsWhileAMenuOrADialogIsOpen) {
    std::u16string dialog;
    Run({[] { player::TapMenuButton(IDM_GAME_MENU); },
         [] { Keys({}, VK_F2); },
         [] {
             EXPECT_EQ(ActiveTitle(), u"Globbolino") << "no question";
             ASSERT_NE(FindWindowW(u"PopupMenu", nullptr), nullptr);
             player::TapPopupItem(player::Item::Lower);  // Options
         },
         [&] {
             dialog = ActiveTitle();
             Keys({}, VK_F2);
             Keys({VK_CONTROL}, 'N');
             Keys({VK_CONTROL}, 'Z');
         },
         [&] {
             EXPECT_EQ(ActiveTitle(), dialog) << "no question over the dialog";
             SendMessageW(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
         },
         [] {
             EXPECT_EQ(gameState.columns, 3) << "no new game";
             EXPECT_EQ(BoardRows()[0], "AAB");
         }});
    EXPECT_NE(dialog, u"Globbolino");
    EXPECT_NE(dialog, u"");
}
