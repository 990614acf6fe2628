// One running copy of the program per device tree (instance.cpp).
#pragma once

#include "device/platform.h"

namespace device {

// Claims the device tree for this process, so that a later copy on the same tree finds this
// one; false when another live process holds it.
bool ClaimDevice();
// Stops answering later copies: once this returns, the alarm is not called again. The tree
// stays claimed until the process ends.
void StopLaterCopies();
// Whether another process holds the device tree.
bool DeviceHeldElsewhere();
// A handle standing for the main window of the copy that holds the device tree.
HWND RemoteMainWindow();
// Asks the copy holding the device tree to bring its desktop window forward; says why on
// standard error when it cannot be asked.
bool RaiseRemoteWindow();
// The copy holding the device tree could not be asked (or is another user's): this one did
// nothing the player can see.
bool HandOverFailed();
// Runs on the program's thread: requests from later copies that arrived meanwhile (the
// backend raises its window).
void ServeLaterCopies();
// What a later copy's request calls, from another thread, to wake the program's thread so
// that it serves the request; it must be safe to call from any thread.
void SetLaterCopyAlarm(void (*alarm)());

}  // namespace device
