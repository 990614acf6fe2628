// Taps on the board: selecting a group, popping it, scoring, and what taps elsewhere do.
#include <fstream>

#include "tests/game/play_fixture.h"

using Taps = PlayTest;

TEST_F(Taps, APopIsWorthNTimesNMinusOnePoints) {
    // The points are n * (n - 1), so 5 cells give 5 * 4 = 20.
    struct Case {
        int32_t cells, points;
    } cases[] = {{2, 2}, {3, 6}, {5, 20}, {10, 90}, {20, 380}};
    for (const Case& c : cases) {
        // Starting from 1000 shows that the points are added to the score and do not replace it.
        CurrentScore() = 1000;
        selectedCount = c.cells;
        // Cleared for each case, so the best move has to come from this pop and not from an
        // earlier one.
        styleStats.styles[Standard].bestMove = 0;
        AddPopScore();
        EXPECT_EQ(CurrentScore(), 1000 + c.points) << c.cells << " cells";
        EXPECT_EQ(styleStats.styles[Standard].bestMove, static_cast<uint32_t>(c.points));
    }
    // The last case left a best move of 380; a pop worth 2 must not lower it.
    selectedCount = 2;
    AddPopScore();
    EXPECT_EQ(styleStats.styles[Standard].bestMove, 380u) << "the best move only rises";
}

TEST_F(Taps, AFirstTapSelectsAGroupAndItsScoreBubbleFollows) {
    // Each string is a row from the top, and equal letters share a colour; cells are addressed as
    // column, then row.
    Deal({"AAB", "CDB", "CDE"});
    TapCellAt(2, 2);  // a lone bubble
    EXPECT_EQ(selectionActive, 0);
    EXPECT_EQ(selectedCount, 0);
    // Long enough for the score bubble to appear had the lone bubble started its timer.
    headless::AdvanceClock(100);
    EXPECT_EQ(scoreBubbleShown, 0);

    TapCellAt(0, 0);
    EXPECT_EQ(selectionActive, 1);
    EXPECT_EQ(selectedCount, 2);
    EXPECT_EQ(selectionValue, 2);
    EXPECT_EQ(Pixel(CellAt(0, 0).x, CellAt(0, 0).y), RGB(0, 0, 0)) << "outlined";
    // 99 and then 1 pin the delay to exactly 100 on the device's clock.
    headless::AdvanceClock(99);
    EXPECT_EQ(scoreBubbleShown, 0);
    headless::AdvanceClock(1);
    EXPECT_EQ(scoreBubbleShown, 1) << "a tenth of a second later";
}

TEST_F(Taps, ATapBesideTheSelectionOnlyClearsIt) {
    Deal({"AAB", "CDB", "CDE"});
    TapCellAt(0, 0);
    headless::AdvanceClock(100);
    // Lands on the B pair, which could be selected itself, yet this tap is used up by clearing the
    // A pair.
    TapCellAt(2, 0);  // the other group
    EXPECT_EQ(selectionActive, 0);
    EXPECT_EQ(scoreBubbleShown, 0);
    EXPECT_EQ(CellAt(2, 0).selected, 0) << "the next tap selects, not this one";
    EXPECT_TRUE(ShowsSetArea(CellAt(0, 0).x, CellAt(0, 0).y, 0, 0, 20, 20)) << "the outline is wiped";
    TapCellAt(2, 0);
    EXPECT_EQ(selectedCount, 2);

    // The B pair is selected at this point, so a tap off the grid must clear it too.
    TapScreen(3, 150);  // left of the grid
    EXPECT_EQ(selectionActive, 0);
    EXPECT_EQ(CellAt(2, 0).selected, 0);
    headless::AdvanceClock(200);
    EXPECT_EQ(scoreBubbleShown, 0) << "no timer after a tap off the grid";
}

TEST_F(Taps, ASecondTapOnTheGroupPopsItAndSaves) {
    Deal({"AAB", "CDB", "CDE"});
    TapCellAt(0, 0);
    // Taps the other cell of the pair: any cell of the selected group pops it, not just the one
    // tapped first.
    TapCellAt(1, 0);
    EXPECT_EQ(BoardRows(), (std::vector<std::string>{"..B", "CDB", "CDE"}));
    EXPECT_EQ(CurrentScore(), 2);
    EXPECT_EQ(scoreBeforeMove, 0);
    EXPECT_EQ(gameState.moveCount, 1);
    EXPECT_EQ(undoAvailable, 1);
    EXPECT_EQ(selectionActive, 0);
    EXPECT_EQ(CellAt(0, 0).selected, 0);
    EXPECT_EQ(headless::SoundsPlayed().back(), "resource wav_pop");
    std::ifstream file(root / "Windows" / "Globbolino.dat", std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Makes sure that the four bytes at 9700 are there before they are copied out.
    ASSERT_EQ(bytes.size(), 13312u);
    int32_t saved;
    std::memcpy(&saved, bytes.data() + 9700, 4);
    EXPECT_EQ(saved, 2) << "the pop is in the state file";
}

TEST_F(Taps, AnLInACornerIsSelectedWhole) {
    // The tapped cell is the elbow of the L, so the group has to spread both up and left from it;
    // 3 cells are worth 3 * 2 = 6.
    Deal({"BA", "AA"});
    TapCellAt(1, 1);
    EXPECT_EQ(selectedCount, 3);
    EXPECT_EQ(selectionValue, 6);
}

TEST_F(Taps, TapsWithoutAGameOrInAnotherWindowDoNothing) {
    Deal({"AAB", "CDB", "CDE"});
    gameStatus.gameInProgress = 0;
    TapCellAt(0, 0);
    EXPECT_EQ(selectionActive, 0);
    EXPECT_EQ(headless::SoundsPlayed().back(), "default") << "the no-game warning";

    gameStatus.gameInProgress = 1;
    // The new window becomes the active one, and the tap is then handed straight to the board's
    // handler, which must ignore it without even a sound.
    HWND other = MakeWindow(60, 40);
    ASSERT_EQ(GetActiveWindow(), other);
    const size_t sounds = headless::SoundsPlayed().size();
    HandleBoardTap(window, CellAt(0, 0).x + 5, CellAt(0, 0).y + 5);
    EXPECT_EQ(selectionActive, 0);
    EXPECT_EQ(headless::SoundsPlayed().size(), sounds);
}

TEST_F(Taps, ABigGroupOfTheWholeBoardPops) {
    // 12 rows of 11 cells make one group of 132, worth 132 * 131 = 17292; with the bonus of 100
    // the score is 17392.
    Deal(std::vector<std::string>(12, std::string(11, 'C')));
    TapCellAt(5, 5);
    EXPECT_EQ(selectedCount, 132);
    EXPECT_EQ(selectionValue, 132 * 131);
    // Presses OK in the dialog that the end of the game brings up; it must be queued before the
    // second tap, which does not return until that dialog is closed.
    headless::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
    TapCellAt(5, 5);
    // One more sound follows the pop when the game ends, so the pop's is the last but one.
    EXPECT_EQ(headless::SoundsPlayed()[headless::SoundsPlayed().size() - 2], "resource wav_woopop");
    EXPECT_EQ(CurrentScore(), 132 * 131 + 100) << "an empty board earns the whole bonus";
    EXPECT_EQ(gameStatus.gameInProgress, 0);
}
