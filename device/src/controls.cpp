// The controls of dialogs and message boxes: static texts and pictures, push buttons, check
// boxes and drop-down lists, in the system font, black on white.
//
// A control keeps what it needs from its WM_CREATE (parent, id, style); a tap is its
// WM_LBUTTONDOWN, and it tells its parent with WM_COMMAND(MAKEWPARAM(id, code), control). The
// keys its dialog leaves it come as WM_KEYDOWN: Space presses a button as a tap does, Up, Down,
// Page Up, Page Down, Home, End and the letters of a name move a drop-down list's selection, and
// Space or F4 open the list. The control with the focus draws a dotted rectangle once its dialog
// shows the focus (dialog.cpp). A name too long for its place ends in "…".
#include <algorithm>
#include <map>

#include "device/inspect.h"
#include "device/src/controls.h"
#include "device/src/dialog.h"
#include "device/src/gdi.h"
#include "device/src/handheld.h"
#include "device/src/look.h"
#include "device/src/popup.h"
#include "device/src/windowing.h"

namespace device {

const WCHAR kPlainControlClass[] = u"PlainControl";
const WCHAR kListClass[] = u"DropDownList";

namespace {

constexpr int kCheckSize = 10;
constexpr int kCheckGap = 5;
constexpr int kRowHeight = 18;   // a closed drop-down list, and each entry of an open one
constexpr int kTextIndent = 4;
constexpr int kArrowWidth = 14;
constexpr DWORD kStaticType = 0x1F;  // the kind of a static control, in its style
constexpr DWORD kButtonType = 0x0F;

struct Control {
    HWND parent = nullptr;
    int id = 0;
    DWORD style = 0;
    bool button = false;                   // of the button class
    bool checked = false;                  // check boxes
    HBITMAP picture = nullptr;             // static pictures
    std::vector<std::u16string> entries;   // drop-down lists
    int selected = CB_ERR;
};

struct ControlsState {
    std::map<HWND, Control> controls;
    HWND openList = nullptr;  // the open drop-down list, and the control it belongs to
    HWND listControl = nullptr;
    int top = 0;            // the first entry it shows
    int hot = CB_ERR;       // the entry it highlights: the selection, until the keys move it
    bool dragging = false;  // the stylus holds its thumb, this far below the thumb's top
    int grab = 0;
    HWND typedIn = nullptr;  // the list the letters and digits typed last went to, when, and what
    DWORD typedAt = 0;
    std::u16string typed;
};

ControlsState& State() {
    static ControlsState state;
    return state;
}

Control* ControlOf(HWND window) {
    const auto it = State().controls.find(window);
    return it == State().controls.end() ? nullptr : &it->second;
}

// Every control begins here, at its WM_CREATE; a fresh device may hand out a handle again.
Control& Created(HWND window, LPARAM lParam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    Control& control = State().controls[window] = Control{};
    control.parent = create->hwndParent;
    control.id = static_cast<int>(reinterpret_cast<intptr_t>(create->hMenu));
    control.style = static_cast<DWORD>(create->style);
    return control;
}

void Notify(HWND window, const Control& control, WORD code) {
    SendMessageW(control.parent, WM_COMMAND, MAKEWPARAM(control.id, code), reinterpret_cast<LPARAM>(window));
}

// ----- drawing -----

void Frame(HDC dc, const RECT& box, int thickness, COLORREF color = kInk) {
    FillWithColor(dc, {box.left, box.top, box.right, box.top + thickness}, color);
    FillWithColor(dc, {box.left, box.bottom - thickness, box.right, box.bottom}, color);
    FillWithColor(dc, {box.left, box.top, box.left + thickness, box.bottom}, color);
    FillWithColor(dc, {box.right - thickness, box.top, box.right, box.bottom}, color);
}

// The focus rectangle: every other pixel of its edges.
void DottedFrame(HDC dc, const RECT& box) {
    for (int x = box.left; x < box.right; x += 2) {
        SetPixel(dc, x, box.top, kInk);
        SetPixel(dc, x, box.bottom - 1, kInk);
    }
    for (int y = box.top; y < box.bottom; y += 2) {
        SetPixel(dc, box.left, y, kInk);
        SetPixel(dc, box.right - 1, y, kInk);
    }
}

void Text(HDC dc, const std::u16string& text, RECT box, UINT format, COLORREF color) {
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_SINGLELINE);
}

// A text too wide for `width` pixels in the DC's font, cut to end in "…" within them.
std::u16string Fitted(HDC dc, const std::u16string& text, int width) {
    auto wide = [&](const std::u16string& line) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
        return extent.cx > width;
    };
    if (!wide(text)) return text;
    std::u16string cut = text;
    do {
        const bool pair = cut.size() >= 2 && cut.back() >= 0xDC00 && cut.back() <= 0xDFFF;
        cut.resize(cut.size() - (pair ? 2 : 1));
        while (!cut.empty() && cut.back() == u' ') cut.pop_back();
    } while (!cut.empty() && wide(cut + u"…"));
    return cut + u"…";
}

std::u16string TitleOf(HWND window) {
    WCHAR text[256] = {0};
    GetWindowTextW(window, text, 256);
    return text;
}

COLORREF InkOf(HWND window) { return IsWindowEnabled(window) ? kInk : kGrayedInk; }

// Paints a control: white, then what `draw` adds, in the system font.
template <class Draw>
void Paint(HWND window, Draw draw) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    draw(dc, client);
    SelectObject(dc, previous);
    EndPaint(window, &paint);
}

// ----- static texts and pictures -----

// The title of a picture control names a bitmap of the module: a string, or 0xFFFF and an
// ordinal. The control takes the picture's size; without the bitmap it keeps its own.
void LoadPicture(HWND window, Control& control, const CREATESTRUCTW& create) {
    const LPCWSTR title = create.lpszName;
    if (!title || !title[0]) return;
    const LPCWSTR name = title[0] == 0xFFFF ? MAKEINTRESOURCEW(title[1]) : title;
    control.picture = LoadBitmapW(create.hInstance, name);
    BITMAP size{};
    if (control.picture && GetObjectW(control.picture, sizeof size, &size))
        MoveWindow(window, create.x, create.y, size.bmWidth, size.bmHeight, FALSE);
}

void DrawPicture(HDC dc, HBITMAP picture) {
    BITMAP size{};
    if (!GetObjectW(picture, sizeof size, &size)) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, picture);
    BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
}

UINT StaticFormat(DWORD style) {
    const UINT noPrefix = style & SS_NOPREFIX ? DT_NOPREFIX : 0;
    switch (style & kStaticType) {
    case SS_CENTER: return DT_CENTER | noPrefix;
    case SS_RIGHT: return DT_RIGHT | noPrefix;
    default: return DT_LEFT | noPrefix;
    }
}

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* control = ControlOf(window);
    switch (message) {
    case WM_CREATE: {
        Control& created = Created(window, lParam);
        if ((created.style & kStaticType) == SS_BITMAP)
            LoadPicture(window, created, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return 0;
    }
    case WM_PAINT:
        Paint(window, [&](HDC dc, const RECT& client) {
            if (!control) return;
            const DWORD type = control->style & kStaticType;
            if (type == SS_BITMAP) {
                if (control->picture) DrawPicture(dc, control->picture);
            } else if (type != SS_ICON) {
                Text(dc, TitleOf(window), client, StaticFormat(control->style), InkOf(window));
            }
        });
        return 0;
    case WM_DESTROY:
        if (control && control->picture) DeleteObject(control->picture);
        State().controls.erase(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// ----- push buttons and check boxes -----

bool IsCheckBox(const Control& control) {
    const DWORD type = control.style & kButtonType;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

constexpr int kFocusInset = 3;  // a push button's focus rectangle, inside its frame
constexpr int kFocusMargin = 2;  // a check box's, around its text

void DrawPushButton(HDC dc, HWND window, const RECT& client) {
    Frame(dc, client, CarriesDefaultFrame(window) ? 2 : 1);
    Text(dc, TitleOf(window), client, DT_CENTER | DT_VCENTER, InkOf(window));
    if (ShowsFocus(window))
        DottedFrame(dc, {kFocusInset, kFocusInset, client.right - kFocusInset, client.bottom - kFocusInset});
}

// A box with a tick when checked, the text to its right.
void DrawCheckBox(HDC dc, HWND window, const Control& control, const RECT& client) {
    const int top = (client.bottom - kCheckSize) / 2;
    Frame(dc, {0, top, kCheckSize, top + kCheckSize}, 1, InkOf(window));
    if (control.checked) {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        for (int thick = 0; thick < 2; ++thick) {
            const POINT tick[] = {{2, top + 4 + thick}, {4, top + 6 + thick}, {8, top + 2 + thick}, {9, top + 1 + thick}};
            Polyline(dc, tick, 4);
        }
    }
    const RECT text{kCheckSize + kCheckGap, 0, client.right, client.bottom};
    const std::u16string title = TitleOf(window);
    Text(dc, title, text, DT_LEFT | DT_VCENTER, InkOf(window));
    if (!ShowsFocus(window)) return;
    SIZE extent{};
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &extent);
    const int right = std::min<int>(client.right, text.left + static_cast<int>(extent.cx) + kFocusMargin);
    DottedFrame(dc, {text.left - kFocusMargin, 0, right, client.bottom});
}

// A tap, or Space while the button has the focus: an automatic check box ticks or clears, and
// the dialog hears of the click.
void Press(HWND window, Control& control) {
    if ((control.style & kButtonType) == BS_AUTOCHECKBOX) {
        control.checked = !control.checked;
        InvalidateRect(window, nullptr, FALSE);
    }
    Notify(window, control, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* control = ControlOf(window);
    switch (message) {
    case WM_CREATE:
        Created(window, lParam).button = true;
        return 0;
    case WM_PAINT:
        Paint(window, [&](HDC dc, const RECT& client) {
            if (control && IsCheckBox(*control)) DrawCheckBox(dc, window, *control, client);
            else if (control) DrawPushButton(dc, window, client);
        });
        return 0;
    case WM_LBUTTONDOWN:
        if (!control) return 0;
        ControlTapped(window);
        Press(window, *control);
        return 0;
    case WM_KEYDOWN:
        // Once for each press: a held Space does not repeat the click.
        if (control && wParam == VK_SPACE && !(lParam & (LPARAM{1} << 30))) Press(window, *control);
        return 0;
    case BM_GETCHECK:
        return control && control->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (control && IsCheckBox(*control)) {
            control->checked = wParam == BST_CHECKED;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_DESTROY:
        State().controls.erase(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// ----- drop-down lists -----

// The open list: a pop-up over the dialog below its control, one row per entry. When it would
// run off the bottom of the screen it opens upwards; when it fits neither way, it takes the
// side with more room, shows the whole rows that fit there and scrolls: a scroll bar at its
// right with an arrow at each end, a page area above and below the thumb, and the thumb,
// which the stylus drags. The wheel scrolls it too, and it opens with its selection in view.
constexpr int kScrollWidth = 13;  // the scroll bar, and the height of each of its arrows
constexpr int kMinThumb = 8;
constexpr int kWheelRows = 3;  // a notch of the wheel
constexpr COLORREF kTrack = RGB(216, 216, 216);

struct ListView {
    int rows = 0;     // the entries, and how many of them the list shows at once
    int shown = 0;
    int height = 0;   // the list's client height
    bool Scrolls() const { return rows > shown; }
    int Track() const { return height - 2 - 2 * kScrollWidth; }
    int TrackTop() const { return 1 + kScrollWidth; }
    int Thumb() const { return std::min(Track(), std::max(kMinThumb, Track() * shown / rows)); }
    int ThumbTop(int top) const {
        const int range = rows - shown;
        return TrackTop() + (range > 0 ? (Track() - Thumb()) * top / range : 0);
    }
};

int ClampTop(const ListView& view, int top) { return std::clamp(top, 0, std::max(0, view.rows - view.shown)); }

void CloseList() {
    const HWND list = State().openList;
    State().openList = nullptr;
    State().listControl = nullptr;
    State().dragging = false;
    if (list) DestroyWindow(list);
}

RECT ListPlace(HWND window, size_t entries) {
    RECT control;
    GetWindowRect(window, &control);
    const int height = static_cast<int>(entries) * kRowHeight + 2;
    const int below = DeviceSettings().screenHeight - control.bottom;
    const int above = control.top - kBarHeight;
    auto whole = [&](int room) { return std::min(height, std::max(0, (room - 2) / kRowHeight) * kRowHeight + 2); };
    if (height <= below || (height > above && below >= above))
        return {control.left, control.bottom, control.right, control.bottom + whole(below)};
    return {control.left, control.top - whole(above), control.right, control.top};
}

ListView ViewOf(const Control& control) {
    ListView view;
    view.rows = static_cast<int>(control.entries.size());
    RECT client{};
    if (State().openList) GetClientRect(State().openList, &client);
    view.height = client.bottom;
    view.shown = std::max(1, (view.height - 2) / kRowHeight);
    return view;
}

void OpenList(HWND window, const Control& control) {
    CloseList();
    if (control.entries.empty()) return;
    const RECT place = ListPlace(window, control.entries.size());
    State().listControl = window;
    State().openList = CreateWindowExW(WS_EX_NOACTIVATE, kListClass, u"", WS_POPUP | WS_VISIBLE, place.left, place.top,
                                       place.right - place.left, place.bottom - place.top, control.parent, nullptr,
                                       nullptr, nullptr);
    const ListView view = ViewOf(control);
    State().top = control.selected == CB_ERR ? 0 : ClampTop(view, control.selected - view.shown / 2);
    State().hot = control.selected;
}

void ScrollListTo(int top) {
    const Control* control = ControlOf(State().listControl);
    if (!control || !State().openList) return;
    const int clamped = ClampTop(ViewOf(*control), top);
    if (clamped == State().top) return;
    State().top = clamped;
    InvalidateRect(State().openList, nullptr, FALSE);
}

void DrawArrow(HDC dc, int left, int top, bool up) {
    const int middle = left + kScrollWidth / 2, first = top + kScrollWidth / 2 - 2;
    FillArrowhead(dc, middle, up ? first + 3 : first, 4, up, kInk);
}

void DrawScrollBar(HDC dc, const ListView& view, const RECT& client) {
    const int left = client.right - 1 - kScrollWidth, bottom = client.bottom - 1;
    FillWithColor(dc, {left, 1, left + 1, bottom}, kInk);
    FillWithColor(dc, {left + 1, view.TrackTop(), client.right - 1, view.TrackTop() + view.Track()}, kTrack);
    FillWithColor(dc, {left, view.TrackTop() - 1, client.right - 1, view.TrackTop()}, kInk);
    FillWithColor(dc, {left, bottom - kScrollWidth, client.right - 1, bottom - kScrollWidth + 1}, kInk);
    DrawArrow(dc, left, 1, true);
    DrawArrow(dc, left, bottom - kScrollWidth, false);
    const int thumbTop = view.ThumbTop(State().top);
    const RECT thumb{left, thumbTop, client.right - 1, thumbTop + view.Thumb()};
    FillWithColor(dc, thumb, kAccentInk);
    Frame(dc, thumb, 1);
}

void PaintListRows(HDC dc, const RECT& client) {
    const Control* control = ControlOf(State().listControl);
    if (!control) return;
    const ListView view = ViewOf(*control);
    const int right = client.right - 1 - (view.Scrolls() ? kScrollWidth : 0);
    for (int shown = 0; shown < view.shown && State().top + shown < view.rows; ++shown) {
        const int i = State().top + shown;
        const int top = 1 + shown * kRowHeight;
        const RECT row{1, top, right, top + kRowHeight};
        const RECT text{1 + kTextIndent, top, right, top + kRowHeight};
        DrawPopupRow(dc, row, text, Fitted(dc, control->entries[i], text.right - text.left),
                     DT_LEFT | DT_VCENTER | DT_NOPREFIX, i == State().hot, false);
    }
    if (view.Scrolls()) DrawScrollBar(dc, view, client);
}

// A tap on the scroll bar, in the list's client coordinates: an arrow scrolls a row, a page
// area a page, and the thumb is taken up for dragging.
void TapScrollBar(const ListView& view, int y) {
    const int top = State().top, thumbTop = view.ThumbTop(top);
    if (y < view.TrackTop()) ScrollListTo(top - 1);
    else if (y >= view.TrackTop() + view.Track()) ScrollListTo(top + 1);
    else if (y < thumbTop) ScrollListTo(top - (view.shown - 1));
    else if (y >= thumbTop + view.Thumb()) ScrollListTo(top + (view.shown - 1));
    else {
        State().dragging = true;
        State().grab = y - thumbTop;
    }
}

// Closes the list, choosing an entry of it if there is one at that index.
void ChooseFromList(int entry) {
    const HWND window = State().listControl;
    Control* control = ControlOf(window);
    CloseList();
    if (!control || entry < 0 || static_cast<size_t>(entry) >= control->entries.size()) return;
    control->selected = entry;
    InvalidateRect(window, nullptr, FALSE);
    Notify(window, *control, CBN_SELCHANGE);
}

// A tap on an entry chooses it; a tap on the frame only closes the list. In the list's client
// coordinates.
void TapList(HWND list, int x, int y) {
    const Control* control = ControlOf(State().listControl);
    RECT client{};
    GetClientRect(list, &client);
    const int row = (y - 1) / kRowHeight;
    const bool onEntry = control && x >= 1 && x < client.right - 1 && y >= 1 && row < ViewOf(*control).shown;
    ChooseFromList(onEntry ? State().top + row : CB_ERR);
}

void ListDestroyed(HWND list) {
    if (State().openList == list) State().openList = State().listControl = nullptr;
}

constexpr Popup kListPopup{PaintListRows, TapList, ListDestroyed};

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    return PopupWindowProc(kListPopup, list, message, wParam, lParam);
}

// The closed control: the chosen entry in a frame, and an arrow that says it opens.
void DrawClosedList(HDC dc, HWND window, const Control& control, const RECT& client) {
    Frame(dc, client, 1, InkOf(window));
    const int arrowLeft = client.right - kArrowWidth;
    FillWithColor(dc, {arrowLeft, 1, arrowLeft + 1, client.bottom - 1}, InkOf(window));
    const int middle = (arrowLeft + client.right) / 2, top = client.bottom / 2 - 2;
    FillArrowhead(dc, middle, top, 4, false, InkOf(window));
    if (ShowsFocus(window)) DottedFrame(dc, {2, 2, arrowLeft - 1, client.bottom - 2});
    if (control.selected == CB_ERR) return;
    const RECT text{kTextIndent, 0, arrowLeft - 2, client.bottom};
    Text(dc, Fitted(dc, control.entries[control.selected], text.right - text.left), text,
         DT_LEFT | DT_VCENTER | DT_NOPREFIX, InkOf(window));
}

// ----- the keys of a list, open or closed -----

constexpr DWORD kTypingPause = 1000;  // ms: letters typed further apart start a new name

// A letter with Control held is a command, not a name's: held as the key went down, or as of the
// key message being handled.
bool ControlHeld() { return KeyIsHeld(VK_CONTROL) || GetKeyState(VK_CONTROL) < 0; }

bool StartsWith(const std::u16string& entry, const std::u16string& typed) {
    if (entry.size() < typed.size()) return false;
    for (size_t i = 0; i < typed.size(); ++i) {
        const char16_t unit = entry[i] >= u'a' && entry[i] <= u'z' ? entry[i] - u'a' + u'A' : entry[i];
        if (unit != typed[i]) return false;
    }
    return true;
}

// The first entry from `from` on, round past the end, whose name starts with `typed`.
int FindTyped(const Control& control, const std::u16string& typed, int from) {
    const int count = static_cast<int>(control.entries.size());
    for (int i = 0; i < count; ++i) {
        const int at = ((from + i) % count + count) % count;
        if (StartsWith(control.entries[at], typed)) return at;
    }
    return CB_ERR;
}

// A letter or digit typed at a list whose highlight or selection is `at`: what was typed since
// the last pause names an entry. The first letter looks from the entry after `at`, so that the
// same letter again goes on to the next name with it; a longer name is looked for from `at`.
int TypedEntry(HWND window, const Control& control, UINT vk, int at) {
    ControlsState& state = State();
    const DWORD now = GetTickCount();
    if (state.typedIn != window || now - state.typedAt > kTypingPause) state.typed.clear();
    state.typedIn = window;
    state.typedAt = now;
    state.typed.push_back(static_cast<char16_t>(vk));
    const std::u16string& typed = state.typed;
    if (typed.size() > 1)
        if (const int found = FindTyped(control, typed, at == CB_ERR ? 0 : at); found != CB_ERR) return found;
    if (typed.find_first_not_of(typed[0]) != std::u16string::npos) return CB_ERR;
    return FindTyped(control, typed.substr(0, 1), at == CB_ERR ? 0 : at + 1);
}

// Where a list key takes a list's highlight or selection from `at` (CB_ERR for none), a page
// being `page` entries; CB_ERR for nowhere.
int KeyTarget(HWND window, const Control& control, ListKey key, int at, int page) {
    const int last = static_cast<int>(control.entries.size()) - 1;
    if (last < 0) return CB_ERR;
    switch (key.kind) {
    case ListKey::Up: return at == CB_ERR ? 0 : std::max(at - 1, 0);
    case ListKey::Down: return at == CB_ERR ? 0 : std::min(at + 1, last);
    case ListKey::PageUp: return at == CB_ERR ? 0 : std::max(at - page, 0);
    case ListKey::PageDown: return std::min((at == CB_ERR ? -1 : at) + page, last);
    case ListKey::First: return 0;
    case ListKey::Last: return last;
    case ListKey::Letter: return ControlHeld() ? CB_ERR : TypedEntry(window, control, key.vk, at);
    default: return CB_ERR;
    }
}

// A page of a list: a row less than its open list shows.
int PageOf(HWND window, const Control& control) {
    const RECT place = ListPlace(window, control.entries.size());
    return std::max(1, (place.bottom - place.top - 2) / kRowHeight - 1);
}

// A key on the focused closed list: the selection moves, and the dialog hears of it as of a
// choice by a tap.
void KeyOnClosedList(HWND window, Control& control, ListKey key) {
    const int next = KeyTarget(window, control, key, control.selected, PageOf(window, control));
    if (next == CB_ERR || next == control.selected) return;
    control.selected = next;
    InvalidateRect(window, nullptr, FALSE);
    Notify(window, control, CBN_SELCHANGE);
}

LRESULT ListMessage(Control& control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int index = static_cast<int>(wParam);
    const bool valid = index >= 0 && static_cast<size_t>(index) < control.entries.size();
    switch (message) {
    case CB_ADDSTRING:
        control.entries.push_back(lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
        return static_cast<LRESULT>(control.entries.size() - 1);
    case CB_SETCURSEL:
        control.selected = valid ? index : CB_ERR;
        InvalidateRect(window, nullptr, FALSE);
        return control.selected;
    case CB_GETCURSEL:
        return control.selected;
    case CB_GETLBTEXTLEN:
        return valid ? static_cast<LRESULT>(control.entries[index].size()) : CB_ERR;
    case CB_GETLBTEXT: {
        if (!valid || !lParam) return CB_ERR;
        const std::u16string& entry = control.entries[index];
        std::copy(entry.begin(), entry.end(), reinterpret_cast<WCHAR*>(lParam));
        reinterpret_cast<WCHAR*>(lParam)[entry.size()] = 0;
        return static_cast<LRESULT>(entry.size());
    }
    default:
        return 0;
    }
}

// A drop-down list's text is its chosen entry's.
LRESULT ListText(const Control& control, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::u16string text = control.selected == CB_ERR ? u"" : control.entries[control.selected];
    if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
    auto* buffer = reinterpret_cast<WCHAR*>(lParam);
    if (!buffer || wParam == 0) return 0;
    const size_t count = std::min<size_t>(wParam - 1, text.size());
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return static_cast<LRESULT>(count);
}

LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* control = ControlOf(window);
    switch (message) {
    case WM_CREATE: {
        // The template's height is the open list's; the closed control is one row high.
        Created(window, lParam);
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        MoveWindow(window, create->x, create->y, create->cx, kRowHeight, FALSE);
        return 0;
    }
    case WM_PAINT:
        Paint(window, [&](HDC dc, const RECT& client) {
            if (control) DrawClosedList(dc, window, *control, client);
        });
        return 0;
    case WM_LBUTTONDOWN:
        if (!control) return 0;
        ControlTapped(window);
        OpenList(window, *control);
        return 0;
    case WM_KEYDOWN:
        if (!control) return 0;
        if (wParam == VK_SPACE || wParam == VK_F4) OpenList(window, *control);
        else if (const std::optional<ListKey> key = ListKeyOf(static_cast<UINT>(wParam)))
            KeyOnClosedList(window, *control, *key);
        return 0;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return control ? ListText(*control, message, wParam, lParam) : 0;
    case WM_DESTROY:
        if (State().listControl == window) CloseList();
        State().controls.erase(window);
        return 0;
    default:
        if (control && message >= CB_ADDSTRING && message <= CB_SETCURSEL)
            return ListMessage(*control, window, message, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void Register(LPCWSTR name, WNDPROC proc) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);  // once per device; later calls find it there
}

}  // namespace

void RegisterControlClasses() {
    Register(u"Static", StaticProc);
    Register(u"Button", ButtonProc);
    Register(u"ComboBox", ComboBoxProc);
    Register(kListClass, ListProc);
    for (LPCWSTR plain : {u"Edit", u"ListBox", u"ScrollBar", kPlainControlClass}) Register(plain, DefWindowProcW);
}

// A tap inside the open list goes on to it, but its scroll bar is the list's own business.
bool DialogTakesTap(int x, int y) {
    const HWND list = State().openList;
    if (!list) return false;
    RECT inside;
    GetWindowRect(list, &inside);
    if (x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom) {
        const Control* control = ControlOf(State().listControl);
        if (!control || !ViewOf(*control).Scrolls() || x < inside.right - 1 - kScrollWidth) return false;
        TapScrollBar(ViewOf(*control), y - inside.top);
        return true;
    }
    CloseList();
    return true;
}

void DialogDrag(int, int y) {
    const Control* control = ControlOf(State().listControl);
    if (!State().openList || !State().dragging || !control) return;
    RECT inside;
    GetWindowRect(State().openList, &inside);
    const ListView view = ViewOf(*control);
    const int free = view.Track() - view.Thumb(), range = view.rows - view.shown;
    const int thumbTop = y - inside.top - State().grab - view.TrackTop();
    if (free > 0) ScrollListTo((thumbTop * range + free / 2) / free);
}

void DialogLift() { State().dragging = false; }

// The keys of an open list: the arrows, the pages, Home, End and the letters of a name move its
// highlight, scrolling to keep it in view; enter chooses the highlighted entry and escape
// closes the list. A letter with Control held is not the list's.
bool DialogKey(ListKey key) {
    const Control* control = ControlOf(State().listControl);
    if (!State().openList || !control) return false;
    if (key.kind == ListKey::Letter && ControlHeld()) return false;
    if (key.kind == ListKey::Choose) {
        ChooseFromList(State().hot);
        return true;
    }
    if (key.kind == ListKey::Close) {
        CloseList();
        return true;
    }
    const ListView view = ViewOf(*control);
    const int hot = KeyTarget(State().listControl, *control, key, State().hot, std::max(1, view.shown - 1));
    if (hot == CB_ERR) return true;
    State().hot = hot;
    InvalidateRect(State().openList, nullptr, FALSE);
    if (hot < State().top) ScrollListTo(hot);
    else if (hot >= State().top + view.shown) ScrollListTo(hot - view.shown + 1);
    return true;
}

bool ListIsOpen() { return State().openList != nullptr; }

void DialogWheel(int steps) {
    if (State().openList) ScrollListTo(State().top - steps * kWheelRows);
}

bool IsPushButton(HWND window) {
    const Control* control = ControlOf(window);
    if (!control || !control->button) return false;
    const DWORD type = control->style & kButtonType;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsDefaultPushButton(HWND window) {
    return IsPushButton(window) && (ControlOf(window)->style & kButtonType) == BS_DEFPUSHBUTTON;
}

int ControlId(HWND window) {
    const Control* control = ControlOf(window);
    return control ? control->id : 0;
}

void ResetControls() { State() = ControlsState{}; }

}  // namespace device
