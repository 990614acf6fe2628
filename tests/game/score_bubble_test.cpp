// The outline of a selected group and its score bubble.
#include <set>

#include "tests/game/play_fixture.h"

using Outline = ScreenTest;
using ScoreBubble = ScreenTest;
using ScoreBubbleInPlay = PlayTest;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// The black pixels of the window's grid area, as (x, y) pairs.
std::vector<std::pair<int, int>> BlackPixels(HWND window) {
    // The scan goes row by row, so two equal outlines give equal lists and the tests can compare
    // them directly.
    std::vector<std::pair<int, int>> black;
    for (int y = 20; y < 268; ++y)
        for (int x = 0; x < 240; ++x)
            if (headless::WindowPixel(window, x, y) == kBlack) black.emplace_back(x, y);
    return black;
}

// The dark pixels inside the score bubble's outline, as (x, y) pairs.
std::vector<std::pair<int, int>> InkInBubble(HWND window) {
    const RECT& r = scoreBubbleRect;
    std::vector<std::pair<int, int>> ink;
    // The margin of 5 keeps the black outline out. In a bubble 25 wide, the corner of the smaller
    // square is about 10.6 from the centre, inside the radius of 12.5.
    for (int y = r.top + 5; y < r.bottom - 5; ++y) {
        for (int x = r.left + 5; x < r.right - 5; ++x) {
            const COLORREF p = headless::WindowPixel(window, x, y);
            // Dark means that the three channels average below 128. The coloured fills add up to
            // at least 175 + 175 + 255 = 605, well above 384, so only the number counts as ink.
            if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 128) ink.emplace_back(x, y);
        }
    }
    return ink;
}

}  // namespace

TEST_F(ScoreBubbleInPlay, ItShowsWhatThePopIsWorth) {
    struct Case {
        // A group of n is worth n * (n - 1): 2 * 1, 3 * 2 and 4 * 3. The last value has two
        // digits, so it must cover more columns.
        std::string row;  // the group at its left
        int columns;      // of ink the number takes at least
    } cases[] = {{"AABCBC", 3}, {"AAABCB", 3}, {"AAAABC", 7}};  // 2, 6 and 12
    std::vector<std::vector<std::pair<int, int>>> numbers;
    for (const Case& c : cases) {
        Deal({c.row});
        TapCellAt(0, 0);
        // The tap only selects; the bubble comes when the selection timer runs out.
        headless::AdvanceClock(kSelectionTimerDelay);
        ASSERT_EQ(scoreBubbleShown, 1);
        numbers.push_back(InkInBubble(window));
        std::set<int> columns;
        for (const auto& [x, y] : numbers.back()) columns.insert(x);
        EXPECT_GE(static_cast<int>(columns.size()), c.columns) << c.row << ": its number, in dark ink";
        // A tap beside the board drops the selection, so the next deal does not start with this
        // bubble showing.
        TapScreen(120, 10 + headless::kBarHeight);
    }
    EXPECT_NE(numbers[0], numbers[1]) << "2 and 6 look different";
    EXPECT_NE(numbers[1], numbers[2]) << "6 and 12 look different";
}

TEST_F(Outline, AnLOfThreeGetsOneDotClosingItsInnerCorner) {
    LayBoard({"BA", "AA"});
    SelectAt(1, 0);
    // The board is wiped after selecting, so any black pixel found later was drawn by the outline.
    Fill(kWhite);
    DrawSelectionOutline(dc);
    // The cells to the left and above are selected, so this cell draws no edge on those sides, but
    // the B diagonally above is not selected. The edges of the two neighbours stop just short of
    // this pixel, and the dot joins them.
    const Cell& inner = CellAt(1, 1);
    EXPECT_EQ(Pixel(inner.x, inner.y), kBlack) << "the dot";
    EXPECT_EQ(Pixel(inner.x + 1, inner.y), kWhite) << "no edge between two selected cells";
    EXPECT_EQ(Pixel(inner.x, inner.y + 1), kWhite);
    const Cell& top = CellAt(1, 0);
    for (int x = top.x; x < top.x + 20; ++x) EXPECT_EQ(Pixel(x, top.y), kBlack) << "top edge";
    // Edges lie inside their own cell: with cells 20 wide, the right edge is at x + 19.
    for (int y = top.y; y < top.y + 20; ++y) EXPECT_EQ(Pixel(top.x + 19, y), kBlack) << "right edge";
}

TEST_F(Outline, ASquareOfFourHasNoDots) {
    LayBoard({"AA", "AA"});
    SelectAt(0, 0);
    Fill(kWhite);
    DrawSelectionOutline(dc);
    const Cell& inner = CellAt(1, 1);
    EXPECT_EQ(Pixel(inner.x, inner.y), kWhite);
    EXPECT_EQ(Pixel(inner.x - 1, inner.y - 1), kWhite);
    // The square is 40 by 40 pixels. Four sides of 40 count each corner twice, so the border has
    // 160 - 4 = 156 pixels.
    EXPECT_EQ(BlackPixels(window).size(), 4u * 40 - 4) << "just the square's border";
}

TEST_F(Outline, CellByCellAndWholeTheOutlineIsTheSame) {
    // The group winds around two enclosed B cells, at (1, 1) and (3, 2), so it has inner edges and
    // many inner corners. The pair of A at the bottom left is cut off from it and stays
    // unselected.
    LayBoard({"AAB.A", "ABAAA", "AAABA", "BBAAA", "AACAB"});
    SelectAt(0, 0);
    Fill(kWhite);
    DrawSelectionOutline(dc);
    const auto whole = BlackPixels(window);
    Fill(kWhite);
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r)
            if (CellAt(c, r).selected) DrawCellOutline(dc, c, r);
    EXPECT_EQ(BlackPixels(window), whole);
    // Two empty outlines would be equal too, so the outline must also have a fair length.
    EXPECT_GT(whole.size(), 100u);
}

TEST_F(ScoreBubble, ItsSizeFollowsTheValue) {
    LayBoard({"A....", ".....", "....."});
    // The values are those of real groups on both sides of a step: 10 * 9 = 90 and 11 * 10 = 110,
    // then 32 * 31 = 992 and 33 * 32 = 1056. The bubble grows by 5 for the third digit and again
    // for the fourth.
    struct Case {
        int32_t value;
        int diameter;
    } cases[] = {{2, 25}, {90, 25}, {110, 30}, {992, 30}, {1056, 35}};
    for (const Case& c : cases) {
        // The selection is made by hand, so the value can be anything without a board that earns
        // it. The cell keeps its own position, from which the bubble is placed.
        CellAt(4, 2) = {0, CellAt(4, 2).x, CellAt(4, 2).y, 1, 1};
        selectionActive = 1;
        selectionValue = c.value;
        ShowScoreBubble(dc, 1);
        EXPECT_EQ(scoreBubbleRect.right - scoreBubbleRect.left, c.diameter) << c.value;
        EXPECT_EQ(scoreBubbleRect.bottom - scoreBubbleRect.top, c.diameter) << c.value;
        HideScoreBubble(dc);
    }
}

TEST_F(ScoreBubble, ItSitsAboveLeftOfTheFirstSelectedCellInsideTheWindow) {
    // A full-size grid starts at (10, 24): a bubble above-left of its corner cell would leave
    // the window.
    std::vector<std::string> corner(12, std::string(11, '.'));
    corner[0][0] = corner[0][1] = 'A';
    // In the second board the group runs down to the left from (4, 3) to the tapped (2, 5). The
    // expected cell is (4, 3), so "first" means the topmost row and then the leftmost cell in it,
    // not the cell tapped or the lowest column.
    struct Case {
        std::vector<std::string> rows;
        int column, row;  // tapped
        int expectedColumn, expectedRow;
        bool clamped;
    } cases[] = {
        {corner, 1, 0, 0, 0, true},
        {{"......", "......", "......", "....AA", "...AA.", "..AA.."}, 2, 5, 4, 3, false},
    };
    for (const Case& c : cases) {
        LayBoard(c.rows);
        SelectAt(c.column, c.row);
        ShowScoreBubble(dc, 1);
        const Cell& cell = CellAt(c.expectedColumn, c.expectedRow);
        // For the pair in the corner the bubble is 25 wide. Ending at (10, 24) it would start at
        // (-15, -1), so it is pushed in to (2, 22).
        if (c.clamped) {
            EXPECT_EQ(scoreBubbleRect.left, 2);
            EXPECT_EQ(scoreBubbleRect.top, 22);
        } else {
            EXPECT_EQ(scoreBubbleRect.right, cell.x);
            EXPECT_EQ(scoreBubbleRect.bottom, cell.y);
        }
        HideScoreBubble(dc);
        // The next board must start without this selection.
        ClearSelection();
    }
}

TEST_F(ScoreBubble, ItIsFilledByTheGroupsColourOrWhiteOnFewColours) {
    const COLORREF fills[] = {RGB(175, 175, 255), RGB(255, 175, 255), RGB(175, 255, 175), RGB(255, 175, 175),
                              RGB(255, 255, 175)};
    for (int color = 0; color < kColorCount; ++color) {
        for (int32_t bits : {16, 8, 4}) {
            displayBpp = bits;
            LayBoard({"......", "......", "....XX"});
            // The X cells only mark the place. Both get the colour under test before SelectAt,
            // which needs them equal to form a group.
            CellAt(4, 2).color = CellAt(5, 2).color = color;
            SelectAt(4, 2);
            ShowScoreBubble(dc, 1);
            const RECT& r = scoreBubbleRect;
            // A point 4 in from the left edge at half height is past the outline and still to the
            // left of the number, so it shows the bare fill. At 4 bits the fill is white whatever
            // the group's colour.
            EXPECT_EQ(Pixel(r.left + 4, (r.top + r.bottom) / 2), bits < 8 ? kWhite : fills[color])
                << "colour " << color << " at " << bits << " bits";
            EXPECT_EQ(Pixel(r.left, (r.top + r.bottom) / 2), kBlack) << "its outline";
            HideScoreBubble(dc);
            ClearSelection();
        }
    }
}

TEST_F(ScoreBubble, HidingPutsBackWhatItCoveredOnlyWhileItShows) {
    LayBoard({"....", "....", "..AA"});
    SelectAt(2, 2);
    PaintMainWindow(window);
    // This point lies inside the bubble, whose square ends at the cell's corner. It is read after
    // the board is painted and before the bubble shows, to have the true background to compare
    // with.
    const COLORREF under = Pixel(CellAt(2, 2).x - 5, CellAt(2, 2).y - 5);
    ShowScoreBubble(dc, 1);
    EXPECT_NE(Pixel(CellAt(2, 2).x - 5, CellAt(2, 2).y - 5), under);
    HideScoreBubble(dc);
    EXPECT_EQ(Pixel(CellAt(2, 2).x - 5, CellAt(2, 2).y - 5), under);
    EXPECT_EQ(scoreBubbleShown, 0);

    // A second hide, with the bubble gone: nothing of the old square comes back.
    Fill(RGB(0, 0, 255));
    HideScoreBubble(dc);
    // Blue must survive: a hide that copied the saved square again would bring the old board back
    // here.
    EXPECT_EQ(Pixel(CellAt(2, 2).x - 5, CellAt(2, 2).y - 5), RGB(0, 0, 255));
}

TEST_F(ScoreBubble, TheTimerShowsItOnceWhileTheSelectionLasts) {
    LayBoard({"....", "....", "..AA"});
    gameStatus.gameInProgress = 1;
    SelectAt(2, 2);
    SetTimer(window, 1, 100, ScoreBubbleTimerProc);
    // One millisecond short of the delay, so the next step pins down the moment at which the
    // bubble appears.
    headless::AdvanceClock(99);
    EXPECT_EQ(scoreBubbleShown, 0);
    headless::AdvanceClock(1);
    EXPECT_EQ(scoreBubbleShown, 1);
    // KillTimer fails when there is no such timer, which shows that the timer procedure has
    // already removed it.
    EXPECT_FALSE(KillTimer(window, 1)) << "the timer fires once";

    HideScoreBubble(dc);
    ClearSelection();
    // The same timer runs out again, now with the selection cleared; the procedure has to check
    // for one before it draws.
    SetTimer(window, 1, 100, ScoreBubbleTimerProc);
    headless::AdvanceClock(100);
    EXPECT_EQ(scoreBubbleShown, 0) << "no selection, no bubble";
}
