// The controls of dialogs and message boxes (controls.cpp, for dialog.cpp and input.cpp).
#pragma once

#include "device/platform.h"
#include "device/src/windowing.h"

namespace device {

// The window classes of the controls: "Static", "Button", "ComboBox", and "Edit", "ListBox"
// and "ScrollBar", which the device has only as windows that draw nothing. Registered anew on
// a fresh device.
void RegisterControlClasses();
// The class that stands for any control class the device does not have.
extern const WCHAR kPlainControlClass[];
// Taps the controls handle themselves: beside an open drop-down list, which closes it. True
// when the tap went no further.
bool DialogTakesTap(int x, int y);
// The stylus, held down since a tap, moved to a screen point: it drags the thumb of an open
// list's scroll bar when the tap took it up.
void DialogDrag(int x, int y);
// The stylus was lifted: a thumb it dragged is let go.
void DialogLift();
// The wheel turned by `steps` notches (up is positive): an open list scrolls.
void DialogWheel(int steps);
// A key pressed: an open list moves its highlight, chooses it or closes.
// Returns whether an open list took the key.
bool DialogKey(ListKey key);
// Whether a drop-down list is open.
bool ListIsOpen();
// Whether a control is a push button (a default one or not), and whether its template made it
// the default one.
bool IsPushButton(HWND control);
bool IsDefaultPushButton(HWND control);
// The id a control was made with.
int ControlId(HWND control);

}  // namespace device
