// Input routing: a stylus tap goes to the shell and the controls first (an open menu or list
// closes when the tap lands beside it, the navigation bar takes its own taps), then to the
// deepest visible window under it, whose top-level window becomes the active one. A key goes to
// an open drop-down list, then to the menus (F10, or any key while a pop-up menu is open), else
// to the active window. Which keys are down is told as the platform tells it: as of the key
// message the program is handling, not as the host's keyboard is now.
//
// Several host keys may give one device key (left and right Shift, Return and the keypad's
// Enter, a key and a controller's button): the device key goes down with the first of them and
// up with the last. While the program is busy (it sleeps through a pause of the game), a key
// pressed is dropped, as the game ignores input then, but for Shift and Control: what they
// change of the next key stays true. A key let go always goes up.
//
// Ctrl+Q, the desktop's key that closes a program, is the game's own on its board (its table of
// keys has it); while a menu, a list or a dialog has the keys, the device closes them as their
// cancel does and then the desktop, so that nothing half done is kept.
#include <map>
#include <set>

#include "device/src/bars.h"
#include "device/src/controls.h"
#include "device/src/gdi.h"
#include "device/src/menu.h"
#include "device/src/windowing.h"
#include "device/src/windows.h"

namespace device {
namespace {

struct InputState {
    std::map<UINT, std::set<int>> holders;  // the keys down as they were sent, and the host keys holding each
    std::set<UINT> takenDown;          // keys whose going down a list or menu took: so does their going up
    std::set<UINT> keysDownAtMessage;  // as of the last key the program took or a list or menu handled
};

InputState& State() {
    static InputState state;
    return state;
}

bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Ctrl+Q while a menu, a list, a dialog or a message box has the keys: the list closes, the
// menu closes, the dialog or message box is closed (its cancel, its quiet answer) once the keys
// before are handled, and then the desktop. False for any other key.
bool ClosesFromMenuOrDialog(UINT vk) {
    if (vk != 'Q' || !KeyIsHeld(VK_CONTROL) || KeyIsHeld(VK_SHIFT)) return false;
    const HWND active = GetActiveWindow();
    const Window* window = WindowOf(active);
    const bool inDialog = window && (window->className == kDialogClass || window->className == kMessageBoxClass);
    if (!inDialog && !OpenPopupMenuWindow()) return false;
    if (ListIsOpen()) DialogKey({ListKey::Close, VK_ESCAPE});
    ClosePopupMenu();
    if (inDialog) QueueInput(MakeMessage(active, WM_CLOSE, 0, 0));
    CloseDesktopAfterInput();
    return true;
}

}  // namespace

void InputTap(int x, int y) {
    if (DialogTakesTap(x, y) || BarsTakeTap(x, y)) return;
    Window* target = nullptr;
    const std::vector<HWND>& zOrder = ZOrder();
    for (auto it = zOrder.rbegin(); it != zOrder.rend() && !target; ++it) {
        Window* window = WindowOf(*it);
        if (window && window->visible && Contains(window->rect, x, y)) target = window;
    }
    if (!target || !target->enabled) return;
    // The bars and menus a window owns are its own: they take no taps while it is disabled.
    if (const Window* owner = WindowOf(target->owner); owner && !owner->enabled && (target->exStyle & WS_EX_NOACTIVATE))
        return;
    // The deepest visible child under the point takes the tap.
    const auto& windows = AllWindows();
    for (bool descended = true; descended;) {
        descended = false;
        const POINT origin = ScreenOrigin(*target);
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            Window* child = it->second.get();
            if (child->parent != target->handle || !child->visible || child->destroying) continue;
            if (Contains(child->rect, x - origin.x, y - origin.y)) {
                if (!child->enabled) return;
                target = child;
                descended = true;
                break;
            }
        }
    }
    if (Window* top = TopLevelOf(target); top && GetActiveWindow() != top->handle && TakesActivation(*top))
        Activate(top->handle, WA_CLICKACTIVE);
    const POINT origin = ScreenOrigin(*target);
    const LPARAM where = MAKELPARAM(x - origin.x, y - origin.y);
    QueueInput(MakeMessage(target->handle, WM_LBUTTONDOWN, MK_LBUTTON, where));
    QueueInput(MakeMessage(target->handle, WM_LBUTTONUP, 0, where));
}

// Only an open drop-down list follows the stylus while it is down and the wheel.
void InputDrag(int x, int y) { DialogDrag(x, y); }

void InputLift() { DialogLift(); }

void InputWheel(int steps) { DialogWheel(steps); }

void ResetInput() { State() = InputState{}; }

void NoteInputTaken(const MSG& msg) {
    if (msg.message == WM_KEYDOWN) State().keysDownAtMessage.insert(static_cast<UINT>(msg.wParam));
    if (msg.message == WM_KEYUP) State().keysDownAtMessage.erase(static_cast<UINT>(msg.wParam));
}

bool KeyIsHeld(UINT vk) { return State().holders.count(vk) != 0; }

bool KeyIsHeld(UINT vk, int hostKey) {
    const auto it = State().holders.find(vk);
    return it != State().holders.end() && it->second.count(hostKey) != 0;
}

std::optional<ListKey> ListKeyOf(UINT vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return ListKey{ListKey::Letter, vk};
    switch (vk) {
    case VK_UP: return ListKey{ListKey::Up, vk};
    case VK_DOWN: return ListKey{ListKey::Down, vk};
    case VK_PRIOR: return ListKey{ListKey::PageUp, vk};
    case VK_NEXT: return ListKey{ListKey::PageDown, vk};
    case VK_HOME: return ListKey{ListKey::First, vk};
    case VK_END: return ListKey{ListKey::Last, vk};
    case VK_RETURN: return ListKey{ListKey::Choose, vk};
    case VK_ESCAPE: return ListKey{ListKey::Close, vk};
    default: return std::nullopt;
    }
}

void InputDeviceKey(UINT vk, bool down, bool repeat, int hostKey, bool busy) {
    InputState& state = State();
    if (down) {
        const bool modifier = vk == VK_SHIFT || vk == VK_CONTROL;
        const auto held = state.holders.find(vk);
        if (held != state.holders.end() && !held->second.count(hostKey)) {
            // Another host key holds it already: the device key is down, this one joins it.
            if (!busy || modifier) held->second.insert(hostKey);
            return;
        }
        if (busy && !modifier) return;
        state.holders[vk].insert(hostKey);
        const std::optional<ListKey> key = ListKeyOf(vk);
        if ((!repeat && ClosesFromMenuOrDialog(vk)) || (key && DialogKey(*key)) || BarsTakeKey(vk)) {
            state.takenDown.insert(vk);
            state.keysDownAtMessage.insert(vk);
            return;
        }
    } else {
        // A key let go that the device never saw go down (pressed while the program was busy,
        // or before its window had the keyboard) has nothing to end.
        const auto held = state.holders.find(vk);
        if (held == state.holders.end() || !held->second.erase(hostKey)) return;
        if (!held->second.empty()) return;  // another host key still holds it
        state.holders.erase(held);
        if (state.takenDown.erase(vk)) {
            state.keysDownAtMessage.erase(vk);
            return;
        }
    }
    const HWND target = GetActiveWindow();
    if (!target) return;
    // A repeat count of 1; bit 30 tells that the key was down before (always so for a key up).
    const LPARAM flags = 1 | ((repeat || !down) ? (LPARAM{1} << 30) : 0) | (down ? 0 : (LPARAM{1} << 31));
    QueueInput(MakeMessage(target, down ? WM_KEYDOWN : WM_KEYUP, vk, flags));
}

}  // namespace device

using namespace device;

SHORT GetKeyState(int virtualKey) {
    return State().keysDownAtMessage.count(static_cast<UINT>(virtualKey)) ? static_cast<SHORT>(0x8000) : 0;
}
