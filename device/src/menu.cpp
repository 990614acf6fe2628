// Menus: menu templates of the resources, their items' states, and the pop-up a menu-bar
// button opens upwards. A tap on an item sends WM_COMMAND to the pop-up's owner; a tap
// anywhere else closes it. The keys move a highlight through the items and pick one as a tap
// does.
#include <map>

#include "device/src/bars.h"
#include "device/src/gdi.h"
#include "device/src/handheld.h"
#include "device/src/look.h"
#include "device/src/menu.h"
#include "device/src/popup.h"

namespace device {

const WCHAR kPopupClass[] = u"PopupMenu";

namespace {

// PopupHeight, PaintRows and TapPopup all step through the rows with this height and the
// separator's, so what is drawn and what a tap hits stay aligned.
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 7;
constexpr int kTextIndent = 12;
constexpr int kMinimumWidth = 90;
constexpr COLORREF kSeparator = RGB(160, 160, 160);

// A non-null `popup` marks an item that leads to another menu; the menu belongs to the item, and
// DestroyMenu takes it down with its parent.
struct MenuItem {
    UINT id = 0;
    std::u16string text;
    bool separator = false;
    bool grayed = false;
    HMENU popup = nullptr;
};

struct Menu {
    std::vector<MenuItem> items;
};

struct MenusState {
    // Pointers from Find stay valid while other menus are added or erased, because a std::map does
    // not move its entries; Level and DestroyMenu recurse relying on this.
    std::map<uintptr_t, Menu> menus;
    uintptr_t nextHandle = 0x0E000000;
    HMENU openMenu = nullptr;
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    int hot = -1;  // the item the keys highlight; none until a key is used
};

MenusState& State() {
    static MenusState state;
    return state;
}

Menu* Find(HMENU handle) {
    const auto it = State().menus.find(reinterpret_cast<uintptr_t>(handle));
    return it == State().menus.end() ? nullptr : &it->second;
}

// The counter steps before use, so the first handle is 0x0E000004 and null is not handed out.
// Destroying a menu does not free its number for reuse.
HMENU NewMenu() {
    const uintptr_t key = State().nextHandle += 4;
    State().menus[key] = Menu{};
    return reinterpret_cast<HMENU>(key);
}

// Reads a menu template's items of one level, up to the one marked as its last. Every read
// is bounded by the template; a damaged one gives the items read so far.
class TemplateReader {
public:
    TemplateReader(const uint8_t* data, size_t size) : data(data), size(size) {}

    HMENU Read() {
        at = 4;  // version and header size
        return Level(0);
    }

private:
    static constexpr uint16_t kPopup = 0x10;
    static constexpr uint16_t kLast = 0x80;
    static constexpr int kDeepest = 8;

    // Reads a little-endian 16-bit value: bytes 0x34 0x12 give 0x1234. When fewer than two bytes
    // are left it fails without moving on.
    bool Word(uint16_t& word) {
        if (at + 2 > size) return false;
        word = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        return true;
    }

    // Takes units up to a terminating zero, which is consumed but not stored. Running out of data
    // first is a failure, and Level then drops the item.
    bool Text(std::u16string& text) {
        for (uint16_t unit; Word(unit);) {
            if (unit == 0) return true;
            text.push_back(unit);
        }
        return false;
    }

    // Reads flags, id and text in that order, then for a pop-up item its nested level, which
    // follows directly in the data. `flags` lives outside the loop body's reads so that kLast ends
    // this level only after its item is stored; a nested level has its own `flags`, so its last
    // item does not end the parent.
    HMENU Level(int depth) {
        HMENU menu = NewMenu();
        for (uint16_t flags = 0; !(flags & kLast);) {
            MenuItem item;
            uint16_t id = 0;
            if (!Word(flags)) break;
            // A pop-up entry has no id word in the template; reading one would swallow the first
            // character of its text.
            if (!(flags & kPopup) && !Word(id)) break;
            if (!Text(item.text)) break;
            item.id = id;
            item.grayed = flags & MF_GRAYED;
            // A plain entry with id 0 and no text counts as a separator even without MF_SEPARATOR;
            // a pop-up entry does not, however empty its text.
            item.separator = !(flags & kPopup) && (flags & MF_SEPARATOR || (item.id == 0 && item.text.empty()));
            if (flags & kPopup) {
                // Bounds the recursion: the top level is depth 0, so levels 0 to 8 are read.
                if (depth == kDeepest) break;
                item.popup = Level(depth + 1);
            }
            Find(menu)->items.push_back(std::move(item));
        }
        return menu;
    }

    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// The item at a position or with a command, in the menu or its pop-ups.
MenuItem* FindItem(HMENU handle, UINT item, UINT flags) {
    Menu* menu = Find(handle);
    if (!menu) return nullptr;
    // A position counts within this menu alone and includes separators; a command id is searched
    // depth first through the nested menus.
    if (flags & MF_BYPOSITION) return item < menu->items.size() ? &menu->items[item] : nullptr;
    for (MenuItem& candidate : menu->items) {
        if (!candidate.popup && !candidate.separator && candidate.id == item) return &candidate;
        if (MenuItem* inner = candidate.popup ? FindItem(candidate.popup, item, flags) : nullptr) return inner;
    }
    return nullptr;
}

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// The widest text plus an indent on both sides, but at least kMinimumWidth: a text 80 wide gives
// 104, one 60 wide gives 84 and so 90.
int PopupWidth(const Menu& menu) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, MenuFont());
    int width = kMinimumWidth;
    for (const MenuItem& item : menu.items) {
        SIZE extent{};
        GetTextExtentPoint32W(screen, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
        width = std::max(width, static_cast<int>(extent.cx) + 2 * kTextIndent);
    }
    // The earlier font goes back in before the screen's context is released.
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return width;
}

int PopupHeight(const Menu& menu) {
    // One pixel each for the top and bottom edge, which is why painting and tapping start at y =
    // 1. Three items and a separator make 2 + 60 + 7 = 69.
    int height = 2;
    for (const MenuItem& item : menu.items) height += item.separator ? kSeparatorHeight : kItemHeight;
    return height;
}

void PaintRows(HDC dc, const RECT& client) {
    const Menu* menu = Find(State().openMenu);
    if (!menu) return;
    int y = 1;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.separator) {
            FillWithColor(dc, {4, y + kSeparatorHeight / 2, client.right - 4, y + kSeparatorHeight / 2 + 1}, kSeparator);
            y += kSeparatorHeight;
            continue;
        }
        DrawPopupRow(dc, {1, y, client.right - 1, y + kItemHeight}, {kTextIndent, y, client.right - 2, y + kItemHeight},
                     item.text, DT_LEFT | DT_VCENTER, static_cast<int>(i) == State().hot, item.grayed);
        y += kItemHeight;
    }
}

bool Pickable(const MenuItem& item) { return !item.separator && !item.grayed && !item.popup; }

// Picking an enabled item closes the pop-up and sends its command.
void Pick(const MenuItem& item) {
    if (!Pickable(item)) return;
    // Owner and command are copied before the pop-up closes. The message is posted, so the owner
    // handles it after the window is gone.
    const HWND owner = State().owner;
    const UINT command = item.id;
    ClosePopupMenu();
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// Walks the rows as PaintRows lays them out. With an item, a separator and an item, the rows cover
// y 1 to 20, 21 to 27 and 28 to 47, so a tap at 30 picks the third.
void TapPopup(HWND /*window*/, int /*x*/, int y) {
    const Menu* menu = Find(State().openMenu);
    if (!menu) return;
    int top = 1;
    for (const MenuItem& item : menu->items) {
        const int height = item.separator ? kSeparatorHeight : kItemHeight;
        if (y >= top && y < top + height) return Pick(item);
        top += height;
    }
}

// Moves the highlight `step` items on to the next enabled item, wrapping; from no highlight,
// a step forward lands on the first enabled item and a step back on the last.
void MoveHighlight(int step) {
    const Menu* menu = Find(State().openMenu);
    if (!menu || menu->items.empty()) return;
    const int count = static_cast<int>(menu->items.size());
    // Starting just outside the list makes the first step land on an end: with four items, -1 + 1
    // gives 0 and 4 - 1 gives 3.
    int at = State().hot < 0 ? (step > 0 ? -1 : count) : State().hot;
    for (int tried = 0; tried < count; ++tried) {
        // The added count keeps the remainder from going negative: from 0 back in four items, -1
        // becomes 3. At most `count` tries are made, so a menu with nothing pickable leaves the
        // highlight as it was.
        at = ((at + step) % count + count) % count;
        if (!Pickable(menu->items[at])) continue;
        if (at != State().hot) {
            State().hot = at;
            InvalidateRect(State().openWindow, nullptr, FALSE);
            UpdateWindow(State().openWindow);
        }
        return;
    }
}

// Covers a window destroyed by other means than ClosePopupMenu, which has already cleared the
// handle by then.
void PopupDestroyed(HWND window) {
    if (State().openWindow == window) State().openWindow = nullptr;
}

constexpr Popup kMenuPopup{PaintRows, TapPopup, PopupDestroyed};

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PopupWindowProc(kMenuPopup, window, message, wParam, lParam);
}

}  // namespace

void OpenPopupMenu(HMENU handle, HWND owner, int left, int bottom) {
    ClosePopupMenu();
    const Menu* menu = Find(handle);
    if (!menu) return;
    WNDCLASSW popupClass{};
    popupClass.lpfnWndProc = PopupProc;
    popupClass.lpszClassName = kPopupClass;
    RegisterClassW(&popupClass);  // once per device; later calls find it there
    const int width = PopupWidth(*menu), height = PopupHeight(*menu);
    // Shifts the pop-up left to fit the screen: at width 100 on a 240 wide screen, 200 becomes
    // 140. One wider than the screen starts at 0.
    left = std::max(0, std::min(left, DeviceSettings().screenWidth - width));
    // Set before the window is created, since PaintRows finds its menu and highlight through this
    // state.
    State().openMenu = handle;
    State().owner = owner;
    State().hot = -1;
    State().openWindow = CreateWindowExW(WS_EX_NOACTIVATE, kPopupClass, u"", WS_POPUP | WS_VISIBLE, left,
                                         bottom - height, width, height, owner, nullptr, nullptr, nullptr);
    // Painted at once: whatever the screen shows next has the pop-up with its items.
    UpdateWindow(State().openWindow);
}

// The state is cleared before DestroyWindow, so a nested call finds no window and returns.
// PopupMenuClosed runs only if a window was open.
void ClosePopupMenu() {
    const HWND window = State().openWindow;
    State().openWindow = nullptr;
    State().openMenu = nullptr;
    State().hot = -1;
    if (!window) return;
    DestroyWindow(window);
    PopupMenuClosed();
}

HWND OpenPopupMenuWindow() { return State().openWindow; }

// Relies on OpenPopupMenu leaving no highlight; with one already set, this would move to the next
// item.
void HighlightFirstMenuItem() { MoveHighlight(1); }

void PopupMenuKey(UINT vk) {
    const Menu* menu = Find(State().openMenu);
    if (!menu) return;
    switch (vk) {
    case VK_UP: MoveHighlight(-1); break;
    case VK_DOWN: MoveHighlight(1); break;
    case VK_RETURN:
    case VK_SPACE:
        if (State().hot >= 0) Pick(menu->items[State().hot]);
        break;
    case VK_ESCAPE:
    case VK_F10: ClosePopupMenu(); break;
    default: break;
    }
}

// Handle numbering restarts too, so a handle kept from before may name a new menu.
void ResetMenus() { State() = MenusState{}; }

}  // namespace device

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    HRSRC resource = FindResourceW(instance, name, RT_MENU);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, resource)));
    const DWORD size = SizeofResource(instance, resource);
    // Four bytes are the header that Read skips.
    if (!data || size < 4) return nullptr;
    return device::TemplateReader(data, size).Read();
}

HMENU GetSubMenu(HMENU menu, int position) {
    const device::Menu* found = device::Find(menu);
    if (!found || position < 0 || static_cast<size_t>(position) >= found->items.size()) return nullptr;
    return found->items[position].popup;
}

BOOL DestroyMenu(HMENU menu) {
    device::Menu* found = device::Find(menu);
    if (!found) return FALSE;
    for (const device::MenuItem& item : found->items)
        if (item.popup) DestroyMenu(item.popup);
    // Closed before the entry is erased, so the open pop-up does not outlive its menu.
    if (device::State().openMenu == menu) device::ClosePopupMenu();
    device::State().menus.erase(reinterpret_cast<uintptr_t>(menu));
    return TRUE;
}

// Returns the item's former state, or -1 when there is no such item. An open pop-up is repainted
// to show the change.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    device::MenuItem* found = device::FindItem(menu, item, flags);
    if (!found) return -1;
    const BOOL before = found->grayed ? MF_GRAYED : MF_ENABLED;
    found->grayed = (flags & MF_GRAYED) != 0;
    if (device::State().openWindow) InvalidateRect(device::State().openWindow, nullptr, FALSE);
    return before;
}
