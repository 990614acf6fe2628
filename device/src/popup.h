// What the open pop-up menu and the open drop-down list share (popup.cpp): a window over the
// dialog or the screen, framed in ink on white, whose rows a tap picks from, the highlighted row
// in the accent.
#pragma once

#include <string>

#include "device/platform.h"

namespace device {

// What one kind of pop-up does at its window's messages.
struct Popup {
    void (*paintRows)(HDC dc, const RECT& client);   // inside the frame, in the system font
    void (*tap)(HWND window, int x, int y);          // a tap, in client coordinates
    void (*destroyed)(HWND window);
};

// The window procedure of a pop-up of that kind.
LRESULT PopupWindowProc(const Popup& popup, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A row: `row` filled with the accent when highlighted, and its text in `textBox`, in the
// accent's ink then, else grey when grayed, else in ink.
void DrawPopupRow(HDC dc, const RECT& row, RECT textBox, const std::u16string& text, UINT format, bool highlighted,
                  bool grayed);

}  // namespace device
