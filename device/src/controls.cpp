// The controls of dialogs and message boxes: static texts and pictures, push buttons, check
// boxes and drop-down lists, in the system font, black on white.
//
// A control keeps what it needs from its WM_CREATE (parent, id, style); a tap is its
// WM_LBUTTONDOWN, and it tells its parent with WM_COMMAND(MAKEWPARAM(id, code), control).
#include <map>

#include "device/src/internal.h"

namespace device {

const WCHAR kPlainControlClass[] = u"PlainControl";
const WCHAR kListClass[] = u"DropDownList";

namespace {

constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kGrayedInk = RGB(150, 150, 150);
constexpr COLORREF kHighlight = RGB(24, 60, 132);
constexpr COLORREF kHighlightInk = RGB(255, 255, 255);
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
    bool checked = false;                  // check boxes
    HBITMAP picture = nullptr;             // static pictures
    std::vector<std::u16string> entries;   // drop-down lists
    int selected = CB_ERR;
};

struct ControlsState {
    std::map<HWND, Control> controls;
    HWND openList = nullptr;  // the open drop-down list, and the control it belongs to
    HWND listControl = nullptr;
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

void Text(HDC dc, const std::u16string& text, RECT box, UINT format, COLORREF color) {
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_SINGLELINE);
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

void DrawPushButton(HDC dc, HWND window, const Control& control, const RECT& client) {
    Frame(dc, client, (control.style & kButtonType) == BS_DEFPUSHBUTTON ? 2 : 1);
    Text(dc, TitleOf(window), client, DT_CENTER | DT_VCENTER, InkOf(window));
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
    Text(dc, TitleOf(window), text, DT_LEFT | DT_VCENTER, InkOf(window));
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* control = ControlOf(window);
    switch (message) {
    case WM_CREATE:
        Created(window, lParam);
        return 0;
    case WM_PAINT:
        Paint(window, [&](HDC dc, const RECT& client) {
            if (control && IsCheckBox(*control)) DrawCheckBox(dc, window, *control, client);
            else if (control) DrawPushButton(dc, window, *control, client);
        });
        return 0;
    case WM_LBUTTONDOWN:
        if (!control) return 0;
        if ((control->style & kButtonType) == BS_AUTOCHECKBOX) {
            control->checked = !control->checked;
            InvalidateRect(window, nullptr, FALSE);
        }
        Notify(window, *control, BN_CLICKED);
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
// side with more room and shows the rows that fit.
void CloseList() {
    const HWND list = State().openList;
    State().openList = nullptr;
    State().listControl = nullptr;
    if (list) DestroyWindow(list);
}

RECT ListPlace(HWND window, size_t entries) {
    RECT control;
    GetWindowRect(window, &control);
    const int height = static_cast<int>(entries) * kRowHeight + 2;
    const int below = DeviceSettings().screenHeight - control.bottom;
    const int above = control.top - kBarHeight;
    if (height <= below || (height > above && below >= above))
        return {control.left, control.bottom, control.right, control.bottom + std::min(height, below)};
    return {control.left, control.top - std::min(height, above), control.right, control.top};
}

void OpenList(HWND window, const Control& control) {
    CloseList();
    if (control.entries.empty()) return;
    const RECT place = ListPlace(window, control.entries.size());
    State().listControl = window;
    State().openList = CreateWindowExW(WS_EX_NOACTIVATE, kListClass, u"", WS_POPUP | WS_VISIBLE, place.left, place.top,
                                       place.right - place.left, place.bottom - place.top, control.parent, nullptr,
                                       nullptr, nullptr);
}

void PaintList(HWND list) {
    const Control* control = ControlOf(State().listControl);
    Paint(list, [&](HDC dc, const RECT& client) {
        Frame(dc, client, 1);
        if (!control) return;
        for (size_t i = 0; i < control->entries.size(); ++i) {
            const int top = 1 + static_cast<int>(i) * kRowHeight;
            RECT row{1, top, client.right - 1, top + kRowHeight};
            const bool chosen = static_cast<int>(i) == control->selected;
            if (chosen) FillWithColor(dc, row, kHighlight);
            row.left += kTextIndent;
            Text(dc, control->entries[i], row, DT_LEFT | DT_VCENTER | DT_NOPREFIX, chosen ? kHighlightInk : kInk);
        }
    });
}

// A tap on an entry chooses it; a tap on the frame only closes the list.
void TapList(int y) {
    const HWND window = State().listControl;
    Control* control = ControlOf(window);
    CloseList();
    if (!control || y < 1) return;
    const size_t row = static_cast<size_t>((y - 1) / kRowHeight);
    if (row >= control->entries.size()) return;
    control->selected = static_cast<int>(row);
    InvalidateRect(window, nullptr, FALSE);
    Notify(window, *control, CBN_SELCHANGE);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        PaintList(list);
        return 0;
    case WM_LBUTTONDOWN:
        TapList(HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        if (State().openList == list) State().openList = State().listControl = nullptr;
        return 0;
    default:
        return DefWindowProcW(list, message, wParam, lParam);
    }
}

// The closed control: the chosen entry in a frame, and an arrow that says it opens.
void DrawClosedList(HDC dc, HWND window, const Control& control, const RECT& client) {
    Frame(dc, client, 1, InkOf(window));
    const int arrowLeft = client.right - kArrowWidth;
    FillWithColor(dc, {arrowLeft, 1, arrowLeft + 1, client.bottom - 1}, InkOf(window));
    const int middle = (arrowLeft + client.right) / 2, top = client.bottom / 2 - 2;
    for (int row = 0; row < 4; ++row) FillWithColor(dc, {middle - 3 + row, top + row, middle + 4 - row, top + row + 1}, InkOf(window));
    if (control.selected == CB_ERR) return;
    const RECT text{kTextIndent, 0, arrowLeft - 2, client.bottom};
    Text(dc, control.entries[control.selected], text, DT_LEFT | DT_VCENTER | DT_NOPREFIX, InkOf(window));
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
        if (control) OpenList(window, *control);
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

bool DialogTakesTap(int x, int y) {
    const HWND list = State().openList;
    if (!list) return false;
    RECT inside;
    GetWindowRect(list, &inside);
    if (x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom) return false;
    CloseList();
    return true;
}

void ResetControls() { State() = ControlsState{}; }

}  // namespace device
