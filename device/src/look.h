// The device's look: the colours its bars, menus, controls and message boxes share.
#pragma once

#include "device/platform.h"

namespace device {

constexpr COLORREF kInk = RGB(0, 0, 0);                // text and frames
constexpr COLORREF kGrayedInk = RGB(150, 150, 150);    // a disabled menu item or control
constexpr COLORREF kAccent = RGB(24, 60, 132);         // the navigation bar, a pressed bar button, a highlight
constexpr COLORREF kAccentInk = RGB(255, 255, 255);    // text on the accent

}  // namespace device
