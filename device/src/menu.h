// Menus and their pop-ups (menu.cpp).
#pragma once

#include "device/platform.h"

namespace device {

// A pop-up menu opened above a point; a tap on one of its items sends WM_COMMAND to the owner.
void OpenPopupMenu(HMENU menu, HWND owner, int left, int bottom);
void ClosePopupMenu();
HWND OpenPopupMenuWindow();
// Lights the open pop-up's first enabled item, as a menu opened by a key shows.
void HighlightFirstMenuItem();
// The keys of the open pop-up: Up and Down move the light through its enabled items, wrapping;
// Return and Space pick the lit item as a tap on it does; Escape and F10 close the pop-up.
void PopupMenuKey(UINT vk);

}  // namespace device
