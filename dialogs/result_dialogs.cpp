// The dialogs at the end of a game: its score, bonus and total, the style's average and games,
// and a button for the next game. Each ends with 0 for its OK and 1 for New game.
#include "dialogs/result_dialogs.h"

#include "dialogs/dialog_support.h"
#include "engine/end_game.h"
#include "persistence/state_file.h"
#include "resources/resource.h"
#include "shell/sounds_and_help.h"

namespace {

const WCHAR kHelpTopic[] = u"file:globbolino.htm";

// The ids of a template's value lines and its New game button.
struct ResultLines {
    int gameScore, bonus, total, average, games, newGame;
};
constexpr ResultLines kScoreLines{IDC_SCORE_GAME,    IDC_SCORE_BONUS,   IDC_SCORE_TOTAL,
                                  IDC_SCORE_AVERAGE, IDC_SCORE_GAMES,   IDC_SCORE_NEW_GAME};
constexpr ResultLines kHighScoreLines{IDC_HIGH_SCORE_GAME,    IDC_HIGH_SCORE_BONUS, IDC_HIGH_SCORE_TOTAL,
                                      IDC_HIGH_SCORE_AVERAGE, IDC_HIGH_SCORE_GAMES, IDC_HIGH_SCORE_NEW_GAME};
constexpr ResultLines kGuestLines{IDC_GUEST_GAME, IDC_GUEST_BONUS, IDC_GUEST_TOTAL, 0, 0, IDC_GUEST_NEW_GAME};

StyleRecord& PlayedStyle() { return styleStats.styles[gameState.style]; }

// The continuous styles' templates have no bonus and total lines: only the lines present show.
void FillScoreLines(HWND dialog, const ResultLines& lines) {
    SetDlgItemNumber(dialog, lines.gameScore, WrappingAdd(CurrentScore(), -endBonus));
    SetDlgItemNumber(dialog, lines.bonus, endBonus);
    SetDlgItemNumber(dialog, lines.total, CurrentScore());
}

void FillStatisticsLines(HWND dialog, const ResultLines& lines) {
    WCHAR average[32];
    FormatAverage(average, 32, PlayedStyle());
    SetDlgItemTextW(dialog, lines.average, average);
    SetDlgItemNumber(dialog, lines.games, static_cast<LONG>(PlayedStyle().games));
}

// What the three dialogs share apart from their set-up: help, and their two buttons.
INT_PTR CommonMessage(HWND dialog, UINT message, WPARAM wParam, const ResultLines& lines) {
    if (message == WM_HELP) {
        ShowHelp(kHelpTopic);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const WORD command = LOWORD(wParam);
    if (command != IDOK && command != lines.newGame) return FALSE;
    EndDialog(dialog, command == IDOK ? 0 : 1);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK ScoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_INITDIALOG) return CommonMessage(dialog, message, wParam, kScoreLines);
    SetUpFullScreenDialog(dialog);
    FillScoreLines(dialog, kScoreLines);
    FillStatisticsLines(dialog, kScoreLines);
    return TRUE;
}

INT_PTR CALLBACK HighScoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_INITDIALOG) return CommonMessage(dialog, message, wParam, kHighScoreLines);
    SetUpFullScreenDialog(dialog);
    FillScoreLines(dialog, kHighScoreLines);
    FillStatisticsLines(dialog, kHighScoreLines);
    const uint32_t score = static_cast<uint32_t>(CurrentScore());
    if (score > PlayedStyle().highScore) {
        PlayedStyle().highScore = score;
        // Saved at once: a player who closes the program from this dialog keeps the record.
        SaveState();
    }
    return TRUE;
}

INT_PTR CALLBACK GuestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetUpFullScreenDialog(dialog);
        FillScoreLines(dialog, kGuestLines);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    // Every other command is the guest dialog's to ignore.
    return CommonMessage(dialog, message, wParam, kGuestLines) || message == WM_COMMAND;
}
