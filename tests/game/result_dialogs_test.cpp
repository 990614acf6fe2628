// What the result dialogs show, how they close, and the high score they store.
#include <fstream>

#include "dialogs/dialog_support.h"
#include "resources/resource.h"
#include "tests/game/play_fixture.h"
#include "tests/game/player_taps.h"

using ResultDialogs = PlayTest;

namespace {

// The texts of a dialog's value lines, read when it opens; then it is closed with `button`.
std::vector<std::u16string> ValuesShown(HWND window, std::vector<int> ids, int button, HWND* dialogSeen = nullptr) {
    std::vector<std::u16string> shown;
    // Queued before FinishGame, which opens the dialog and does not return until it is closed.
    // `shown` is a local captured by reference, so the callback has to run before this function
    // returns.
    headless::WhenIdle([&shown, ids, button, dialogSeen] {
        HWND dialog = GetActiveWindow();
        if (dialogSeen) *dialogSeen = dialog;
        for (int id : ids) {
            WCHAR text[32] = {0};
            // GetDlgItemTextW returns 0 for an empty text and for a missing control alike.
            // GetDlgItem tells them apart, so "(none)" means that the dialog has no such line.
            shown.push_back(GetDlgItemTextW(dialog, id, text, 32) || GetDlgItem(dialog, id) ? text : u"(none)");
        }
        SendMessageW(dialog, WM_COMMAND, button, 0);
    });
    FinishGame(window);
    return shown;
}

}  // namespace

TEST_F(ResultDialogs, AGameOverShowsScoreBonusTotalAverageAndGames) {
    struct Case {
        int32_t style;
        int32_t decimal;
        std::vector<std::u16string> shown;
    } cases[] = {
        {Standard, 0, {u"210", u"100", u"310", u"250", u"3"}},
        {Standard, 1, {u"210", u"100", u"310", u"250.00", u"3"}},
        {Continuous, 0, {u"210", u"(none)", u"(none)", u"250", u"3"}},
    };
    for (const Case& c : cases) {
        options.decimalAverage = c.decimal;
        Deal({"....."}, c.style);  // cleared: the whole bonus
        CurrentScore() = 210;
        // The record holds 2 games, a high score of 400 and 440 points. This game adds 210 + 100 =
        // 310, making 750 points in 3 games, an average of 250. As 310 stays below 400, the plain
        // score dialog opens and not the one for a high score.
        styleStats.styles[c.style] = {2, 400, 440, 0, 0, {}};
        // The continuous dialog is asked for the same five lines; it has no bonus and total, hence
        // "(none)" in its row. Its average of 250 still includes the bonus.
        const std::vector<int> lines{IDC_SCORE_GAME, IDC_SCORE_BONUS, IDC_SCORE_TOTAL, IDC_SCORE_AVERAGE,
                                     IDC_SCORE_GAMES};
        EXPECT_EQ(ValuesShown(window, lines, IDOK), c.shown) << "style " << c.style;
    }
}

TEST_F(ResultDialogs, AGuestGameShowsItsScoreBonusAndTotalOnly) {
    Deal({"...."}, Shift);
    gameStatus.guestGame = 1;
    // The deal made a counted game, so both flags are changed by hand to make it a guest's.
    gameState.countsForStats = 0;
    CurrentScore() = 42;
    EXPECT_EQ(ValuesShown(window, {IDC_GUEST_GAME, IDC_GUEST_BONUS, IDC_GUEST_TOTAL}, IDOK),
              (std::vector<std::u16string>{u"42", u"100", u"142"}));
    // The dialog showed a total of 142, yet the style's record has not gained a game.
    EXPECT_EQ(styleStats.styles[Shift].games, 0u);
}

TEST_F(ResultDialogs, AveragesAreWholeOrWithTwoDecimals) {
    // 250 / 3 is shown as 83 or 83.33, and a whole average gets its zeros, 7.00. A record without
    // games must give 0 and not divide by its count.
    struct Case {
        uint32_t games, total;
        int32_t decimal;
        std::u16string shown;
    } cases[] = {{3, 250, 0, u"83"}, {3, 250, 1, u"83.33"}, {0, 0, 0, u"0"}, {0, 0, 1, u"0.00"}, {1, 7, 1, u"7.00"}};
    for (const Case& c : cases) {
        options.decimalAverage = c.decimal;
        StyleRecord record{};
        record.games = c.games;
        record.totalScore = c.total;
        WCHAR text[32];
        FormatAverage(text, 32, record);
        EXPECT_EQ(std::u16string(text), c.shown) << c.games << " games, " << c.total;
    }
}

TEST_F(ResultDialogs, ANewHighScoreIsStoredAndSavedWhenItsDialogOpens) {
    Deal({"ABCDE"}, Shift);
    CurrentScore() = 900;
    // The old high score of 800 is below this game's 900. The five bubbles left on the board add
    // no bonus, so the score itself becomes the record.
    styleStats.styles[Shift] = {4, 800, 2000, 0, 0, {}};
    // If the file cannot be opened this stays 0 and the check below fails.
    uint32_t savedHighScore = 0;
    headless::WhenIdle([&] {
        std::ifstream file(root / "Windows" / "Globbolino.dat", std::ios::binary);
        // Each style's record takes 40 bytes, and its high score is the second 4-byte word, after
        // the count of games.
        file.seekg(12672 + Shift * 40 + 4);
        file.read(reinterpret_cast<char*>(&savedHighScore), 4);
        SendMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
    FinishGame(window);
    EXPECT_EQ(savedHighScore, 900u) << "in the file while the dialog is still open";
    EXPECT_EQ(styleStats.styles[Shift].highScore, 900u);
}

TEST_F(ResultDialogs, OnlyTheGuestDialogClosesOnCancel) {
    struct Case {
        bool guest;
        bool closesOnCancel;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        Deal({"ABCDE"});
        gameStatus.guestGame = c.guest;
        gameState.countsForStats = !c.guest;
        bool openAfterCancel = false;
        headless::WhenIdle([&] {
            HWND dialog = GetActiveWindow();
            SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            SendMessageW(dialog, WM_COMMAND, 0, 0);
            // Both messages were sent, not posted, so they have been handled by now. A dialog that
            // is still visible and active has refused them both.
            openAfterCancel = IsWindowVisible(dialog) && GetActiveWindow() == dialog;
            // The counted dialog must still be closed, or FinishGame would not return.
            if (openAfterCancel) SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        FinishGame(window);
        EXPECT_EQ(openAfterCancel, !c.closesOnCancel) << (c.guest ? "guest" : "counted");
        EXPECT_EQ(gameStatus.gameInProgress, 0) << "closed with 0: no new game";
    }
}

TEST_F(ResultDialogs, AGameThatDidNotCountShowsAnAverageOfNothing) {
    Deal({"ABCDE"});
    gameStatus.guestGame = 0;
    gameState.countsForStats = 0;  // a state file may hold this
    // No games and no points, but a high score of 100, which this game's 50 does not beat, so the
    // plain score dialog opens. The game is not added to the record, so average and count both
    // stay 0.
    styleStats.styles[Standard] = {0, 100, 0, 0, 0, {}};
    CurrentScore() = 50;
    EXPECT_EQ(ValuesShown(window, {IDC_SCORE_GAME, IDC_SCORE_AVERAGE, IDC_SCORE_GAMES}, IDOK),
              (std::vector<std::u16string>{u"50", u"0", u"0"}));
}

TEST_F(ResultDialogs, TheLastPopOpensTheResultWithItsHelpAndButtons) {
    struct Case {
        const char* name;
        int32_t style;
        bool guest;
        uint32_t highScore;
        std::u16string title;
        int button;  // the one tapped after help: New game, or 0 for the navigation bar's ok
    } cases[] = {
        {"counted", Standard, false, 1000, u"您的得分", IDC_SCORE_NEW_GAME},
        {"a new high score", Shift, false, 0, u"高分", 0},
        {"guest", Standard, true, 0, u"游戏结束", IDC_GUEST_NEW_GAME},
    };
    for (const Case& c : cases) {
        Deal({"AAB"}, c.style);
        gameStatus.guestGame = c.guest;
        gameState.countsForStats = !c.guest;
        // The same small score beats a high score of 0 but not one of 1000; that decides which of
        // the two counted dialogs opens.
        styleStats.styles[c.style].highScore = c.highScore;
        std::u16string title, topic;
        // The two callbacks run in the order they are queued: this one reads the title and asks
        // for help, the next one looks at what was started and closes the dialog. Both must be
        // queued before the taps, because the second tap opens the dialog.
        headless::WhenIdle([&] {
            title = ActiveTitle();
            player::TapHelp();
        });
        headless::WhenIdle([&] {
            // With nothing started the topic stays empty and the check below reports it, where
            // back() on an empty list would be undefined.
            if (!headless::ProgramsStarted().empty()) topic = headless::ProgramsStarted().back();
            c.button ? player::TapControl(GetActiveWindow(), c.button) : player::TapOk();
        });
        // The first tap selects the pair of A; the second pops it and leaves a single B.
        TapCellAt(0, 0);
        TapCellAt(0, 0);  // the pop that leaves no move
        headless::RunUntilIdle();
        EXPECT_EQ(title, c.title) << c.name;
        EXPECT_EQ(topic, u"peghelp.exe file:globbolino.htm") << c.name;
        ASSERT_EQ(GetActiveWindow(), window) << c.name << ": closed";
        EXPECT_EQ(gameStatus.gameInProgress, c.button != 0) << c.name << ": only New game deals the next";
        if (c.button) {
            // Read after the dialog has closed, so the size and the position are those of the
            // newly dealt board. A white pixel 10 in from the corner of its last cell would mean
            // that no bubble is drawn there.
            const Cell& corner = CellAt(gameState.columns - 1, gameState.rows - 1);
            EXPECT_NE(Pixel(corner.x + 10, corner.y + 10), RGB(255, 255, 255)) << c.name << ": the new board shows";
        }
    }
}
