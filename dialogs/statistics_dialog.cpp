// The statistics of the four styles, which the player may reset, and the About dialog.
#include "dialogs/statistics_dialog.h"

#include <cstring>

#include "dialogs/dialog_support.h"
#include "persistence/state_file.h"
#include "resources/resource.h"
#include "shell/handles.h"
#include "shell/sounds_and_help.h"

namespace {

const WCHAR kStatisticsTopic[] = u"file:globbolino.htm#statistics";
const WCHAR kAboutTopic[] = u"file:globbolino.htm";

// OK and Cancel are treated alike because neither dialog holds edits waiting to be applied; a
// reset has already been carried out and saved by then.
bool ClosesDialog(WPARAM wParam) { return LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL; }

}  // namespace

LRESULT ShowStatisticsDialog(HWND window, int, HWND, int) {
    RunDialog(window, IDD_STATISTICS, StatisticsDialogProc);
    return 0;
}

void FillStatistics(HWND dialog) {
    for (int style = Standard; style <= BigShift; ++style) {
        const StyleRecord& record = styleStats.styles[style];
        // Relies on the control ids running consecutively, three to a style in the order of the
        // style values. A style of value 2 starts at IDC_STANDARD_GAMES + 6, with its average at +
        // 7 and its high score at + 8.
        const int first = IDC_STANDARD_GAMES + 3 * style;  // games, average, high score
        SetDlgItemNumber(dialog, first, static_cast<LONG>(record.games));
        WCHAR average[32];
        FormatAverage(average, 32, record);
        SetDlgItemTextW(dialog, first + 1, average);
        SetDlgItemNumber(dialog, first + 2, static_cast<LONG>(record.highScore));
    }
}

INT_PTR CALLBACK StatisticsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_HELP:
        ShowHelp(kStatisticsTopic);
        return TRUE;
    case WM_INITDIALOG:
        SetUpFullScreenDialog(dialog);
        FillStatistics(dialog);
        return TRUE;
    case WM_COMMAND:
        if (ClosesDialog(wParam)) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wParam) != IDC_RESET) return FALSE;
        // Answering No leaves the records untouched and the dialog open.
        if (AskYesNo(dialog, IDS_RESET_QUESTION, IDS_RESET_CAPTION)) {
            // Clears every style's record together, the totals behind the averages included. A
            // game in progress keeps its countsForStats, so it can still be counted in the emptied
            // record when it ends.
            std::memset(&styleStats, 0, sizeof styleStats);
            // Saved at once: a reset the player confirmed must not come undone.
            SaveState();
            // The rows are filled only at WM_INITDIALOG, so closing here keeps the old numbers
            // from staying on screen.
            EndDialog(dialog, 0);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT ShowAboutDialog(HWND window, int, HWND, int) {
    RunDialog(window, IDD_ABOUT, AboutDialogProc);
    return 0;
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_HELP:
        ShowHelp(kAboutTopic);
        return TRUE;
    case WM_INITDIALOG:
        SetUpFullScreenDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (!ClosesDialog(wParam)) return FALSE;
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
