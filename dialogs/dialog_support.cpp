// What the game's dialogs share: running a dialog of the resources, the handheld's full-screen
// set-up, and the average score as the dialogs show it.
#include "dialogs/dialog_support.h"

#include "shell/handles.h"

namespace {
// Runs dialogs from the module's resources and gives their procedures shared helpers for shell
// layout, questions, numbers and average scores. The helpers keep no state of their own; they read
// the global hInstance and options.
constexpr DWORD kFullScreenWithOk = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;  // 13
}  // namespace

INT_PTR RunDialog(HWND owner, int templateId, DLGPROC dialogProc) {
    HRSRC resource = FindResourceW(hInstance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    const auto* dialogTemplate = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(hInstance, resource)));
    // Modal: returns only once the dialog has ended, with the value its procedure ended it with.
    return DialogBoxIndirectParamW(hInstance, dialogTemplate, owner, dialogProc, 0);
}

void SetUpFullScreenDialog(HWND dialog) {
    SHMENUBARINFO menuBar{};
    menuBar.cbSize = sizeof menuBar;
    menuBar.hwndParent = dialog;
    menuBar.dwFlags = SHCMBF_EMPTYBAR;
    SHCreateMenuBar(&menuBar);
    SHINITDLGINFO setUp{};
    setUp.dwMask = SHIDIM_FLAGS;
    setUp.hDlg = dialog;
    setUp.dwFlags = kFullScreenWithOk;
    SHInitDialog(&setUp);
}

bool AskYesNo(HWND owner, UINT question, UINT caption) {
    WCHAR text[128];
    WCHAR title[32];
    LoadStringW(hInstance, question, text, 128);
    LoadStringW(hInstance, caption, title, 32);
    // No is the default button, and any answer but Yes counts as no.
    return MessageBoxW(owner, text, title, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;  // 292
}

void SetDlgItemNumber(HWND dialog, int id, LONG value) {
    WCHAR text[32];
    // 32 characters hold any LONG with its sign and terminator.
    StringCchPrintfW(text, 32, u"%ld", value);
    SetDlgItemTextW(dialog, id, text);
}

void FormatAverage(WCHAR* text, size_t size, const StyleRecord& record) {
    // Handled apart because the average would divide by zero.
    if (record.games == 0) {
        StringCchPrintfW(text, size, u"0%s", options.decimalAverage ? u".00" : u"");
    } else if (options.decimalAverage) {
        StringCchPrintfW(text, size, u"%0.02lf", static_cast<double>(record.totalScore) / record.games);
    } else {
        // The fraction is dropped, not rounded: 500 points in 3 games show 166, or 166.67 with
        // decimals on.
        StringCchPrintfW(text, size, u"%ld", static_cast<LONG>(record.totalScore / record.games));
    }
}
