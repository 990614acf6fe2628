// The player's ways into the commands and dialogs: taps on the menu bar and its pop-ups, on a
// dialog's controls and on the navigation bar's help and ok, each at the screen point a finger
// would touch.
#pragma once

#include "device/headless.h"

namespace player {

inline void TapMiddleOf(const RECT& area) { headless::Tap((area.left + area.right) / 2, (area.top + area.bottom) / 2); }

inline void TapMenuButton(UINT command) { TapMiddleOf(headless::MenuBarButton(command)); }

// The open pop-up holds its two items around a separator: the upper one 11 pixels below its
// top edge, the lower one 11 above its bottom edge.
enum class Item { Upper, Lower };
inline void TapPopupItem(Item item) {
    RECT popup{};
    GetWindowRect(FindWindowW(u"PopupMenu", nullptr), &popup);
    headless::Tap((popup.left + popup.right) / 2, item == Item::Upper ? popup.top + 11 : popup.bottom - 11);
}

inline void TapControl(HWND dialog, int id) {
    RECT control{};
    GetWindowRect(GetDlgItem(dialog, id), &control);
    TapMiddleOf(control);
}

// The list a tap on a drop-down box opens holds its entries below a pixel of frame, each as high
// as the closed box.
inline void TapListEntry(HWND dialog, int id, int entry) {
    RECT box{}, list{};
    GetWindowRect(GetDlgItem(dialog, id), &box);
    GetWindowRect(FindWindowW(u"DropDownList", nullptr), &list);
    const int row = box.bottom - box.top;
    headless::Tap((list.left + list.right) / 2, list.top + 1 + row * entry + row / 2);
}

// The navigation bar ends on the right with a dialog's 34-pixel "ok", and left of it (or at the
// end, for a window without one) the 26-pixel help button.
inline int ScreenWidth() {
    SIPINFO sip{};
    sip.cbSize = sizeof sip;
    SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0);
    return sip.rcVisibleDesktop.right;
}
inline void TapOk() { headless::Tap(ScreenWidth() - 17, headless::kBarHeight / 2); }
inline void TapHelp(bool besideOk = true) {
    headless::Tap(ScreenWidth() - (besideOk ? 34 : 0) - 13, headless::kBarHeight / 2);
}

}  // namespace player
