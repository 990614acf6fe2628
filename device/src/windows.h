// What the window files share: the window record and the table of windows (windows.cpp), the
// invalid regions (painting.cpp), the timers the message loop fires (timers.cpp) and the input
// it queues (messages.cpp). The rest of the layer reaches windows through the platform's calls
// and windowing.h.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/inspect.h"

namespace device {

// ----- windows.cpp: windows, their activation and z-order -----

struct Window {
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
    std::u16string className;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};           // top-level: screen coordinates; child: the parent's client coordinates
    HWND parent = nullptr;  // child windows only
    HWND owner = nullptr;   // top-level windows only
    int id = 0;             // child windows only: the id it was made with
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    bool invalid = false;
    bool erase = false;
    RECT invalidRect{};
    std::shared_ptr<Bitmap> backing;  // top-level windows only

    bool IsChild() const { return parent != nullptr; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

// The window of a handle; null for none.
Window* WindowOf(HWND handle);
// Every window by handle, in order of creation: a parent comes before its children.
const std::map<uintptr_t, std::unique_ptr<Window>>& AllWindows();
// Top-level windows, the bottom of the z-order first.
const std::vector<HWND>& ZOrder();

Window* TopLevelOf(Window* window);
// The screen position of a window's client origin.
POINT ScreenOrigin(const Window& window);
bool TakesActivation(const Window& window);
// Makes a top-level window the active one: the one before hears WA_INACTIVE, the new one
// WA_ACTIVE (or WA_CLICKACTIVE), each with the other as lParam.
void Activate(HWND handle, WORD how = WA_ACTIVE);

// ----- painting.cpp: invalid regions -----

// The whole client area is to be painted again, and so are the children lying on it.
void InvalidateWhole(Window& window, bool erase);
// The first shown window, in order of creation, that waits for its paint.
HWND NextWindowToPaint();

// ----- timers.cpp -----

struct DueTimer {
    HWND window;
    UINT_PTR id;
    TIMERPROC callback;
};
// The timer due first at `now`, started again for its next turn; nothing when none is due.
std::optional<DueTimer> TakeDueTimer(uint64_t now);
// The timers of a window that goes away.
void ForgetTimersOf(HWND window);

// ----- messages.cpp -----

// A message stamped with the device's clock.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Input for a window, handed out after the posted messages.
void QueueInput(const MSG& msg);

}  // namespace device
