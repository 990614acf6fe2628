// What the window files (windows.cpp, painting.cpp, messages.cpp, timers.cpp, input.cpp) offer
// the rest of the device: windows' surfaces, the input routed to them and the message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "device/inspect.h"
#include "device/platform.h"

namespace device {

// Where the drawing of a window lands: the backing bitmap of its top-level window, the
// window's client origin inside it, and the window's rectangle there as the clip.
struct WindowSurface {
    std::shared_ptr<Bitmap> bitmap;
    POINT origin{};
    RECT clip{};
};
// (painting.cpp) Nothing for a window that is gone.
std::optional<WindowSurface> SurfaceOfWindow(HWND window);
// (painting.cpp) Top-level windows from the bottom of the z-order to the top, as the screen
// shows them.
struct TopLevelView {
    HWND window;
    RECT rect;  // screen coordinates
    std::shared_ptr<Bitmap> bitmap;
};
std::vector<TopLevelView> VisibleTopLevels();
// (input.cpp) A stylus tap at a screen point, routed to the window under it.
void InputTap(int x, int y);
// (input.cpp) The stylus, still down after a tap, moved to a screen point; then it was lifted.
void InputDrag(int x, int y);
void InputLift();
// (input.cpp) The mouse wheel turned by `steps` notches, up positive.
void InputWheel(int steps);
// The keys an open drop-down list answers: a step, a page, to an end, a letter or digit that
// starts an entry's name (its key, in `vk`), choosing and closing.
struct ListKey {
    enum Kind { Up, Down, PageUp, PageDown, First, Last, Letter, Choose, Close } kind;
    UINT vk;
};
// (input.cpp) The list key a virtual key stands for, if any.
std::optional<ListKey> ListKeyOf(UINT vk);
// Which host key gives a device key: a keyboard's scancode, or kPadKeys for the controllers
// (pad_keys.cpp counts the buttons holding each key itself).
constexpr int kPadKeys = -1;
// (input.cpp) A device key went down (again, when `repeat`) or up, given by host key `hostKey`;
// `busy`: the program ignores input now (it sleeps through a pause of the game). An open
// drop-down list takes its keys, the menus theirs (bars.cpp), anything else goes to the active
// window as WM_KEYDOWN or WM_KEYUP. The device key goes down with the first host key holding it
// and up with the last; the going up of a key whose going down a list or menu took goes nowhere.
// A key pressed while busy is dropped, but for Shift and Control.
void InputDeviceKey(UINT vk, bool down, bool repeat, int hostKey, bool busy = false);
// (input.cpp) Forgets the keys that were down.
void ResetInput();
// (input.cpp) Whether the host key holds the device key down, as the keys were sent; without
// one, whether any host key does.
bool KeyIsHeld(UINT vk, int hostKey);
bool KeyIsHeld(UINT vk);
// (input.cpp) The loop took a message from the input queue: a key message tells GetKeyState
// which keys were down when it was sent, so a quick Ctrl+Z, the Control key let go before the
// loop came to the Z, is still Ctrl+Z.
void NoteInputTaken(const MSG& msg);
// (messages.cpp) What the loop may do without waiting: dispatches one message and returns
// true, or returns false when nothing is due.
bool DispatchOnePending();
// (messages.cpp) Dispatches messages until `ended` says so. Returns false when the loop ended
// early: at the quit message, which is posted again for the loop outside, or when the desktop
// window was closed while it ran.
bool RunModalLoop(const std::function<bool()>& ended);
// (messages.cpp) The desktop window was closed: WM_CLOSE to the main window, modal loops end.
void CloseDesktop();
// (messages.cpp) The same, once the loop has taken the input queued before.
void CloseDesktopAfterInput();
// (timers.cpp) The earliest moment a timer is due, if any timer runs.
std::optional<uint64_t> NextTimerDue();

}  // namespace device
