// The end of a game: the clearing bonus, the statistics, the end sound, and the result dialog
// that offers the next game.
#include "engine/end_game.h"

#include "dialogs/dialog_support.h"
#include "dialogs/result_dialogs.h"
#include "engine/board.h"
#include "engine/new_game.h"
#include "persistence/state_file.h"
#include "presentation/score_bubble.h"
#include "resources/resource.h"
#include "shell/main_window.h"
#include "shell/handles.h"
#include "shell/sounds_and_help.h"

namespace {

constexpr int kBonusBelow = 5;  // fewer bubbles than this left earn a bonus
constexpr int32_t kBonusPerBubble = 20;
constexpr DWORD kShellValue = 2;

int RemainingBubbles() {
    int remaining = 0;
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r)
            if (CellAt(c, r).present) ++remaining;
    return remaining;
}

struct ResultDialog {
    int templateId;
    DLGPROC dialogProc;
};

// A counted game gets the game-over or the high-score dialog, against the high score of the
// style it was played in; a guest game the guest dialog.
ResultDialog ChooseResultDialog() {
    const bool continuous = IsContinuousStyle(gameState.style);
    if (!gameState.countsForStats && gameStatus.guestGame) return {IDD_GUEST, GuestDialogProc};
    if (static_cast<uint32_t>(CurrentScore()) <= styleStats.styles[gameState.style].highScore)
        return {continuous ? IDD_SCORE_CONTINUOUS : IDD_SCORE, ScoreDialogProc};
    return {continuous ? IDD_HIGH_SCORE_CONTINUOUS : IDD_HIGH_SCORE, HighScoreDialogProc};
}

void StartNextGame(HWND window) {
    NewGame(mainWnd);
    UpdateUndoCommand();
    InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

LRESULT NewGameCommand(HWND window) {
    if (gameStatus.gameInProgress) {
        FinishGame(window);
        // Still in progress: the player said no, or the result dialog already dealt the next game.
        if (gameStatus.gameInProgress) return 0;
    }
    SHCallOrdinal21(mainWnd, kShellValue);
    NewGame(window);
    UpdateUndoCommand();
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}

LRESULT FinishGame(HWND window) {
    if (!gameStatus.gameInProgress) return 0;
    SHCallOrdinal21(mainWnd, kShellValue);
    const int abandoned = HasMove();
    if (abandoned && options.confirmNewGame && !AskYesNo(window, IDS_NEW_GAME_QUESTION, IDS_NEW_GAME_CAPTION)) return 0;
    if (selectionActive) {
        HDC surface = GetDC(window);
        HideScoreBubble(surface);
        ReleaseDC(window, surface);
    }
    ScoreGameEnd(abandoned);
    UpdateUndoCommand();
    SaveState();
    if (abandoned) return 0;
    const ResultDialog dialog = ChooseResultDialog();
    if (RunDialog(window, dialog.templateId, dialog.dialogProc)) StartNextGame(window);
    return 0;
}

void ScoreGameEnd(int abandoned) {
    gameStatus.gameInProgress = 0;
    undoAvailable = 0;
    ClearSelection();
    endBonus = 0;
    const int remaining = RemainingBubbles();
    if (remaining < kBonusBelow) {
        endBonus = (kBonusBelow - remaining) * kBonusPerBubble;
        CurrentScore() = WrappingAdd(CurrentScore(), endBonus);
    }
    StyleRecord& record = styleStats.styles[gameState.style];
    const uint32_t score = static_cast<uint32_t>(CurrentScore());
    if (gameState.countsForStats) {
        ++record.games;
        record.totalScore += score;
        record.totalMoves += static_cast<uint32_t>(gameState.moveCount);
    }
    if (gameState.countsForStats && score > record.highScore) {
        // A game that ended without moves stores its high score in the high-score dialog.
        if (abandoned) record.highScore = score;
        PlayGameSound(SoundHighScore);
    } else {
        PlayGameSound(SoundGameEnd);
    }
}
