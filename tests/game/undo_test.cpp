// Taking back the last pop, once.
#include "resources/resource.h"
#include "tests/game/play_fixture.h"

using Undo = PlayTest;

namespace {

// Everything an undo must put back, as one value to compare.
struct Position {
    std::vector<std::string> rows;
    int32_t score, moves, feedIndex;
    // Compares member by member, and C++20 derives the != used below from it.
    bool operator==(const Position&) const = default;
};

// The selection is left out, so a position taken with a group selected still equals the one after
// an undo.
Position Now() { return {BoardRows(), CurrentScore(), gameState.moveCount, gameState.feedIndex}; }

}  // namespace

TEST_F(Undo, APopIsTakenBackOnceInEveryStyle) {
    for (int32_t style : {Standard, Continuous, Shift, BigShift}) {
        // The left column is a single group of three, so popping it empties a whole column.
        Deal({"CAB.", "CDBC", "CDEC"}, style);
        // A feed index other than zero and a filled feed, so that an undo which merely reset them
        // would be noticed.
        gameState.feedIndex = 4;
        for (int k = 0; k < kFeedColumns; ++k)
            for (int e = 0; e < 3; ++e) gameState.feed.columns[k][e] = (k + e) % 5;
        TapCellAt(0, 1);
        const Position before = Now();
        TapCellAt(0, 1);  // pops the left column
        // Without a change here, the comparison after the undo would pass even if the undo did
        // nothing.
        ASSERT_NE(Now(), before) << "style " << style;
        // Read after the pop, as the undo must leave this value alone while it puts the score
        // back.
        const uint32_t bestMove = styleStats.styles[style].bestMove;

        SendMessageW(window, WM_COMMAND, IDM_UNDO, 0);
        headless::RunUntilIdle();
        EXPECT_EQ(Now(), before) << "style " << style;
        EXPECT_EQ(undoAvailable, 0);
        EXPECT_EQ(headless::SoundsPlayed().back(), "resource wav_undo");
        EXPECT_EQ(styleStats.styles[style].bestMove, bestMove) << "the best move keeps its raise";

        const size_t sounds = headless::SoundsPlayed().size();
        SendMessageW(window, WM_COMMAND, IDM_UNDO, 0);
        EXPECT_EQ(Now(), before) << "a second undo does nothing";
        EXPECT_EQ(headless::SoundsPlayed().size(), sounds) << "and plays nothing";
    }
}

TEST_F(Undo, TheBoardShowsAgainAsItWasBeforeThePop) {
    Deal({"AAB", "CCB", "DEE"});
    // Pixels taken before anything is selected, so outline and score bubble must both be gone
    // after the undo.
    const std::vector<COLORREF> dealt = Shown();
    TapCellAt(0, 0);
    // Lets the score bubble appear before the pop, which gives the undo more of the screen to
    // restore.
    headless::AdvanceClock(kSelectionTimerDelay);
    TapCellAt(0, 0);
    ASSERT_FALSE(SameScreen(dealt, Shown()));
    SendMessageW(window, WM_COMMAND, IDM_UNDO, 0);
    headless::RunUntilIdle();
    EXPECT_TRUE(SameScreen(dealt, Shown())) << "the board, the score and no selection";
}

TEST_F(Undo, EachPopTakesAFreshSnapshot) {
    Deal({"AAB", "CCB", "DEE"});
    TapCellAt(0, 0);
    TapCellAt(0, 0);
    SendMessageW(window, WM_COMMAND, IDM_UNDO, 0);
    const Position start = Now();
    TapCellAt(2, 2);
    TapCellAt(2, 2);  // pops E E
    // The first undo used up its snapshot; this pop has to make undo available again.
    EXPECT_EQ(undoAvailable, 1);
    SendMessageW(window, WM_COMMAND, IDM_UNDO, 0);
    EXPECT_EQ(Now(), start);
}

TEST_F(Undo, AnUndoDropsAShowingSelection) {
    Deal({"AAB", "CCB", "DEE"});
    TapCellAt(0, 0);
    TapCellAt(0, 0);
    const Position popped = Now();
    // Selects the B pair left standing after the pop, so the undo arrives while a selection and
    // its score bubble are showing.
    TapCellAt(2, 0);
    headless::AdvanceClock(100);
    ASSERT_EQ(scoreBubbleShown, 1);
    SendMessageW(window, WM_COMMAND, IDM_UNDO, 0);
    headless::RunUntilIdle();
    EXPECT_EQ(selectionActive, 0);
    EXPECT_EQ(scoreBubbleShown, 0);
    EXPECT_NE(Now(), popped);
    EXPECT_EQ(BoardRows(), (std::vector<std::string>{"AAB", "CCB", "DEE"}));
}

TEST_F(Undo, NothingCanBeUndoneAfterTheGameEnded) {
    Deal({"AAB"});
    // Queued ahead of the pop, whose tap returns only after the dialog at the game's end is
    // closed.
    headless::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
    TapCellAt(0, 0);
    TapCellAt(0, 0);  // no move left: the game ends at once
    ASSERT_EQ(gameStatus.gameInProgress, 0);
    // A pop normally makes undo available, but ending the game withdraws it, and the command below
    // must then change nothing.
    EXPECT_EQ(undoAvailable, 0);
    const Position ended = Now();
    SendMessageW(window, WM_COMMAND, IDM_UNDO, 0);
    EXPECT_EQ(Now(), ended);
}
