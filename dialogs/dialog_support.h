// What the game's dialogs share: running a dialog of the resources, the handheld's full-screen
// set-up, and the average score as the dialogs show it.
#pragma once

#include <cstddef>

#include "engine/game_state.h"
#include "device/platform.h"

// Runs the dialog template of that id modally, owned by the window; returns its result.
INT_PTR RunDialog(HWND owner, int templateId, DLGPROC dialogProc);
// An empty menu bar, the dialog sized to the screen with the input panel down and an "ok" in
// the navigation bar.
void SetUpFullScreenDialog(HWND dialog);
// Asks a question of the resources' strings in a Yes/No box with No as the default; true for Yes.
bool AskYesNo(HWND owner, UINT question, UINT caption);
// Sets a control's text from a number.
void SetDlgItemNumber(HWND dialog, int id, LONG value);
// The average score of the style's counted games: "83" or "83.33" with decimal averages, and
// "0" (or "0.00") before its first game.
void FormatAverage(WCHAR* text, size_t size, const StyleRecord& record);
