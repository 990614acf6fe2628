// Dialogs and message boxes (dialog.cpp): the focus their controls show.
#pragma once

#include "device/platform.h"

namespace device {

// Whether a control draws its focus rectangle: it has the focus of its dialog or message box,
// and keys have been used there (a player of the stylus alone never sees one).
bool ShowsFocus(HWND control);
// A control was tapped: it takes the focus of its dialog if it is one of its tab stops.
void ControlTapped(HWND control);
// Whether a push button carries its dialog's default frame, the button Return presses: the
// push button with the focus while keys show it, else the default one.
bool CarriesDefaultFrame(HWND control);

}  // namespace device
