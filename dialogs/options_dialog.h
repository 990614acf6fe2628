// The options: sounds, the question before abandoning a game, decimal averages, the pop
// animation, guest mode, the style of the next game and the bubble set, built in or the
// player's own 100 x 74 bitmap in "\My Documents".
#pragma once

#include "device/platform.h"

// A path in its parts: folder, file name, and an extension of at most three characters.
struct PathParts {
    WCHAR directory[MAX_PATH];
    WCHAR name[MAX_PATH];
    WCHAR extension[4];
};

// Command IDM_OPTIONS. Returns 0.
LRESULT ShowOptionsDialog(HWND window, int command, HWND control, int notification);
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the bubble-set list: the two built-in sets, then every bitmap of 100 x 74 in
// "\My Documents". Selects the entry of the current custom set (or the first) and returns it.
int ListCustomBubbleSets(HWND dialog, int listId);
// 0 for a null or empty path.
int SplitPath(LPCWSTR path, PathParts* parts);
