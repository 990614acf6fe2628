// The end of a game: the bonus, the statistics, the sounds, and which result dialog opens.
#include "resources/resource.h"
#include "tests/game/play_fixture.h"

using EndOfGame = PlayTest;

namespace {

// What a test saw of a result dialog.
struct Opened {
    // Caption of the window on top while the dialog is open.
    std::u16string title;
    // True when the dialog has the bonus control that belongs to its kind.
    bool hasBonusLine = false;
};

}  // namespace

// The bonus is 20 for each bubble short of five: an empty board earns 100, one bubble 80, four 20,
// and five nothing.
TEST_F(EndOfGame, FewerThanFiveBubblesLeftEarnABonus) {
    struct Case {
        std::vector<std::string> rows;
        int32_t bonus;
    } cases[] = {{{"...", "..."}, 100}, {{"...", "..A"}, 80}, {{"...", ".BA"}, 60}, {{"..C", ".BA"}, 40},
                 {{".DC", ".BA"}, 20}, {{"EDC", ".BA"}, 0}};
    for (const Case& c : cases) {
        Deal(c.rows);
        // A score other than zero shows that the bonus is added to it: with one bubble left, 300
        // becomes 380.
        CurrentScore() = 300;
        ScoreGameEnd(0);
        EXPECT_EQ(endBonus, c.bonus) << testing::PrintToString(c.rows);
        EXPECT_EQ(CurrentScore(), 300 + c.bonus);
        EXPECT_EQ(gameStatus.gameInProgress, 0);
    }
}

TEST_F(EndOfGame, ACountedGameUpdatesItsStylesStatistics) {
    Deal({"ABA", "BAB"}, Shift);  // six bubbles: no bonus
    CurrentScore() = 250;
    gameState.moveCount = 7;
    // The record starts with 2 games, a high score of 400, a total of 600 and 10 moves. This game
    // brings the totals to 600 + 250 = 850 and 10 + 7 = 17, while 250 stays below the high score.
    styleStats.styles[Shift] = {2, 400, 600, 30, 10, {}};
    ScoreGameEnd(0);
    const StyleRecord& shift = styleStats.styles[Shift];
    EXPECT_EQ(shift.games, 3u);
    EXPECT_EQ(shift.totalScore, 850u);
    EXPECT_EQ(shift.totalMoves, 17u);
    EXPECT_EQ(shift.highScore, 400u);
    EXPECT_EQ(styleStats.styles[Standard].games, 0u);
    EXPECT_EQ(headless::SoundsPlayed().back(), "resource wav_end");
}

// Beating the high score takes strictly more than the stored 500, so 500 gets the plain score
// dialog and 501 the high score one. A guest game gets its own dialog even at 9999.
TEST_F(EndOfGame, TheResultDialogFollowsTheHighScoreAndTheStyle) {
    struct Case {
        int32_t style;
        int32_t finalScore;  // without moves left and with 5 bubbles, no bonus
        bool guest;
        std::u16string title;
        std::string sound;
        bool bonusLine;
    } cases[] = {
        {Standard, 500, false, u"您的得分", "resource wav_end", true},  // equal to the high score
        {Standard, 501, false, u"高分", "resource wav_highscore", true},
        {Continuous, 500, false, u"您的得分", "resource wav_end", false},
        {BigShift, 501, false, u"高分", "resource wav_highscore", false},
        {Shift, 9999, true, u"游戏结束", "resource wav_end", true},
    };
    for (const Case& c : cases) {
        options.guestMode = 0;
        Deal({"ABCDE"}, c.style);
        // The option is off in every case, so the guest row depends on the game's own flags alone.
        gameStatus.guestGame = c.guest;
        gameState.countsForStats = !c.guest;
        styleStats.styles[c.style] = {1, 500, 500, 0, 0, {}};
        CurrentScore() = c.finalScore;
        Opened opened;
        // Queued before FinishGame, because the dialog opens inside that call and needs an answer
        // before the checks can run.
        headless::WhenIdle([&] {
            HWND dialog = GetActiveWindow();
            const int bonus = c.guest ? IDC_GUEST_BONUS : (c.title == u"高分" ? IDC_HIGH_SCORE_BONUS : IDC_SCORE_BONUS);
            // Title and control are read before IDOK is sent, while the dialog still exists.
            opened = {ActiveTitle(), GetDlgItem(dialog, bonus) != nullptr};
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        FinishGame(window);
        EXPECT_EQ(opened.title, c.title) << "style " << c.style << " score " << c.finalScore;
        EXPECT_EQ(opened.hasBonusLine, c.bonusLine) << "style " << c.style;
        EXPECT_EQ(headless::SoundsPlayed().back(), c.sound) << "style " << c.style;
        EXPECT_EQ(gameStatus.gameInProgress, 0) << "OK leaves the finished board";
        // The record began with one game, so a counted one makes two.
        const uint32_t expectedGames = c.guest ? 1 : 2;
        EXPECT_EQ(styleStats.styles[c.style].games, expectedGames) << "a guest game never counts";
        EXPECT_EQ(styleStats.styles[c.style].highScore, c.guest ? 500u : std::max<uint32_t>(500, c.finalScore));
    }
}

TEST_F(EndOfGame, NewGameAsksFirstAndNoKeepsTheGame) {
    options.confirmNewGame = 1;
    Deal({"AAB", "CDB"});
    // The first tap selects the pair of A's and the second pops it for 2 points. The B's on the
    // right still form a pair, so the game is unfinished when New Game is chosen.
    TapCellAt(0, 0);
    TapCellAt(0, 0);
    // Taken after the pop, so the later comparison shows that No leaves the board as the player
    // had it.
    const std::vector<std::string> rows = BoardRows();
    std::u16string asked;
    headless::WhenIdle([&] {
        asked = ActiveTitle();
        SendMessageW(GetActiveWindow(), WM_COMMAND, IDNO, 0);
    });
    SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
    EXPECT_EQ(asked, u"新游戏?");
    EXPECT_EQ(BoardRows(), rows);
    EXPECT_EQ(CurrentScore(), 2);
    EXPECT_EQ(undoAvailable, 1);
    EXPECT_EQ(gameStatus.gameInProgress, 1);
    EXPECT_EQ(styleStats.styles[Standard].games, 0u);
}

TEST_F(EndOfGame, AnAbandonedGameCountsAndTheNextOneStartsWithoutADialog) {
    for (int32_t confirm : {1, 0}) {
        options.confirmNewGame = confirm;
        Deal({"AAB", "...", "..."});  // a move left, and 3 bubbles: a bonus of 40
        CurrentScore() = 700;
        // With an empty record, 700 + 40 = 740 is a new high score, hence the high score sound.
        styleStats.styles[Standard] = {};
        int boxes = 0;
        if (confirm) {
            headless::WhenIdle([&] {
                ++boxes;
                SendMessageW(GetActiveWindow(), WM_COMMAND, IDYES, 0);
            });
        }
        SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
        EXPECT_EQ(boxes, confirm) << "a question only when asked for";
        EXPECT_EQ(styleStats.styles[Standard].games, 1u);
        EXPECT_EQ(styleStats.styles[Standard].totalScore, 740u);
        EXPECT_EQ(styleStats.styles[Standard].highScore, 740u) << "an abandoned game stores its high score at once";
        EXPECT_EQ(headless::SoundsPlayed().back(), "resource wav_highscore");
        EXPECT_EQ(gameStatus.gameInProgress, 1) << "the next game";
        EXPECT_EQ(CurrentScore(), 0);
        // The dealt board had 3 columns, so 11 shows that a new one replaced it.
        EXPECT_EQ(gameState.columns, 11);
    }
}

// No question comes first here: the only window answered is the result dialog, and its OK still
// leads on to a new game because the New Game command opened it.
TEST_F(EndOfGame, AGameWithoutMovesEndsWithItsDialogBeforeTheNextOne) {
    Deal({"ABCDE"});  // restored in progress, but no move is left
    CurrentScore() = 90;
    headless::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
    SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
    EXPECT_EQ(styleStats.styles[Standard].games, 1u);
    EXPECT_EQ(gameStatus.gameInProgress, 1) << "then a new game, whichever button closed the dialog";
    EXPECT_EQ(gameState.columns, 11);
}

TEST_F(EndOfGame, TheDialogsNewGameButtonStartsTheNextGame) {
    Deal({"AAB"});
    TapCellAt(0, 0);
    // A first high score.
    headless::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, IDC_HIGH_SCORE_NEW_GAME, 0); });
    // This pop leaves a single B and no move, so the game ends and the dialog opens during the
    // tap. The answer therefore has to be queued beforehand.
    TapCellAt(0, 0);
    EXPECT_EQ(gameStatus.gameInProgress, 1);
    EXPECT_EQ(gameState.columns, 11);
    EXPECT_EQ(CurrentScore(), 0);
    // The pair scores 2 and the one bubble left earns 80, which makes 82 the first high score.
    EXPECT_EQ(styleStats.styles[Standard].highScore, 2u + 80u);
}

TEST_F(EndOfGame, AfterOkTheFinishedBoardStaysAndNewGameDealsDirectly) {
    Deal({"AAB"});
    TapCellAt(0, 0);
    headless::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
    TapCellAt(0, 0);
    EXPECT_EQ(BoardRows(), (std::vector<std::string>{"..B"}));
    EXPECT_EQ(gameStatus.gameInProgress, 0);
    EXPECT_EQ(styleStats.styles[Standard].games, 1u);
    // The game was already scored when it ended and is no longer in progress, so the command goes
    // straight to the next deal and the count stays at 1.
    SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
    EXPECT_EQ(styleStats.styles[Standard].games, 1u) << "no second scoring";
    EXPECT_EQ(gameStatus.gameInProgress, 1);
}
