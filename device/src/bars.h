// The navigation bar and the menu bars (bars.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/inspect.h"
#include "device/platform.h"

namespace device {

// Taps the shell handles itself: on the navigation bar, or beside an open pop-up menu (which
// closes it). True when the tap went no further.
bool BarsTakeTap(int x, int y);
// The navigation bar across the top of the screen: the active window's title, the "ok" of a
// dialog that has one, and the help button.
void DrawNavigationBar(Bitmap& screen);
// Help asked for from the device (the help button, F1): WM_HELP to the active window.
void AskForHelp();
// Where a menu bar's button with that command is on the screen, and whether it takes taps.
struct BarButtonView {
    RECT rect;
    bool enabled;
};
std::optional<BarButtonView> MenuBarButtonOnScreen(UINT command);
// The bar whose button opened the pop-up shows it closed again.
void PopupMenuClosed();
// A key going down, before the active window has it. F10 opens the first menu of the active
// window's bar with its first enabled item lit; while a pop-up menu is open every key is the
// menus': Left and Right open the bar's neighbouring menu, the others go to the pop-up
// (PopupMenuKey). True when the key went no further.
bool BarsTakeKey(UINT vk);
// The calls the shell only notes, in order: "ordinal 9", "ordinal 21 with 2".
const std::vector<std::string>& NotedOrdinalCalls();

}  // namespace device
