// Windows: their classes, their tree of parents, owners and children, their activation and
// z-order, and the default handling of their messages.
//
// Top-level windows each draw on a backing bitmap of their own, which the screen is composed
// from (handheld.cpp); a child draws on the bitmap of its top-level window (painting.cpp).
#include <algorithm>
#include <map>

#include "device/inspect.h"
#include "device/src/crt.h"
#include "device/src/density.h"
#include "device/src/handheld.h"
#include "device/src/instance.h"
#include "device/src/windows.h"

namespace device {
namespace {

// Holds the window classes and windows in one shared state and answers the platform's window calls
// from it. A window enters the table, and a top-level one the z-order too, before its procedure
// hears WM_CREATE; it leaves both when DestroyTree has run. Showing, activating and destroying
// meet in RaiseToTop, Activate and ActivateNext, which keep the z-order and the active window in
// step. Sent messages run window procedures that can destroy windows, so several paths copy
// handles first and look them up again afterwards.
struct WindowClass {
    std::u16string name;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
};

struct WindowsState {
    std::map<std::u16string, WindowClass> classes;  // keyed by the lower-cased name
    std::map<uintptr_t, std::unique_ptr<Window>> windows;  // in order of creation
    std::vector<HWND> zOrder;  // top-level windows, bottom first
    HWND active = nullptr;
    // Steps by four and is not reused before a reset, so the table's key order is the order of
    // creation and the two lowest bits of a handle are zero, which SetForegroundWindow relies on.
    uintptr_t nextHandle = 0x10000;
};

WindowsState& State() {
    static WindowsState state;
    return state;
}

// A null text counts as empty; building a string straight from a null pointer would be undefined.
std::u16string TextOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// A window comes to the top, and the windows it owns stay above it.
void RaiseToTop(HWND window) {
    // With A, B, D from the bottom and D owned by A, raising A first gives B, D, A; the recursion
    // then raises D, giving B, A, D. Among several owned windows the one created last ends on top.
    auto& z = State().zOrder;
    z.erase(std::remove(z.begin(), z.end(), window), z.end());
    z.push_back(window);
    std::vector<HWND> owned;
    for (const auto& [key, candidate] : State().windows)
        if (candidate->owner == window && !candidate->destroying) owned.push_back(candidate->handle);
    for (HWND o : owned) RaiseToTop(o);
}

// After the active window went away: its owner if it can take input, else the top-most
// visible enabled top-level window.
void ActivateNext(const Window& leaving) {
    // When some other window is already active, the one leaving has no activation to pass on.
    if (State().active && State().active != leaving.handle) return;
    // Cleared first, so Activate sees no previous window and the one leaving is not sent
    // WA_INACTIVE.
    State().active = nullptr;
    // A dialog's owner that was disabled while the dialog ran must be enabled again before the
    // dialog goes, or it is passed over here and another window may come forward.
    if (Window* owner = WindowOf(leaving.owner); owner && owner->visible && owner->enabled && !owner->destroying) {
        Activate(owner->handle);
        return;
    }
    for (auto it = State().zOrder.rbegin(); it != State().zOrder.rend(); ++it) {
        Window* candidate = WindowOf(*it);
        if (candidate && candidate != &leaving && candidate->visible && candidate->enabled && !candidate->destroying &&
            TakesActivation(*candidate)) {
            // Activate reorders the z-order this loop walks, so the loop must not go on after it.
            // If no candidate is found, no window is active.
            Activate(candidate->handle);
            return;
        }
    }
}

void DestroyTree(Window& window);

void DestroyChildren(const Window& parent) {
    // Handles are copied because DestroyTree erases entries from the table being walked. Each is
    // looked up again, since one child's WM_DESTROY may already have destroyed another.
    std::vector<HWND> children;
    for (const auto& [key, candidate] : State().windows)
        if (candidate->parent == parent.handle) children.push_back(candidate->handle);
    for (HWND child : children)
        if (Window* w = WindowOf(child)) DestroyTree(*w);
}

void DestroyTree(Window& window) {
    // Stops a second run when a procedure calls DestroyWindow on its own window while handling
    // WM_DESTROY.
    if (window.destroying) return;
    // From here IsWindow denies the window, while WindowOf still finds it until the record leaves
    // the table.
    window.destroying = true;
    const HWND handle = window.handle;
    // Windows it owns go first, then it hears WM_DESTROY, then its children go.
    std::vector<HWND> owned;
    for (const auto& [key, candidate] : State().windows)
        if (candidate->owner == handle) owned.push_back(candidate->handle);
    for (HWND o : owned)
        if (Window* w = WindowOf(o)) DestroyTree(*w);
    // The children still exist at this point, so the handler can read its controls one last time.
    if (window.proc) window.proc(handle, WM_DESTROY, 0, 0);
    DestroyChildren(window);
    ForgetTimersOf(handle);
    auto& z = State().zOrder;
    z.erase(std::remove(z.begin(), z.end(), handle), z.end());
    const bool wasActive = State().active == handle;
    // The record is taken out of the table but kept alive to the end of the function: ActivateNext
    // still needs its handle and owner, while lookups by handle must no longer find it.
    std::unique_ptr<Window> gone = std::move(State().windows[reinterpret_cast<uintptr_t>(handle)]);
    State().windows.erase(reinterpret_cast<uintptr_t>(handle));
    if (wasActive) ActivateNext(*gone);
}

}  // namespace

// The table owns the record, so the pointer holds only until the window is destroyed. Windows in
// the middle of being destroyed are found too; IsWindow leaves those out.
Window* WindowOf(HWND handle) {
    if (!handle) return nullptr;
    const auto it = State().windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == State().windows.end() ? nullptr : it->second.get();
}

const std::map<uintptr_t, std::unique_ptr<Window>>& AllWindows() { return State().windows; }

const std::vector<HWND>& ZOrder() { return State().zOrder; }

// Climbs parents, not owners, so an owned dialog is its own top-level window. Null comes back for
// null or when a parent is no longer in the table.
Window* TopLevelOf(Window* window) {
    while (window && window->IsChild()) window = WindowOf(window->parent);
    return window;
}

// The screen position of a window's client origin.
POINT ScreenOrigin(const Window& window) {
    // Each child's rectangle is relative to its parent, so the corners add up: a child at (10, 20)
    // in a top-level window at (0, 30) starts at (10, 50). Windows have no frame here, so the
    // client origin is the rectangle's corner.
    POINT origin{window.rect.left, window.rect.top};
    for (const Window* parent = WindowOf(window.parent); parent; parent = WindowOf(parent->parent)) {
        origin.x += parent->rect.left;
        origin.y += parent->rect.top;
    }
    return origin;
}

bool TakesActivation(const Window& window) { return !window.IsChild() && !(window.exStyle & WS_EX_NOACTIVATE); }

void Activate(HWND handle, WORD how) {
    Window* window = WindowOf(handle);
    // A window that is already active is not raised either; a caller that needs it on top calls
    // RaiseToTop itself, as ShowWindow does.
    if (!window || !TakesActivation(*window) || State().active == handle) return;
    const HWND previous = State().active;
    // Set before the messages go out, so a handler asking GetActiveWindow gets the new window.
    State().active = handle;
    RaiseToTop(handle);
    // Either handler may destroy windows, so each handle is checked just before its message is
    // sent.
    if (IsWindow(previous)) SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
    if (IsWindow(handle)) SendMessageW(handle, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(previous));
}

// Drops classes and windows without sending WM_DESTROY, and handle numbering starts over, so
// handles kept from before may later name other windows.
void ResetWindows() { State() = WindowsState{}; }

namespace {

// A top-level window's surface: its size in handheld pixels at a density, white.
Bitmap Surface(int width, int height, int density) {
    // A window of 240 by 100 at density 2 gets a bitmap of 480 by 200.
    return Bitmap(width * density, height * density, 32, RGB(255, 255, 255), density);
}

// A new window's, at the drawing density.
std::shared_ptr<Bitmap> NewSurface(int width, int height) {
    return std::make_shared<Bitmap>(Surface(width, height, DrawingDensity()));
}

}  // namespace

// Every window is painted anew at the density, so a surface need not keep what it showed: it is
// made afresh in place (whoever holds it keeps it), as a new window's is.
void BringWindowsToDensity(int density) {
    for (auto& [key, window] : State().windows) {
        Bitmap* backing = window->backing.get();
        if (backing) *backing = Surface(backing->HandheldWidth(), backing->HandheldHeight(), density);
        // Children draw on the top-level surface and are invalidated along with it.
        if (!window->IsChild()) InvalidateWhole(*window, true);
    }
}

}  // namespace device

using device::State;
using device::WindowOf;

// ----- window classes and windows -----

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Names differing only in ASCII case are one class; the spelling given at registration is kept
    // in the record.
    const std::u16string key = device::AsciiLowered(windowClass->lpszClassName);
    if (State().classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    device::WindowClass& c = State().classes[key];
    c.name = windowClass->lpszClassName;
    c.proc = windowClass->lpfnWndProc;
    c.background = windowClass->hbrBackground;
    // Classes are removed only by a reset, so the growing count gives each a different, nonzero
    // atom: the first is 0xC001.
    return static_cast<ATOM>(0xC000 + State().classes.size());
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (!className) return nullptr;
    const auto found = State().classes.find(device::AsciiLowered(className));
    if (found == State().classes.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    // A child cannot exist without a living parent. For a top-level window the same argument means
    // the owner, and an unknown one is simply dropped below.
    if (child && !WindowOf(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const device::Settings& settings = device::DeviceSettings();
    // A default x replaces y as well, and a default width replaces height, whatever was passed for
    // them. A default top-level window starts below the top bar and leaves room for one bar at
    // each end: a screen height of 320 with bars of 26 gives 268.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = child ? 0 : device::kBarHeight;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : settings.screenWidth;
        height = child ? 0 : settings.screenHeight - 2 * device::kBarHeight;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto window = std::make_unique<device::Window>();
    window->handle = reinterpret_cast<HWND>(State().nextHandle);
    State().nextHandle += 4;
    window->proc = found->second.proc;
    window->background = found->second.background;
    window->className = found->second.name;
    window->title = device::TextOf(windowName);
    // Visibility lives in the visible flag, which stays false until ShowWindow at the end; that
    // call then sees a hidden window and invalidates it.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->rect = {x, y, x + width, y + height};
    window->enabled = (style & WS_DISABLED) == 0;
    if (child) {
        window->parent = parent;
        // For a child the menu argument carries its control id, which GetDlgItem searches for.
        window->id = static_cast<int>(reinterpret_cast<intptr_t>(menu));
    } else {
        window->owner = WindowOf(parent) ? parent : nullptr;
        window->backing = device::NewSurface(width, height);
    }
    const HWND handle = window->handle;
    // Must be in the table before WM_CREATE, whose handler may look the window up or create
    // children on it. The local pointer is empty afterwards, hence the copied handle.
    State().windows[reinterpret_cast<uintptr_t>(handle)] = std::move(window);
    if (!child) State().zOrder.push_back(handle);

    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    // Position and size are the resolved ones, not CW_USEDEFAULT, while the style below still
    // includes WS_VISIBLE as the caller gave it.
    create.x = x;
    create.y = y;
    create.lpszName = windowName;
    create.lpszClass = className;
    create.style = static_cast<LONG>(style);
    create.dwExStyle = exStyle;
    // A handler refuses the window by returning -1; it then goes through the normal destruction,
    // WM_DESTROY included.
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed its own window without returning -1. The same check
    // is made at the end, after WM_SIZE and showing have run more handlers.
    if (!IsWindow(handle)) return nullptr;
    SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(width, height));
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

// Returns TRUE without doing more when the window is already being destroyed.
BOOL DestroyWindow(HWND handle) {
    device::Window* window = WindowOf(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    device::DestroyTree(*window);
    return TRUE;
}

BOOL IsWindow(HWND handle) {
    const device::Window* window = WindowOf(handle);
    return window && !window->destroying ? TRUE : FALSE;
}

// A window counts as visible only if its whole chain of parents is; a hidden owner makes no
// difference.
BOOL IsWindowVisible(HWND handle) {
    for (const device::Window* window = WindowOf(handle); window; window = WindowOf(window->parent))
        if (!window->visible) return FALSE;
    // The loop also ends at once for an unknown handle, which must not count as visible.
    return WindowOf(handle) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND handle, int command) {
    device::Window* window = WindowOf(handle);
    if (!window) return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    // Every command other than SW_HIDE is treated as showing. The result tells whether the window
    // was visible before, not whether the call succeeded.
    if (command == SW_HIDE) {
        window->visible = false;
        if (!window->IsChild() && State().active == handle) device::ActivateNext(*window);
        return wasVisible;
    }
    // Showing a window that is already visible does not repaint it, but still raises and activates
    // a top-level one.
    if (!window->visible) {
        window->visible = true;
        device::InvalidateWhole(*window, true);
    }
    if (!window->IsChild()) {
        // Raised separately because Activate leaves the order alone for the active window and for
        // those that take no activation.
        device::RaiseToTop(handle);
        device::Activate(handle);
    }
    return wasVisible;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    device::Window* window = WindowOf(handle);
    if (!window) return FALSE;
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool resized = width != window->Width() || height != window->Height();
    // The new rectangle and surface are in place before WM_SIZE, so a handler laying out its
    // children measures the new size.
    window->rect = {x, y, x + width, y + height};
    // A changed size replaces the bitmap, so holders of the earlier one keep a surface no longer
    // used by this window. A plain move keeps the bitmap and what it shows.
    if (resized && window->backing) window->backing = device::NewSurface(width, height);
    if (resized) SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(width, height));
    if (repaint || resized) device::InvalidateWhole(*window, true);
    return TRUE;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
    device::Window* window = WindowOf(handle);
    if (!window) return FALSE;
    // The result reports the earlier state, nonzero if the window was disabled. WM_ENABLE is sent
    // only on a real change.
    const BOOL wasDisabled = window->enabled ? FALSE : TRUE;
    if (window->enabled != (enable != FALSE)) {
        window->enabled = enable != FALSE;
        SendMessageW(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle) {
    const device::Window* window = WindowOf(handle);
    return window && window->enabled ? TRUE : FALSE;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    const device::Window* window = WindowOf(handle);
    if (!window || !rect) return FALSE;
    *rect = {0, 0, window->Width(), window->Height()};
    return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
    const device::Window* window = WindowOf(handle);
    if (!window || !rect) return FALSE;
    const POINT origin = device::ScreenOrigin(*window);
    *rect = {origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height()};
    return TRUE;
}

HWND GetParent(HWND handle) {
    const device::Window* window = WindowOf(handle);
    if (!window) return nullptr;
    return window->IsChild() ? window->parent : window->owner;
}

HWND GetDlgItem(HWND parent, int id) {
    // Without this check a null parent would match top-level windows, whose parent is null. Only
    // direct children are searched, and of two with the same id the one created first wins.
    if (!WindowOf(parent)) return nullptr;
    for (const auto& [key, window] : State().windows)
        if (window->parent == parent && window->id == id && !window->destroying) return window->handle;
    return nullptr;
}

HWND GetActiveWindow() { return State().active; }

HWND SetActiveWindow(HWND handle) {
    const HWND previous = State().active;
    device::Activate(handle);
    return previous;
}

BOOL SetForegroundWindow(HWND handle) {
    // Callers may set the lowest bit to bring the windows the target owns forward too; our
    // handles are multiples of four, so the bit only needs stripping.
    handle = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(handle) & ~uintptr_t{3});
    // The null test matters where there is no other copy: RemoteMainWindow is then null, as in the
    // web build, and a null handle would otherwise equal it.
    if (handle && handle == device::RemoteMainWindow()) return device::RaiseRemoteWindow() ? TRUE : FALSE;
    device::Window* window = WindowOf(handle);
    if (!window || window->IsChild()) return FALSE;
    device::Activate(handle);
    return TRUE;
}

// The windows of this copy, and, when another copy of the program holds the device tree, the
// main window of that copy: two copies never share one device.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    // Goes from the top down, so the front-most match wins. A null class or title matches
    // anything; classes compare without ASCII case, titles exactly. Hidden windows are found as
    // well.
    for (auto it = State().zOrder.rbegin(); it != State().zOrder.rend(); ++it) {
        const device::Window* window = WindowOf(*it);
        if (!window || window->destroying) continue;
        if (className && device::AsciiLowered(className) != device::AsciiLowered(window->className)) continue;
        if (windowName && window->title != windowName) continue;
        return window->handle;
    }
    return device::DeviceHeldElsewhere() ? device::RemoteMainWindow() : nullptr;
}

BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
    device::Window* window = WindowOf(handle);
    if (!window) return FALSE;
    // Only stores the title: nothing is repainted and no message is sent.
    window->title = device::TextOf(text);
    return TRUE;
}

int GetWindowTextW(HWND handle, LPWSTR text, int maxCount) {
    const device::Window* window = WindowOf(handle);
    if (!text || maxCount <= 0) return 0;
    // Set before the window is looked up, so an unknown handle still leaves the caller an empty
    // string.
    text[0] = 0;
    if (!window) return 0;
    // One place is kept for the terminator: a title of 10 characters and a maxCount of 5 give 4
    // characters and a result of 4.
    const int count = std::min<int>(maxCount - 1, static_cast<int>(window->title.size()));
    std::copy_n(window->title.begin(), count, text);
    text[count] = 0;
    return count;
}

// ----- default handling -----

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // A procedure that wants to stay open must answer WM_CLOSE itself and not pass it on.
        DestroyWindow(handle);
        return 0;
    case WM_ERASEBKGND: {
        const device::Window* window = WindowOf(handle);
        // Zero tells the sender that nothing was erased, so a class without a brush leaves the
        // background to its own painting.
        if (!window || !window->background) return 0;
        RECT client;
        GetClientRect(handle, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, window->background);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Nothing is drawn, but BeginPaint marks the window as painted; otherwise it would keep
        // waiting for its paint.
        if (BeginPaint(handle, &paint)) EndPaint(handle, &paint);
        return 0;
    }
    case WM_SETTEXT:
        return SetWindowTextW(handle, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return GetWindowTextW(handle, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: {
        const device::Window* window = WindowOf(handle);
        return window ? static_cast<LRESULT>(window->title.size()) : 0;
    }
    case WM_HELP:
        // Help a window does not answer is asked of its parent, or of the owner of a top-level
        // window: in a message box, of the window that asked the question.
        if (HWND above = GetParent(handle)) return SendMessageW(above, WM_HELP, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}
