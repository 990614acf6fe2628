// What the board screen shows: header, separator, board and the feed preview.
#include <cstdlib>
#include <iostream>

#include "engine/new_game.h"
#include "tests/game/play_fixture.h"

using BoardScreen = ScreenTest;
using HeaderInPlay = PlayTest;

namespace {

// A colour to fill the window with before drawing: what is still red afterwards was not touched.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// The pixels of a rectangle of the window, row by row.
std::vector<COLORREF> Area(HWND window, int left, int top, int right, int bottom) {
    // The left and top edges belong to the area, the right and bottom ones do not, so 66 to 105
    // gives 39 columns.
    std::vector<COLORREF> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) pixels.push_back(headless::WindowPixel(window, x, y));
    return pixels;
}

// Ink is any colour other than the background given. An empty list has none.
bool HasInk(const std::vector<COLORREF>& pixels, COLORREF background) {
    return std::any_of(pixels.begin(), pixels.end(), [&](COLORREF p) { return p != background; });
}

// The smallest rectangle of the window's area holding all its ink (every pixel not white).
RECT InkBox(HWND window, int left, int top, int right, int bottom) {
    // Starts inside out, so that the first ink pixel sets all four edges: one at 5,7 gives 5, 7,
    // 6, 8. An area without ink keeps left greater than right.
    RECT ink{right, bottom, left, top};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (headless::WindowPixel(window, x, y) == kWhite) continue;
            // The right and bottom edges lie one past the last ink, as is usual for a RECT.
            ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                   std::max<LONG>(ink.bottom, y + 1)};
        }
    }
    return ink;
}

}  // namespace

// Starts each game through the menu command and measures what is really on the screen. Standard
// comes first and last, so it is also drawn over the name of another style.
TEST_F(HeaderInPlay, EachNewGameNamesItsStyleOnTheScoresLineAtTheRight) {
    for (int32_t style : {Standard, BigShift, Continuous, Shift, Standard}) {
        options.gameStyle = style;
        SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
        headless::RunUntilIdle();
        // Splits the header at x 106, just past the score box, so each half's ink can be measured
        // by itself.
        const RECT score = InkBox(window, 0, 0, 106, 20), name = InkBox(window, 106, 0, 240, 20);
        EXPECT_EQ(name.top, score.top) << "style " << style;
        EXPECT_LE(name.bottom, 20) << "style " << style << ": above the separator";
        // The right edge is exclusive: 218 to 220 means that the last ink column is 217 to 219,
        // which leaves room for blank columns at the end of the last letter.
        EXPECT_GE(name.right, 218) << "style " << style << ": the name ends 20 pixels before the right edge";
        EXPECT_LE(name.right, 220) << "style " << style;
        EXPECT_TRUE(ShowsTheRecords()) << "style " << style << ": nothing of the last game's name";
    }
}

// Takes pictures of two names while no game is on, then uses them to recognise which name is shown
// during a game.
TEST_F(BoardScreen, TheStyleNameIsThatOfTheGameInPlayOrElseOfTheNextGame) {
    auto styleName = [&] {
        // Wiped before each drawing, or the ink of the previous name would be part of the picture.
        Fill(kWhite);
        DrawStyleName(window, dc);
        return Area(window, 112, 3, 240, 18);
    };
    gameStatus.gameInProgress = 0;
    options.gameStyle = BigShift;
    const std::vector<COLORREF> bigShift = styleName();
    options.gameStyle = Standard;
    const std::vector<COLORREF> standard = styleName();
    EXPECT_TRUE(HasInk(standard, kWhite));
    EXPECT_NE(standard, bigShift);

    gameStatus.gameInProgress = 1;
    // The options still say Standard here, so matching the BigShift picture proves that the game's
    // own style was used.
    gameState.style = BigShift;
    EXPECT_EQ(styleName(), bigShift) << "during a game its own style shows";
    gameState.style = 9;
    EXPECT_FALSE(HasInk(styleName(), kWhite)) << "no name for an unknown style";

    // The name ends 20 pixels before the right edge, in blue.
    gameState.style = Standard;
    Fill(kWhite);
    DrawStyleName(window, dc);
    EXPECT_FALSE(HasInk(Area(window, 220, 0, 240, 20), kWhite));
    const std::vector<COLORREF> ink = Area(window, 112, 3, 220, 18);
    // A COLORREF holds blue in its high byte, so this value is pure blue and not red.
    EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [](COLORREF p) { return p == 0xFF0000; }));
}

// The box spans x 66 to 104 and y 3 to 17. Red left inside means it was not cleared, while red at
// x 105 shows that the clearing stopped at its edge.
TEST_F(BoardScreen, TheScoreBoxIsClearedAndTheScoreWritten) {
    Fill(kRed);
    CurrentScore() = 0;
    DrawScoreHeader(window, dc);
    const std::vector<COLORREF> zero = Area(window, 66, 3, 105, 18);
    EXPECT_TRUE(HasInk(zero, kWhite));
    EXPECT_FALSE(std::count(zero.begin(), zero.end(), kRed)) << "the 39 x 15 box is cleared";
    EXPECT_EQ(Pixel(105, 10), kRed) << "nothing right of the box";
    CurrentScore() = 380;
    DrawScoreHeader(window, dc);
    // Drawn over the 0 without a new fill, as happens during play.
    EXPECT_NE(Area(window, 66, 3, 105, 18), zero);
    EXPECT_TRUE(HasInk(Area(window, 20, 3, 60, 18), kRed)) << "the label";
}

// The English label is wider than the Chinese one: the score moves right rather than touch it.
TEST_F(BoardScreen, TheScoreNeverTouchesItsLabel) {
    for (LANGID language : {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}) {
        headless::SetLanguage(language);
        Fill(kWhite);
        // A single digit, so there is no gap between digits that could be taken for the one after
        // the label.
        CurrentScore() = 8;
        DrawScoreHeader(window, dc);
        // The columns with ink, left to right; the widest run of blank ones is between the two.
        std::vector<int> inked;
        for (int x = 20; x < 105; ++x)
            if (HasInk(Area(window, x, 3, x + 1, 18), kWhite)) inked.push_back(x);
        int lastLabelInk = 0, firstScoreInk = 0;
        for (size_t i = 1; i < inked.size(); ++i) {
            // Compares the distance between neighbouring ink columns with the widest so far. With
            // ink at 60 and then at 66 the distance is 6, and these two columns become the label's
            // end and the score's start. Among equal gaps the leftmost wins.
            if (inked[i] - inked[i - 1] > firstScoreInk - lastLabelInk) {
                lastLabelInk = inked[i - 1];
                firstScoreInk = inked[i];
            }
        }
        // Stays 0 when fewer than two columns have ink, which would make the gap below
        // meaningless.
        ASSERT_GT(firstScoreInk, 0) << language;
        // The distance counts one more than the blank columns between: 60 to 66 leaves 5, the
        // least allowed.
        EXPECT_GE(firstScoreInk - lastLabelInk - 1, 5) << language;
        if (PRIMARYLANGID(language) == LANG_CHINESE) {
            EXPECT_GE(firstScoreInk, 66) << "in Chinese it stands where it always did";
        }
    }
}

// Each entry is a colour or -1 for none. Entries of -1 take no room, so the bubbles that are there
// stand side by side around the middle.
TEST_F(BoardScreen, TheFeedPreviewShowsTheNextColumnCentredAndPacked) {
    options.gameStyle = Continuous;
    NewGame(window);
    struct Case {
        std::vector<int32_t> entries;
        std::vector<int32_t> shown;
    } cases[] = {
        {{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}},
        {{2, -1, 4, -1, -1, -1, -1, -1, -1, -1, -1}, {2, 4}},
        {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {}},
    };
    for (const Case& c : cases) {
        // Overwrites the feed column that is next in turn, which is the one the preview shows.
        std::copy(c.entries.begin(), c.entries.end(), gameState.feed.columns[gameState.feedIndex]);
        Fill(kRed);
        PrepareBubbleSet();
        DrawFeedPreview(dc);
        for (int x = 0; x < 240; ++x) ASSERT_EQ(Pixel(x, 248), kBlack) << "the feed line, x " << x;
        EXPECT_EQ(Pixel(10, 249), kRed) << "the rows between the line and the strip stay";
        // Each small bubble is 14 pixels wide. Two of them start at (240 - 28) / 2 = 106, so they
        // stand at 106 and 120; a full column of 11 starts at 43.
        const int start = (240 - 14 * static_cast<int>(c.shown.size())) / 2;
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_TRUE(ShowsSetArea(start + 14 * static_cast<int>(i), 251, 14 * c.shown[i], 60, 14, 14)) << i;
        if (c.shown.empty()) {
            // With no bubbles to show, the strip is still cleared to white from row 251 down.
            EXPECT_FALSE(HasInk(Area(window, 0, 251, 240, 268), kWhite));
        }
    }
    EXPECT_EQ((240 - 14 * 11) / 2, 43);

    // Only the layout flag changes; the feed and the style keep their values, so the flag alone
    // decides whether there is a strip.
    continuousLayout = 0;
    Fill(kRed);
    DrawFeedPreview(dc);
    EXPECT_EQ(Pixel(10, 260), kRed) << "the standard styles have no strip";
}

// The selected cell is an A with a B above and a B to its left, so the outline passes through its
// upper left corner. Cell 0,0 is an A too and must match the first picture of the set.
TEST_F(BoardScreen, ARepaintDrawsEveryCellTheSeparatorAndTheOutline) {
    LayBoard({"ABAB", "BAAB", "ABBA"});
    SelectAt(1, 1);
    Fill(kRed);
    PaintMainWindow(window);
    for (int x = 0; x < 240; ++x) ASSERT_EQ(Pixel(x, 20), kBlack) << "separator at x " << x;
    EXPECT_TRUE(ShowsSetArea(CellAt(0, 0).x, CellAt(0, 0).y, 0, 0, 20, 20));
    EXPECT_EQ(Pixel(CellAt(1, 1).x, CellAt(1, 1).y), kBlack) << "the outline's corner";
}

// On the first paint the program reads the display's colour depth and picks a bubble set to suit
// it, leaving the board for a later paint. Eight bits are still enough to keep set 2; four bits
// switch to set 1.
TEST_F(BoardScreen, TheFirstPaintOnlyLooksAtTheDisplay) {
    struct Case {
        const char* colors;
        int32_t bubbleSet;
    } cases[] = {{"16", 2}, {"8", 2}, {"4", 1}};
    for (const Case& c : cases) {
        setenv("GLOBBOLINO_COLORS", c.colors, 1);
        // Run again for each case while the variable is set, so that the device starts with that
        // colour depth. The variable is removed right afterwards, to keep it from reaching other
        // tests.
        SetUp();
        unsetenv("GLOBBOLINO_COLORS");
        firstStart = 1;
        // Cleared so that the depth checked below must come from this paint and not from an
        // earlier one.
        displayBpp = 0;
        options.bubbleSetIndex = 2;
        LayBoard({"AB", "BA"});
        Fill(kRed);
        PaintMainWindow(window);
        EXPECT_EQ(displayBpp, std::atoi(c.colors));
        EXPECT_EQ(options.bubbleSetIndex, c.bubbleSet) << "below 8 bits the grey set is used";
        // A point inside the first cell, away from its edges, still has the fill colour.
        EXPECT_EQ(Pixel(CellAt(0, 0).x + 5, CellAt(0, 0).y + 5), kRed) << "the board is not drawn";
        ReleaseDC(window, dc);
    }
}

TEST_F(BoardScreen, AFullBoardWithASelectionInEachSet) {
    for (int32_t set : {0, 1}) {
        bubbleBitmap = nullptr;  // the set is loaded afresh
        options.bubbleSetIndex = set;
        options.gameStyle = Continuous;
        // The same seed for both sets, so that their pictures can be compared bubble by bubble.
        headless::SeedRandom(7);
        NewGame(window);
        // The first cell, reading row by row, that has a neighbour of its colour to its right.
        int column = 0, row = 0;
        // Both loops skip their step once a match is found, so column and row stay on it: a match
        // at column 3 of row 2 leaves exactly 3 and 2. The last column is not tried as a left
        // cell, since it has no neighbour to its right.
        for (bool found = false; !found && row < gameState.rows; found || ++row)
            for (column = 0; column + 1 < gameState.columns && !found; found || ++column)
                found = CellAt(column, row).color == CellAt(column + 1, row).color;
        SelectAt(column, row);
        PaintMainWindow(window);
        ShowScoreBubble(dc, 1);
        const std::filesystem::path picture = root / ("board-set-" + std::to_string(set) + ".png");
        ASSERT_TRUE(headless::SaveScreen(picture)) << picture;
        std::cout << "the board as the player sees it: " << picture.string() << "\n";
        // The bubbles stand 20 pixels apart in the set by colour, so colour 3 is taken from x 60.
        // This also checks that the board was drawn from the set chosen for this round.
        EXPECT_TRUE(ShowsSetArea(CellAt(10, 0).x, CellAt(10, 0).y, 20 * CellAt(10, 0).color, 0, 20, 20));
        EXPECT_EQ(scoreBubbleShown, 1);
        // The score bubble goes before the selection it belongs to, and the next set starts with
        // neither.
        HideScoreBubble(dc);
        ClearSelection();
    }
}
