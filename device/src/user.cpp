// Windows, messages, painting and timers.
//
// One thread runs everything. The message loop hands out, in this order: posted messages,
// input (stylus taps), the quit message, paints of invalid windows, and expired timers.
// Timers and paints are not queued: they are made when the loop finds nothing else to do.
// Modal loops (dialogs, message boxes) run the same loop inside a message's handling; closing the
// desktop window ends every modal loop running at that moment.
#include <algorithm>
#include <deque>
#include <map>

#include "device/src/internal.h"

namespace device {
namespace {

// Keeps every window in a table keyed by its handle and turns the state behind `user` into calls
// of window procedures. CreateWindowExW copies a registered class into a new window. TakeMessage
// then picks the next thing to do from the queues, the quit flag, the invalid windows and the
// timers, and DispatchMessageW passes it on to a procedure or a timer callback. Child windows have
// no pixels of their own: SurfaceOfWindow places them in the bitmap of their top-level window. A
// procedure may create or destroy windows while it runs, so code that calls one often holds
// handles and looks them up again.
constexpr UINT kMinimumTimerElapse = 10;  // milliseconds, as on the platform

struct WindowClass {
    std::u16string name;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
    HINSTANCE instance = nullptr;
    UINT style = 0;
};

// `parent` and `owner` are set once, at creation, to a window that already exists, so walks along
// either link cannot go round in a circle. A child has a parent and no backing; a top-level window
// has a backing and perhaps an owner.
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
    // Set at the start of DestroyTree. The window stays in the table until its WM_DESTROY has been
    // handled, so Find still returns it while IsWindow already denies it.
    bool destroying = false;
    bool invalid = false;
    bool erase = false;
    // Holds a meaning only while `invalid` is set; clearing that flag leaves the old rectangle
    // here.
    RECT invalidRect{};
    std::shared_ptr<Bitmap> backing;  // top-level windows only

    bool IsChild() const { return parent != nullptr; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC callback;
    uint64_t due;
    uint64_t sequence;  // orders timers that are due at the same moment
};

struct UserState {
    std::map<std::u16string, WindowClass> classes;  // keyed by the lower-cased name
    // Handles only grow, so the order of the keys is the order of creation. Painting relies on it
    // to reach parents before children, and taps to try the newest sibling first.
    std::map<uintptr_t, std::unique_ptr<Window>> windows;  // in order of creation
    std::vector<HWND> zOrder;  // top-level windows, bottom first
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quitPending = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    HWND active = nullptr;
    uintptr_t nextHandle = 0x10000;
    UINT_PTR nextThreadTimerId = 0x7F00;
    uint64_t timerSequence = 0;
    uint64_t desktopCloses = 0;  // modal loops end when this changes while they run
};

UserState* user = new UserState;

std::u16string TextOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Also finds windows that are being destroyed, so callers for whom that matters check `destroying`
// themselves or use IsWindow.
Window* Find(HWND handle) {
    if (!handle) return nullptr;
    const auto it = user->windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == user->windows.end() ? nullptr : it->second.get();
}

uint64_t Now() { return CurrentBackend().Now(); }

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(Now());
    return msg;
}

// The smallest rectangle around both, which may cover more than the two: (0,0,10,10) and
// (90,90,100,100) give (0,0,100,100). One invalid rectangle per window is enough this way, at the
// price of some extra painting.
RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The right and bottom edges lie outside: a window from 0 to 100 holds x = 99 but not x = 100, so
// windows side by side never both claim a point.
bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

Window* TopLevelOf(Window* window) {
    while (window && window->IsChild()) window = Find(window->parent);
    return window;
}

// The screen position of a window's client origin.
POINT ScreenOrigin(const Window& window) {
    POINT origin{window.rect.left, window.rect.top};
    for (const Window* parent = Find(window.parent); parent; parent = Find(parent->parent)) {
        origin.x += parent->rect.left;
        origin.y += parent->rect.top;
    }
    return origin;
}

// A window comes to the top, and the windows it owns stay above it.
void RaiseToTop(HWND window) {
    auto& z = user->zOrder;
    z.erase(std::remove(z.begin(), z.end(), window), z.end());
    z.push_back(window);
    // The handles are gathered first and raised in order of creation, so among several owned
    // windows the newest ends on top.
    std::vector<HWND> owned;
    for (const auto& [key, candidate] : user->windows)
        if (candidate->owner == window && !candidate->destroying) owned.push_back(candidate->handle);
    for (HWND o : owned) RaiseToTop(o);
}

bool TakesActivation(const Window& window) { return !window.IsChild() && !(window.exStyle & WS_EX_NOACTIVATE); }

// Makes a top-level window the active one: the one before hears WA_INACTIVE, the new one
// WA_ACTIVE (or WA_CLICKACTIVE), each with the other as lParam.
void Activate(HWND handle, WORD how = WA_ACTIVE) {
    Window* window = Find(handle);
    if (!window || !TakesActivation(*window) || user->active == handle) return;
    const HWND previous = user->active;
    // The new state is in place before either window hears of it. A handler that asks for the
    // active window gets the new one, and one that activates the same window again returns at once
    // instead of recursing.
    user->active = handle;
    RaiseToTop(handle);
    if (IsWindow(previous)) SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
    // Looked up again because the handler of the window that lost activation may have destroyed
    // this one.
    if (IsWindow(handle)) SendMessageW(handle, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(previous));
}

// After the active window went away: its owner if it can take input, else the top-most
// visible enabled top-level window.
void ActivateNext(const Window& leaving) {
    // Another window has already been made active, so there is nothing to hand on.
    if (user->active && user->active != leaving.handle) return;
    user->active = nullptr;
    if (Window* owner = Find(leaving.owner); owner && owner->visible && owner->enabled && !owner->destroying) {
        Activate(owner->handle);
        return;
    }
    for (auto it = user->zOrder.rbegin(); it != user->zOrder.rend(); ++it) {
        Window* candidate = Find(*it);
        // When a window is hidden rather than destroyed it is still in the z-order, so the leaving
        // window itself has to be passed over.
        if (candidate && candidate != &leaving && candidate->visible && candidate->enabled && !candidate->destroying &&
            TakesActivation(*candidate)) {
            Activate(candidate->handle);
            return;
        }
    }
}

// A window's children lie on it: they are drawn again with it, after it.
void InvalidateWhole(Window& window, bool erase) {
    const RECT client{0, 0, window.Width(), window.Height()};
    // A region still waiting to be painted is kept and grown, and a wish to erase stays until the
    // next BeginPaint or ValidateRect.
    window.invalidRect = window.invalid ? Union(window.invalidRect, client) : client;
    window.invalid = true;
    window.erase = window.erase || erase;
    for (const auto& [key, child] : user->windows)
        if (child->parent == window.handle) InvalidateWhole(*child, erase);
}

// A part of the client area, and of the children that lie under it.
void InvalidatePart(Window& window, const RECT& rect, bool erase) {
    const RECT part = IntersectRects(rect, {0, 0, window.Width(), window.Height()});
    window.erase = window.erase || erase;
    if (part.right <= part.left || part.bottom <= part.top) return;
    window.invalidRect = window.invalid ? Union(window.invalidRect, part) : part;
    window.invalid = true;
    for (const auto& [key, child] : user->windows) {
        if (child->parent != window.handle) continue;
        // The part moves into the child's coordinates and may reach outside the child; the
        // recursive call clips it. For a part (20,20,60,60) and a child of 40 by 40 at (50,10) it
        // is (-30,10,10,50), which becomes (0,10,10,40).
        const RECT inChild{part.left - child->rect.left, part.top - child->rect.top, part.right - child->rect.left,
                           part.bottom - child->rect.top};
        if (inChild.right > 0 && inChild.bottom > 0 && inChild.left < child->Width() && inChild.top < child->Height())
            InvalidatePart(*child, inChild, erase);
    }
}

// Visible itself and within visible parents.
bool Shown(const Window& window) {
    for (const Window* w = &window; w; w = Find(w->parent))
        if (!w->visible || w->destroying) return false;
    return true;
}

// Finds a message that is ready, without waiting. The quit message is left pending when
// `takeQuit` is false.
bool TakeMessage(MSG* msg, bool takeQuit) {
    // Takes the oldest message whose window still exists and drops the stale ones before it.
    // Messages without a window pass through.
    auto takeFrom = [&](std::deque<MSG>& queue) {
        while (!queue.empty()) {
            MSG next = queue.front();
            queue.pop_front();
            if (next.hwnd && !Find(next.hwnd)) continue;  // its window is gone
            *msg = next;
            return true;
        }
        return false;
    };
    if (takeFrom(user->posted) || takeFrom(user->input)) return true;
    if (takeQuit && user->quitPending) {
        // Taking the quit message uses it up, so a nested loop that takes it has to post it again
        // for the loop around it.
        user->quitPending = false;
        *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(user->quitCode), 0);
        return true;
    }
    // In order of creation, so a parent paints before its children.
    for (const auto& [key, window] : user->windows) {
        // The window is not validated here. It stays invalid until BeginPaint or ValidateRect, so
        // a procedure that does neither is handed WM_PAINT again and again, and the timers below
        // never get their turn. A hidden window keeps its invalid state until it is shown.
        if (window->invalid && Shown(*window)) {
            *msg = MakeMessage(window->handle, WM_PAINT, 0, 0);
            return true;
        }
    }
    const uint64_t now = Now();
    Timer* due = nullptr;
    for (Timer& timer : user->timers)
        if (timer.due <= now && (!due || timer.due < due->due || (timer.due == due->due && timer.sequence < due->sequence)))
            due = &timer;
    if (due) {
        *msg = MakeMessage(due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->callback));
        // The next turn counts from now and not from the missed moment, so a late timer does not
        // catch up: with an elapse of 100, due at 1000 and taken at 1350, it fires once and is
        // next due at 1450.
        due->due = now + due->elapse;
        // The new number puts this timer behind others due at the same moment, so that equal
        // timers take turns.
        due->sequence = ++user->timerSequence;
        return true;
    }
    return false;
}

void DestroyTree(Window& window);

void DestroyChildren(const Window& parent) {
    // Handles are copied before anything is destroyed, because destroying erases from the table
    // being walked and runs procedures that may change it too. Each one is looked up again, since
    // an earlier one may have taken it along.
    std::vector<HWND> children;
    for (const auto& [key, candidate] : user->windows)
        if (candidate->parent == parent.handle) children.push_back(candidate->handle);
    for (HWND child : children)
        if (Window* w = Find(child)) DestroyTree(*w);
}

void DestroyTree(Window& window) {
    // A procedure may call DestroyWindow on its own window while handling WM_DESTROY. That nested
    // call ends here, which keeps `window` valid for the rest of the outer one.
    if (window.destroying) return;
    window.destroying = true;
    const HWND handle = window.handle;
    // Windows it owns go first, then it hears WM_DESTROY, then its children go.
    std::vector<HWND> owned;
    for (const auto& [key, candidate] : user->windows)
        if (candidate->owner == handle) owned.push_back(candidate->handle);
    for (HWND o : owned)
        if (Window* w = Find(o)) DestroyTree(*w);
    // The procedure is called while the window and its children are still in the table, so the
    // handler can still read their text or state.
    if (window.proc) window.proc(handle, WM_DESTROY, 0, 0);
    DestroyChildren(window);
    auto& timers = user->timers;
    // Done after WM_DESTROY and the children, so that a timer set by one of those handlers does
    // not outlive the window.
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == handle; }),
                 timers.end());
    auto& z = user->zOrder;
    z.erase(std::remove(z.begin(), z.end(), handle), z.end());
    // Read only now: if a handler has activated another window in the meantime, that choice
    // stands.
    const bool wasActive = user->active == handle;
    // Ownership moves out of the table before the entry goes, because ActivateNext still needs the
    // window's owner and handle after it can no longer be found.
    std::unique_ptr<Window> gone = std::move(user->windows[reinterpret_cast<uintptr_t>(handle)]);
    user->windows.erase(reinterpret_cast<uintptr_t>(handle));
    if (wasActive) ActivateNext(*gone);
}

}  // namespace

// ----- services for the rest of the layer -----

std::optional<WindowSurface> SurfaceOfWindow(HWND handle) {
    Window* window = Find(handle);
    if (!window || window->destroying) return std::nullopt;
    Window* top = TopLevelOf(window);
    if (!top || !top->backing) return std::nullopt;
    WindowSurface surface;
    surface.bitmap = top->backing;
    surface.clip = {0, 0, top->backing->width, top->backing->height};
    // Walk down from the top-level window: each child's origin is inside its parent's client
    // area, and the child is clipped to every ancestor.
    std::vector<Window*> chain;
    // Gathered from the window upwards, without the top-level window, and then walked in reverse.
    // For the top-level window itself the chain is empty and the origin stays (0, 0), since the
    // bitmap starts at its own corner.
    for (Window* w = window; w && w != top; w = Find(w->parent)) chain.push_back(w);
    POINT origin{0, 0};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        origin.x += (*it)->rect.left;
        origin.y += (*it)->rect.top;
        // Each step narrows the clip. A child of 50 by 40 at (10,20) leaves (10,20,60,60); in it a
        // grandchild of 100 by 10 at (5,5) has its origin at (15,25) and the clip (15,25,60,35).
        surface.clip = IntersectRects(surface.clip, {origin.x, origin.y, origin.x + (*it)->Width(), origin.y + (*it)->Height()});
    }
    surface.origin = origin;
    return surface;
}

std::vector<TopLevelView> VisibleTopLevels() {
    std::vector<TopLevelView> views;
    for (HWND handle : user->zOrder) {
        const Window* window = Find(handle);
        if (window && window->visible && window->backing) views.push_back({handle, window->rect, window->backing});
    }
    return views;
}

// Finds the window under a screen position and queues a press and a release for it. Dialogs and
// bars are asked first, and a tap they take goes no further.
void InputTap(int x, int y) {
    if (DialogTakesTap(x, y) || BarsTakeTap(x, y)) return;
    Window* target = nullptr;
    for (auto it = user->zOrder.rbegin(); it != user->zOrder.rend() && !target; ++it) {
        Window* window = Find(*it);
        if (window && window->visible && Contains(window->rect, x, y)) target = window;
    }
    // The top-most window under the point decides. When it is disabled the tap is lost, and does
    // not fall through to a window beneath.
    if (!target || !target->enabled) return;
    // The bars and menus a window owns are its own: they take no taps while it is disabled.
    if (const Window* owner = Find(target->owner); owner && !owner->enabled && (target->exStyle & WS_EX_NOACTIVATE))
        return;
    // The deepest visible child under the point takes the tap.
    for (bool descended = true; descended;) {
        descended = false;
        const POINT origin = ScreenOrigin(*target);
        // Newest first, so where siblings overlap the one created last takes the tap.
        for (auto it = user->windows.rbegin(); it != user->windows.rend(); ++it) {
            Window* child = it->second.get();
            if (child->parent != target->handle || !child->visible || child->destroying) continue;
            if (Contains(child->rect, x - origin.x, y - origin.y)) {
                // A disabled child swallows the tap: neither its parent nor a sibling below gets
                // it, and no window is activated.
                if (!child->enabled) return;
                target = child;
                descended = true;
                break;
            }
        }
    }
    // Activation is sent at once while the tap is only queued, so the window hears WM_ACTIVATE
    // before WM_LBUTTONDOWN.
    if (Window* top = TopLevelOf(target); top && user->active != top->handle && TakesActivation(*top))
        Activate(top->handle, WA_CLICKACTIVE);
    const POINT origin = ScreenOrigin(*target);
    const LPARAM where = MAKELPARAM(x - origin.x, y - origin.y);
    user->input.push_back(MakeMessage(target->handle, WM_LBUTTONDOWN, MK_LBUTTON, where));
    user->input.push_back(MakeMessage(target->handle, WM_LBUTTONUP, 0, where));
}

// Handles at most one message and does not wait. A pending quit is left for a message loop that
// can end because of it.
bool DispatchOnePending() {
    MSG msg;
    if (!TakeMessage(&msg, false)) return false;
    DispatchMessageW(&msg);
    return true;
}

std::optional<uint64_t> NextTimerDue() {
    std::optional<uint64_t> next;
    for (const Timer& timer : user->timers)
        if (!next || timer.due < *next) next = timer.due;
    return next;
}

void CloseDesktop() {
    // Counted before WM_CLOSE is posted: every modal loop now running sees the change before it
    // takes another message, so the close reaches the loop outside them. A modal loop begun later,
    // say by a question asked while closing, starts with the new count and runs normally.
    ++user->desktopCloses;
    // The program's main window is the first top-level window it made that nothing owns.
    for (const auto& [key, window] : user->windows) {
        if (!window->IsChild() && !window->owner && !window->destroying) {
            PostMessageW(window->handle, WM_CLOSE, 0, 0);
            return;
        }
    }
    PostQuitMessage(0);
}

// Returns true when `ended` says so, and false when the desktop closes or the program quits. The
// condition is tested before each message, so a loop that has already ended takes none.
bool RunModalLoop(const std::function<bool()>& ended) {
    const uint64_t closes = user->desktopCloses;
    while (!ended()) {
        if (user->desktopCloses != closes) return false;
        MSG msg;
        if (!TakeMessage(&msg, true)) {
            // Nothing is ready, so the backend waits, given the time of the next timer or nothing
            // when no timer is set.
            CurrentBackend().Wait(NextTimerDue());
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
            return false;
        }
        DispatchMessageW(&msg);
    }
    return true;
}

void ResetUser() {
    // Dialogs are reset while the old state still exists. The windows are then freed without
    // hearing WM_DESTROY, and handles start again from the same number, so one kept from before
    // may name a new window.
    ResetDialogs();
    delete user;
    user = new UserState;
}

}  // namespace device

using device::Find;
using device::user;

// ----- window classes and windows -----

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string key = device::AsciiLowered(windowClass->lpszClassName);
    if (user->classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    device::WindowClass& c = user->classes[key];
    c.name = windowClass->lpszClassName;
    c.proc = windowClass->lpfnWndProc;
    c.background = windowClass->hbrBackground;
    c.instance = windowClass->hInstance;
    c.style = windowClass->style;
    // The class is already in the table when it is counted, so the first one gets 0xC001 and zero
    // is left to mean failure.
    return static_cast<ATOM>(0xC000 + user->classes.size());
}

// Windows already made keep working, because each has its own copy of the class's procedure, brush
// and name.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    return className && user->classes.erase(device::AsciiLowered(className)) ? TRUE : FALSE;
}

// The window is in the table before its procedure first runs, so the handlers of WM_CREATE and
// WM_SIZE can use the handle. The result is null when the class or a child's parent is unknown,
// when WM_CREATE answers -1, or when a handler destroys the window.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (!className) return nullptr;
    const auto found = user->classes.find(device::AsciiLowered(className));
    if (found == user->classes.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (child && !Find(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const device::Settings& settings = device::DeviceSettings();
    // CW_USEDEFAULT for x sets y as well, whatever y was given; below, the default width likewise
    // sets the height. A top-level window then starts one bar height down and leaves the same room
    // at the bottom.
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
    window->handle = reinterpret_cast<HWND>(user->nextHandle);
    user->nextHandle += 4;
    window->proc = found->second.proc;
    window->background = found->second.background;
    window->className = found->second.name;
    window->title = device::TextOf(windowName);
    // Visibility is kept in `visible` alone. The window starts hidden and ShowWindow below reveals
    // it, since only the step from hidden to visible marks it for painting.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->rect = {x, y, x + width, y + height};
    window->enabled = (style & WS_DISABLED) == 0;
    if (child) {
        window->parent = parent;
        // A child has no menu, so the menu argument carries its id, the one GetDlgItem looks for.
        window->id = static_cast<int>(reinterpret_cast<intptr_t>(menu));
    } else {
        // An unknown owner is dropped and the window is made without one, whereas an unknown
        // parent makes a child fail.
        window->owner = Find(parent) ? parent : nullptr;
        window->backing = std::make_shared<device::Bitmap>(width, height, 32, RGB(255, 255, 255));
    }
    const HWND handle = window->handle;
    user->windows[reinterpret_cast<uintptr_t>(handle)] = std::move(window);
    if (!child) user->zOrder.push_back(handle);

    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.lpszName = windowName;
    create.lpszClass = className;
    create.style = static_cast<LONG>(style);
    create.dwExStyle = exStyle;
    // A refusal still runs the whole destruction, so the procedure hears WM_DESTROY after
    // answering -1.
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!IsWindow(handle)) return nullptr;
    SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(width, height));
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

// For a window already being destroyed this returns TRUE and does nothing more.
BOOL DestroyWindow(HWND handle) {
    device::Window* window = Find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    device::DestroyTree(*window);
    return TRUE;
}

BOOL IsWindow(HWND handle) {
    const device::Window* window = Find(handle);
    return window && !window->destroying ? TRUE : FALSE;
}

// A window counts as visible only when all its parents are. Unlike Shown, this does not look at
// `destroying`.
BOOL IsWindowVisible(HWND handle) {
    for (const device::Window* window = Find(handle); window; window = Find(window->parent))
        if (!window->visible) return FALSE;
    return Find(handle) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND handle, int command) {
    device::Window* window = Find(handle);
    if (!window) return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    if (command == SW_HIDE) {
        // Cleared before another window is sought, so that this one is no longer a candidate.
        window->visible = false;
        if (!window->IsChild() && user->active == handle) device::ActivateNext(*window);
        return wasVisible;
    }
    if (!window->visible) {
        window->visible = true;
        // Only a window that was hidden is painted anew; showing a visible one just raises and
        // activates it.
        device::InvalidateWhole(*window, true);
    }
    if (!window->IsChild()) {
        // Raised separately because Activate returns early for a window that is already active or
        // has WS_EX_NOACTIVATE, and those come to the top too.
        device::RaiseToTop(handle);
        device::Activate(handle);
    }
    return wasVisible;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    device::Window* window = Find(handle);
    if (!window) return FALSE;
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool resized = width != window->Width() || height != window->Height();
    window->rect = {x, y, x + width, y + height};
    // A new size means a new white bitmap and the loss of what was drawn, which is why a resize
    // below invalidates the window even when `repaint` is FALSE.
    if (resized && window->backing) window->backing = std::make_shared<device::Bitmap>(width, height, 32, RGB(255, 255, 255));
    if (resized) SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(width, height));
    if (repaint || resized) device::InvalidateWhole(*window, true);
    return TRUE;
}

BOOL UpdateWindow(HWND handle) {
    device::Window* window = Find(handle);
    if (!window) return FALSE;
    // Sent directly, so it comes ahead of posted messages and input. Invalid children still wait
    // for the message loop.
    if (window->invalid && window->visible) SendMessageW(handle, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
    device::Window* window = Find(handle);
    if (!window) return FALSE;
    const BOOL wasDisabled = window->enabled ? FALSE : TRUE;
    // WM_ENABLE is sent only on a real change. The result tells whether the window was disabled
    // before the call.
    if (window->enabled != (enable != FALSE)) {
        window->enabled = enable != FALSE;
        SendMessageW(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle) {
    const device::Window* window = Find(handle);
    return window && window->enabled ? TRUE : FALSE;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    const device::Window* window = Find(handle);
    if (!window || !rect) return FALSE;
    *rect = {0, 0, window->Width(), window->Height()};
    return TRUE;
}

// Windows have no frame here, so this is the client area moved to its place on the screen.
BOOL GetWindowRect(HWND handle, RECT* rect) {
    const device::Window* window = Find(handle);
    if (!window || !rect) return FALSE;
    const POINT origin = device::ScreenOrigin(*window);
    *rect = {origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height()};
    return TRUE;
}

HWND GetParent(HWND handle) {
    const device::Window* window = Find(handle);
    if (!window) return nullptr;
    return window->IsChild() ? window->parent : window->owner;
}

HWND GetDlgItem(HWND parent, int id) {
    if (!Find(parent)) return nullptr;
    // Looks at direct children only; if two share an id, the one created first is returned.
    for (const auto& [key, window] : user->windows)
        if (window->parent == parent && window->id == id && !window->destroying) return window->handle;
    return nullptr;
}

HWND GetActiveWindow() { return user->active; }
HWND GetForegroundWindow() { return user->active; }

HWND SetActiveWindow(HWND handle) {
    const HWND previous = user->active;
    device::Activate(handle);
    return previous;
}

BOOL SetForegroundWindow(HWND handle) {
    // Callers may set the lowest bit to bring the windows the target owns forward too; our
    // handles are multiples of four, so the bit only needs stripping.
    handle = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(handle) & ~uintptr_t{3});
    // Compared before the lookup, because the window of another copy is not in this table.
    if (handle && handle == device::RemoteMainWindow()) return device::RaiseRemoteWindow() ? TRUE : FALSE;
    device::Window* window = Find(handle);
    if (!window || window->IsChild()) return FALSE;
    device::Activate(handle);
    return TRUE;
}

// The windows of this copy, and, when another copy of the program holds the device tree, the
// main window of that copy: two copies never share one device.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    // From the top down and hidden windows included. A null name matches anything; the class is
    // compared without regard to ASCII case, the title exactly.
    for (auto it = user->zOrder.rbegin(); it != user->zOrder.rend(); ++it) {
        const device::Window* window = Find(*it);
        if (!window || window->destroying) continue;
        if (className && device::AsciiLowered(className) != device::AsciiLowered(window->className)) continue;
        if (windowName && window->title != windowName) continue;
        return window->handle;
    }
    return device::DeviceHeldElsewhere() ? device::RemoteMainWindow() : nullptr;
}

BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
    device::Window* window = Find(handle);
    if (!window) return FALSE;
    window->title = device::TextOf(text);
    return TRUE;
}

int GetWindowTextW(HWND handle, LPWSTR text, int maxCount) {
    const device::Window* window = Find(handle);
    if (!text || maxCount <= 0) return 0;
    text[0] = 0;
    if (!window) return 0;
    // `maxCount` includes the closing zero: with room for 5, the title "Settings" is stored as
    // "Sett" and 4 is returned.
    const int count = std::min<int>(maxCount - 1, static_cast<int>(window->title.size()));
    std::copy_n(window->title.begin(), count, text);
    text[count] = 0;
    return count;
}

// ----- messages -----

BOOL GetMessageW(MSG* msg, HWND, UINT, UINT) {
    // The window and the message range are ignored. The result is FALSE only for WM_QUIT, which
    // ends the usual loop with the exit code in wParam.
    if (!msg) return -1;
    while (!device::TakeMessage(msg, true)) device::CurrentBackend().Wait(device::NextTimerDue());
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    // The callback runs in place of the window procedure, which is also how a timer without a
    // window is heard.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    return msg->hwnd ? SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

// A plain nested call that passes by every queue. Windows being destroyed are still reached, as
// their procedures may need messages until the end.
LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    const device::Window* window = Find(handle);
    if (!window || !window->proc) return 0;
    return window->proc(handle, message, wParam, lParam);
}

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (handle && !Find(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    user->posted.push_back(device::MakeMessage(handle, message, wParam, lParam));
    return TRUE;
}

// A flag and not a queued message: posted messages and input go first, even those added later, and
// several calls before it is taken become one with the last code.
void PostQuitMessage(int exitCode) {
    user->quitPending = true;
    user->quitCode = exitCode;
}

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // Closing destroys only here, so a procedure can refuse to close by not passing WM_CLOSE
        // on.
        DestroyWindow(handle);
        return 0;
    case WM_ERASEBKGND: {
        const device::Window* window = Find(handle);
        // Zero says that nothing was erased, which BeginPaint reports to the painter in fErase.
        if (!window || !window->background) return 0;
        RECT client;
        GetClientRect(handle, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, window->background);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Painting nothing still validates and erases the window; without it the loop would hand
        // out the same WM_PAINT for ever.
        if (BeginPaint(handle, &paint)) EndPaint(handle, &paint);
        return 0;
    }
    case WM_SETTEXT:
        return SetWindowTextW(handle, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return GetWindowTextW(handle, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: {
        const device::Window* window = Find(handle);
        return window ? static_cast<LRESULT>(window->title.size()) : 0;
    }
    default:
        return 0;
    }
}

// ----- painting -----

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    if (!handle) {
        // A null handle stands for every window, children included.
        for (const auto& [key, window] : user->windows) device::InvalidateWhole(*window, erase);
        return TRUE;
    }
    device::Window* window = Find(handle);
    if (!window) return FALSE;
    if (!rect) {
        device::InvalidateWhole(*window, erase);
        return TRUE;
    }
    device::InvalidatePart(*window, *rect, erase);
    return TRUE;
}

// The rectangle is ignored: the whole window becomes valid and a pending erase is forgotten.
BOOL ValidateRect(HWND handle, const RECT*) {
    device::Window* window = Find(handle);
    if (!window) return FALSE;
    window->invalid = false;
    window->erase = false;
    return TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
    device::Window* window = Find(handle);
    if (!window || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = GetDC(handle);
    // Taken before the flags are cleared. A window painted without being invalid gets an empty
    // rectangle.
    paint->rcPaint = window->invalid ? window->invalidRect : RECT{0, 0, 0, 0};
    const bool erase = window->erase;
    // Cleared before WM_ERASEBKGND is sent, so that an invalidation made by its handler counts
    // towards the next paint and is not lost.
    window->invalid = false;
    window->erase = false;
    // Erasing fills the window with its class background, through WM_ERASEBKGND.
    paint->fErase = erase && !SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0);
    return paint->hdc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    ReleaseDC(handle, paint->hdc);
    return TRUE;
}

// ----- timers -----

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT elapse, TIMERPROC callback) {
    if (handle && !Find(handle)) return 0;
    // Without a window the given id is ignored and a fresh one is handed out, so such a call never
    // replaces an earlier timer.
    if (!handle) id = user->nextThreadTimerId++;
    elapse = std::max(elapse, device::kMinimumTimerElapse);
    auto& timers = user->timers;
    // Setting a timer again under the same window and id replaces it, and its time starts over.
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const device::Timer& t) { return t.window == handle && t.id == id; }),
                 timers.end());
    timers.push_back({handle, id, elapse, callback, device::Now() + elapse, ++user->timerSequence});
    return handle ? (id ? id : 1) : id;
}

// WM_TIMER is made only at the moment the loop takes it, so none is left waiting in a queue after
// this. A timer set without a window is removed with a null handle and the id SetTimer returned.
BOOL KillTimer(HWND handle, UINT_PTR id) {
    auto& timers = user->timers;
    const auto end = std::remove_if(timers.begin(), timers.end(),
                                    [&](const device::Timer& t) { return t.window == handle && t.id == id; });
    const bool found = end != timers.end();
    timers.erase(end, timers.end());
    return found ? TRUE : FALSE;
}
