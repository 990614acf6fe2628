// Scores and move counts near the top of their 32-bit words, as a state file may hold them: the
// last pop, the clearing bonus and the move count wrap around as the stored words do. Under the
// sanitizer suite a signed overflow on the way stops the test.
#include <cstdint>

#include "engine/board.h"
#include "engine/game_state.h"
#include "persistence/state_file.h"
#include "resources/resource.h"
#include "tests/game/play_fixture.h"
#include "tests/support/device_fixture.h"

namespace {

class ScoreWrap : public DeviceTest {
protected:
    // A saved standard game of one pair at the bottom right of an empty board: popping it
    // clears the board, which earns the whole bonus.
    void SaveLastPair(uint32_t score, uint32_t moves) {
        ClearAllRecords();
        LoadState();
        options.confirmNewGame = 0;
        gameState.columns = 11;
        gameState.rows = 12;
        gameState.cellSize = 20;
        gameState.colorCount = 5;
        gameState.style = Standard;
        for (int c = 0; c < gameState.columns; ++c)
            for (int r = 0; r < gameState.rows; ++r) CellAt(c, r) = {kNoColor, 0, 0, 0, 0};
        CellAt(9, 11) = {2, 0, 0, 1, 0};
        CellAt(10, 11) = {2, 0, 0, 1, 0};
        gameStatus.gameInProgress = 1;
        gameState.countsForStats = 1;
        CurrentScore() = static_cast<int32_t>(score);
        gameState.moveCount = static_cast<int32_t>(moves);
        SaveState();
        ClearAllRecords();
    }

    // Starts the program on the saved game, taps the pair twice, and closes the result dialog.
    void PopThePair() {
        headless::WhenIdle([] { TapCell(10, 11); });
        headless::WhenIdle([] { TapCell(10, 11); });
        headless::WhenIdle([] { PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
        EXPECT_EQ(WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW), 0);
        ClearAllRecords();
        LoadState();
    }

    static void TapCell(int column, int row) {
        headless::Tap(CellAt(column, row).x + 10, CellAt(column, row).y + 10 + headless::kBarHeight);
    }
};

TEST_F(ScoreWrap, TheLastPopTheBonusAndTheMoveCountWrapAsTheStoredWords) {
    constexpr uint32_t kBonus = 100;  // a cleared board
    const struct {
        uint32_t score;
        uint32_t moves;
    } cases[] = {
        {0x7FFFFFFEu, 0x7FFFFFFFu},  // 2^31 - 2: the pop crosses the top of a signed word
        {0xFFFFFFFEu, 0xFFFFFFFFu},  // 2^32 - 2: the pop wraps the word round to 0
        {0x7FFFFFC0u, 0},            // the bonus crosses the top, and the result's game score back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        SaveLastPair(c.score, c.moves);
        PopThePair();
        EXPECT_EQ(gameStatus.gameInProgress, 0) << "the cleared board ended the game";
        EXPECT_EQ(static_cast<uint32_t>(CurrentScore()), c.score + 2 + kBonus);
        EXPECT_EQ(static_cast<uint32_t>(gameState.moveCount), c.moves + 1);
        const StyleRecord& record = styleStats.styles[Standard];
        EXPECT_EQ(record.games, 1u);
        EXPECT_EQ(record.totalScore, c.score + 2 + kBonus);
        EXPECT_EQ(record.totalMoves, c.moves + 1);
        SetUp();  // a fresh device for the next file
    }
}

class MoveCountWrap : public PlayTest {};

TEST_F(MoveCountWrap, APopFromTheTopAndItsUndoWrapBothWays) {
    Deal({"AAB",
          "BCC"});
    gameState.moveCount = INT32_MAX;
    TapCellAt(0, 0);
    TapCellAt(0, 0);
    EXPECT_EQ(gameState.moveCount, INT32_MIN) << "the pop counted on past the top of the word";
    SendMessageW(window, WM_COMMAND, IDM_UNDO, 0);
    EXPECT_EQ(gameState.moveCount, INT32_MAX) << "the undo counted back over the bottom";
}

}  // namespace
