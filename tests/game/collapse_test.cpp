// The board settling after a pop, in each style, move by move.
#include "engine/collapse.h"
#include "engine/new_game.h"
#include "tests/game/screen_fixture.h"

namespace {

// Settle lays a board in the given style, collapses it and returns the rows, leaving the time it
// took in paused. Tests of the continuous styles fill the feed columns they expect to be used
// beforehand.
class Collapse : public ScreenTest {
protected:
    // The board after the collapse of a board whose popped cells are already empty.
    std::vector<std::string> Settle(int32_t style, const std::vector<std::string>& rows) {
        gameState.style = style;
        continuousLayout = IsContinuousStyle(style);
        LayBoard(rows);
        const uint64_t before = headless::Now();
        CollapseBoard(dc);
        paused = headless::Now() - before;
        return BoardRows();
    }

    void SetFeedColumn(int index, const std::vector<int32_t>& entries) {
        // The whole column is emptied first, so a short list leaves no older entries above it. The
        // copy is unchecked: a list must not exceed kMaxRows entries.
        for (int e = 0; e < kMaxRows; ++e) gameState.feed.columns[index][e] = kNoColor;
        std::copy(entries.begin(), entries.end(), gameState.feed.columns[index]);
    }

    uint64_t paused = 0;  // milliseconds the collapse slept
};

using Rows = std::vector<std::string>;

}  // namespace

// The pause belongs to the slide as a whole, not to each row or step: in the board of three rows A
// moves two places and BC one, yet only 250 ms pass.
TEST_F(Collapse, BubblesFallAndColumnsCloseToTheRightInEveryStyle) {
    struct Case {
        const char* what;
        int32_t style;
        Rows before, after;
        uint64_t pause;
    } cases[] = {
        {"a column falls", Standard, {".", "A", "B", ".", "."}, {".", ".", ".", "A", "B"}, 0},
        {"an emptied middle column closes", Standard, {"A.B", "A.B"}, {".AB", ".AB"}, 0},
        {"a lone column travels to the right edge", Standard, {"A...", "B..."}, {"...A", "...B"}, 0},
        {"one row: columns close, nothing falls", Standard, {"A.B."}, {"..AB"}, 0},
        {"a row slides, once paused", Shift, {"A.B.", "CDEC"}, {"..AB", "CDEC"}, 250},
        {"every row slides, top to bottom", Shift, {"A..", "BC.", "BCD"}, {"..A", ".BC", "BCD"}, 250},
        {"nothing to slide, no pause", Shift, {"..A", ".BA"}, {"..A", ".BA"}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Settle(c.style, c.before), c.after) << c.what;
        EXPECT_EQ(paused, c.pause) << c.what;
        // A cell's two marks of being empty must agree after each move: not present exactly when
        // it has no colour.
        for (int col = 0; col < gameState.columns; ++col)
            for (int row = 0; row < gameState.rows; ++row)
                ASSERT_EQ(CellAt(col, row).present == 0, CellAt(col, row).color == kNoColor) << c.what;
    }
}

// Columns 0 and 1 are empty. The right one takes feed column 3, A at the bottom with B above, and
// the left one takes feed column 4, a single C, which moves the index from 3 to 5.
TEST_F(Collapse, EmptyColumnsAreRefilledFromTheFeedFromTheRight) {
    gameState.feedIndex = 3;
    SetFeedColumn(3, {0, 1});  // entry 0 lands in the bottom row
    SetFeedColumn(4, {2});
    EXPECT_EQ(Settle(Continuous, {"...A", "...A", "..BA"}), (Rows{"...A", ".B.A", "CABA"}));
    EXPECT_EQ(gameState.feedIndex, 5);
    EXPECT_EQ(feedIndexBeforeMove, 3);
    EXPECT_EQ(paused, 0u);
}

// Column 24 is the last of the queue, so the second empty column needs a new deal. The noted
// position then becomes 0 instead of 24, since the old queue is gone.
TEST_F(Collapse, AUsedUpQueueIsDealtAnew) {
    NewGame(window);  // a grid and a random sequence to deal from
    gameState.feedIndex = 24;
    SetFeedColumn(24, {4, 4, 4});
    const Rows after = Settle(Continuous, {"..A", "..A", "..A"});
    EXPECT_EQ(after[0][1], 'E') << "the right one of the two empty columns takes column 24";
    // The new column is random, so only its bottom cell can be checked; each dealt column holds at
    // least one bubble.
    EXPECT_NE(after[2][0], '.') << "the left one takes column 0 of the new queue";
    EXPECT_EQ(gameState.feedIndex, 1);
    EXPECT_EQ(feedIndexBeforeMove, 0);
}

// The upper A also stays where it is although the cell to its right is empty: Continuous closes
// columns but does not slide rows.
TEST_F(Collapse, APopThatEmptiesNoColumnStillNotesTheFeedPosition) {
    gameState.feedIndex = 7;
    feedIndexBeforeMove = 2;
    EXPECT_EQ(Settle(Continuous, {"A.", "AB"}), (Rows{"A.", "AB"}));
    EXPECT_EQ(gameState.feedIndex, 7);
    EXPECT_EQ(feedIndexBeforeMove, 7);
}

// Closing and sliding give "..A" over ".AB". The refill puts D at the bottom left with B above it,
// "B.A" over "DAB", and the second slide moves that B next to the A. Two slides of 250 ms make
// 500.
TEST_F(Collapse, BigShiftSlidesTheRowsAgainAfterTheRefill) {
    gameState.feedIndex = 0;
    SetFeedColumn(0, {3, 1});
    // The left column closes right and the upper bubble slides (one pause); the emptied left
    // column is refilled, and its upper bubble slides right too (a second pause).
    EXPECT_EQ(Settle(BigShift, {"...", "A..", "A.B"}), (Rows{"...", ".BA", "DAB"}));
    EXPECT_EQ(paused, 500u);
}

TEST_F(Collapse, EachStepDrawsTheBubbleAtItsNewPlaceThenTheBlank) {
    LayBoard({".", "A", "B", ".", "."});
    // The board has a single column, so all steps share this x and only the row varies.
    const int x = CellAt(0, 0).x;
    auto at = [&](const char* what, int row) { return std::string(what) + " " + std::to_string(x) + "," +
                                                      std::to_string(CellAt(0, row).y); };
    // Recording starts after the board is laid, so it holds the drawing of the collapse alone.
    headless::RecordDrawing();
    CollapseBoard(dc);
    // The lowest bubble goes first, one row at a time: B from row 2 to 3 and on to 4, then A from
    // 1 to 2 and on to 3. Each copy is followed by a fill of the row just left.
    EXPECT_EQ(headless::TakeDrawingRecord(),
              (std::vector<std::string>{at("copy", 3), at("fill", 2), at("copy", 4), at("fill", 3), at("copy", 2),
                                        at("fill", 1), at("copy", 3), at("fill", 2)}));
}
