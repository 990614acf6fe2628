// Modal dialogs made from dialog templates, and message boxes.
//
// A dialog is a top-level window of the layer's dialog class, with a child window for every
// control of its template. Its window procedure hands every message to the game's dialog
// procedure first; what that leaves (returns FALSE for) gets the dialog's own handling.
//
// Dialogs and message boxes are modal: the owner is disabled while they run, and a loop of
// their own dispatches messages until they end, the quit message arrives (it stays posted for
// the loop outside) or the desktop window is closed. A dialog that ends without EndDialog
// returns 0; a message box returns the answer that changes nothing.
//
// The keys work them as the dialog manager does: Tab and Shift+Tab move the focus through the
// tab stops (a message box's buttons, which Left and Right walk too), and the focused control
// has the other keys (Space presses a button or ticks a box, Up and Down step a drop-down
// list); Return presses the button with the default frame, and where none has it is a
// dialog's OK; Escape is a dialog's cancel and gives a message box the answer that changes
// nothing. The focus starts on the first tab stop, a message box's on its default button.
// Its dotted rectangle shows once a key is used there, so that a player of the stylus alone
// sees the screens unchanged; the first key that would move the focus only shows it where it
// is. The default frame (a thicker one) is on the push button with the focus while it shows,
// and on the default button otherwise.
//
// Templates are DIALOG templates; the extended kind (DIALOGEX) is refused with -1.
#include <map>

#include "device/inspect.h"
#include "device/src/controls.h"
#include "device/src/dialog.h"
#include "device/src/gdi.h"
#include "device/src/handheld.h"
#include "device/src/look.h"
#include "device/src/windowing.h"

namespace device {

const WCHAR kDialogClass[] = u"Dialog";
const WCHAR kMessageBoxClass[] = u"MessageBox";

namespace {

// ----- templates -----

// What a template says of a control, in dialog units.
struct ItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::u16string className;
    std::u16string title;  // an ordinal is kept as 0xFFFF and the number, as the window's text
    std::vector<uint8_t> data;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short cx = 0, cy = 0;
    std::u16string title;
    WORD pointSize = 0;  // DS_SETFONT only
    std::u16string face;
    std::vector<ItemTemplate> items;
};

// Reads the words of a template. A template carries no size: it is read as far as its header
// and items say, as the platform does.
class TemplateReader {
public:
    explicit TemplateReader(const DLGTEMPLATE* start) : base(reinterpret_cast<const uint8_t*>(start)) {}

    DialogTemplate Read() {
        DialogTemplate read;
        read.style = Dword();
        read.exStyle = Dword();
        const WORD count = Word();
        Word();  // x and y: a dialog opens below the navigation bar
        Word();
        read.cx = static_cast<short>(Word());
        read.cy = static_cast<short>(Word());
        NameOrOrdinal();  // menu
        NameOrOrdinal();  // window class: dialogs are the layer's own
        read.title = String();
        if (read.style & DS_SETFONT) {
            read.pointSize = Word();
            read.face = String();
        }
        for (WORD i = 0; i < count; ++i) read.items.push_back(Item());
        return read;
    }

private:
    // The predefined control classes, by their ordinals.
    static std::u16string ClassOf(WORD ordinal) {
        switch (ordinal) {
        case 0x0080: return u"Button";
        case 0x0081: return u"Edit";
        case 0x0082: return u"Static";
        case 0x0083: return u"ListBox";
        case 0x0084: return u"ScrollBar";
        case 0x0085: return u"ComboBox";
        default: return kPlainControlClass;
        }
    }

    ItemTemplate Item() {
        at = (at + 3) & ~size_t{3};  // items start on a DWORD boundary
        ItemTemplate item;
        item.style = Dword();
        item.exStyle = Dword();
        item.x = static_cast<short>(Word());
        item.y = static_cast<short>(Word());
        item.cx = static_cast<short>(Word());
        item.cy = static_cast<short>(Word());
        item.id = Word();
        const std::u16string className = NameOrOrdinal();
        item.className = className.size() == 2 && className[0] == 0xFFFF ? ClassOf(className[1]) : className;
        item.title = NameOrOrdinal();
        const WORD extra = Word();  // the bytes of creation data that follow
        item.data.assign(base + at, base + at + extra);
        at += extra;
        return item;
    }

    WORD Word() {
        const WORD word = static_cast<WORD>(base[at] | base[at + 1] << 8);
        at += 2;
        return word;
    }

    DWORD Dword() {
        const DWORD low = Word();
        return low | static_cast<DWORD>(Word()) << 16;
    }

    std::u16string String() {
        std::u16string text;
        for (WORD unit; (unit = Word()) != 0;) text.push_back(unit);
        return text;
    }

    // Nothing (0), 0xFFFF and an ordinal, or a string.
    std::u16string NameOrOrdinal() {
        const WORD first = static_cast<WORD>(base[at] | base[at + 1] << 8);
        if (first == 0xFFFF) {
            at += 2;
            return {u'\xFFFF', static_cast<char16_t>(Word())};
        }
        return String();
    }

    const uint8_t* base;
    size_t at = 0;
};

bool IsExtendedTemplate(const DLGTEMPLATE* dialogTemplate) {
    const auto* words = reinterpret_cast<const uint8_t*>(dialogTemplate);
    return words[0] == 1 && words[1] == 0 && words[2] == 0xFF && words[3] == 0xFF;
}

// Dialog units: a quarter of the font's average character width across, an eighth of its
// height down. Without font metrics (no fonts on the host), those of the system font.
struct Units {
    int baseX = 7;
    int baseY = 14;

    RECT Rect(int x, int y, int cx, int cy) const {
        const int left = x * baseX / 4, top = y * baseY / 8;
        return {left, top, left + cx * baseX / 4, top + cy * baseY / 8};
    }
};

Units UnitsOf(const DialogTemplate& read) {
    Units units;
    HFONT font = nullptr;
    if (read.style & DS_SETFONT) {
        LOGFONTW asked{};
        asked.lfHeight = -(read.pointSize * 96 + 36) / 72;
        asked.lfWeight = FW_NORMAL;
        std::copy_n(read.face.begin(), std::min<size_t>(read.face.size(), LF_FACESIZE - 1), asked.lfFaceName);
        font = CreateFontIndirectW(&asked);
    }
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(screen, &metrics) && metrics.tmAveCharWidth > 0 && metrics.tmHeight > 0) {
        units.baseX = metrics.tmAveCharWidth;
        units.baseY = metrics.tmHeight;
    }
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    if (font) DeleteObject(font);
    return units;
}

// ----- running modally -----

struct Modal {
    HWND window = nullptr;
    HWND owner = nullptr;
    bool ownerWasEnabled = false;
    bool ended = false;
    INT_PTR result = 0;
    std::vector<HWND> stops;  // the controls the focus moves through, in template order
    int focus = -1;           // the stop with the focus
    bool showsFocus = false;  // keys have been used: the focus rectangle is drawn
    HWND defaultButton = nullptr;
};

struct Dialog : Modal {
    DLGPROC proc = nullptr;
};

struct Box : Modal {
    std::u16string text;
    UINT icon = 0;
    std::vector<int> buttons;
    int quietAnswer = IDOK;  // the answer that changes nothing
};

// The dialogs and message boxes running now; each lives on the stack of the call running it.
struct DialogsState {
    std::map<HWND, Dialog*> dialogs;
    std::map<HWND, Box*> boxes;
};

DialogsState& State() {
    static DialogsState state;
    return state;
}

template <class Kind>
Kind* Find(const std::map<HWND, Kind*>& running, HWND window) {
    const auto it = running.find(window);
    return it == running.end() ? nullptr : it->second;
}

Modal* ModalOf(HWND window) {
    if (Modal* dialog = Find(State().dialogs, window)) return dialog;
    return Find(State().boxes, window);
}

// ----- the focus and the keys -----

bool TakesFocus(HWND control) { return IsWindow(control) && IsWindowVisible(control) && IsWindowEnabled(control); }

HWND Focused(const Modal& modal) {
    const bool valid = modal.focus >= 0 && modal.focus < static_cast<int>(modal.stops.size());
    return valid && TakesFocus(modal.stops[modal.focus]) ? modal.stops[modal.focus] : nullptr;
}

void Redraw(HWND control) {
    if (control) InvalidateRect(control, nullptr, FALSE);
}

// The push button Return presses, if any.
HWND FramedButton(const Modal& modal) {
    if (const HWND focused = Focused(modal); modal.showsFocus && focused && IsPushButton(focused)) return focused;
    return TakesFocus(modal.defaultButton) ? modal.defaultButton : nullptr;
}

// Changes the focus or whether it shows, and redraws the controls whose frames that changes.
template <class Change>
void Refocus(Modal& modal, Change change) {
    const HWND focusedBefore = modal.showsFocus ? Focused(modal) : nullptr, framedBefore = FramedButton(modal);
    change();
    const HWND focusedAfter = modal.showsFocus ? Focused(modal) : nullptr, framedAfter = FramedButton(modal);
    for (const auto& [before, after] : {std::pair{focusedBefore, focusedAfter}, std::pair{framedBefore, framedAfter}}) {
        if (before == after) continue;
        Redraw(before);
        Redraw(after);
    }
}

void FocusOn(Modal& modal, int stop) {
    Refocus(modal, [&] { modal.focus = stop; });
}

// The focus moves `step` stops on, around the ends, to the next that takes it now.
void MoveFocus(Modal& modal, int step) {
    const int count = static_cast<int>(modal.stops.size());
    for (int at = modal.focus, tried = 0; tried < count; ++tried) {
        at = at < 0 && step < 0 ? count - 1 : ((at + step) % count + count) % count;
        if (!TakesFocus(modal.stops[at])) continue;
        FocusOn(modal, at);
        return;
    }
}

void ShowFocus(Modal& modal) {
    Refocus(modal, [&] { modal.showsFocus = true; });
}

// A key that moves the focus: the first one only shows where it is.
void StepFocus(Modal& modal, int step) {
    if (!modal.showsFocus) ShowFocus(modal);
    else MoveFocus(modal, step);
}

// The keys dialogs and message boxes share: those of a list a key opened before this one was
// handled, moving the focus (Tab and Shift+Tab, and Right and Left, so that a direction pad
// alone walks a dialog), and what the focused control does with a key. False for Return and
// Escape, which each answers in its own way.
bool FocusKey(Modal& modal, UINT vk, LPARAM flags) {
    if (const std::optional<ListKey> key = ListKeyOf(vk); key && DialogKey(*key)) return true;
    if (ListIsOpen()) return true;
    switch (vk) {
    case VK_RETURN:
    case VK_ESCAPE:
        return false;
    case VK_TAB:
        StepFocus(modal, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
        StepFocus(modal, vk == VK_LEFT ? -1 : 1);
        return true;
    case VK_SPACE:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_F4:
        ShowFocus(modal);
        break;
    default:
        break;
    }
    if (const HWND focused = Focused(modal)) SendMessageW(focused, WM_KEYDOWN, vk, flags);
    return true;
}

// A held key answers once: the host's repeats of Return and Escape do not.
bool IsRepeat(LPARAM flags) { return (flags & (LPARAM{1} << 30)) != 0; }

// Return and Escape, given to the modal window's `answer` with the button they press: Return
// the one with the default frame as it is drawn, Escape none (nullptr).
template <class Answer>
void AnswerKey(Modal& modal, UINT vk, LPARAM flags, Answer answer) {
    if (FocusKey(modal, vk, flags) || IsRepeat(flags)) return;
    const HWND pressed = vk == VK_RETURN ? FramedButton(modal) : nullptr;
    ShowFocus(modal);
    answer(pressed);
}

void BeginModal(Modal& modal) {
    modal.ownerWasEnabled = modal.owner && !EnableWindow(modal.owner, FALSE);
}

// The window goes at once; the owner takes input again and becomes the active window.
void EndModal(Modal& modal, INT_PTR result) {
    if (modal.ended) return;
    modal.ended = true;
    modal.result = result;
    if (modal.ownerWasEnabled) EnableWindow(modal.owner, TRUE);
    ShowWindow(modal.window, SW_HIDE);
    if (IsWindow(modal.owner)) SetActiveWindow(modal.owner);
}

// Shows the window and runs its loop; then the window is destroyed (with the windows it owns)
// and the owner repaints what it uncovered.
INT_PTR RunModal(Modal& modal, INT_PTR whenCut) {
    if (!modal.ended) {
        ShowWindow(modal.window, SW_SHOW);
        if (modal.focus < 0) MoveFocus(modal, 1);  // to the first tab stop, now that it shows
        if (!RunModalLoop([&modal] { return modal.ended; })) EndModal(modal, whenCut);
    }
    DestroyWindow(modal.window);
    if (IsWindow(modal.owner)) InvalidateRect(modal.owner, nullptr, FALSE);
    return modal.result;
}

// ----- dialogs -----

void PaintWhite(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(window, &paint);
}

LRESULT DialogDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return 1;
    }
    case WM_PAINT:
        PaintWhite(window);
        return 0;
    case WM_CLOSE:  // closing a dialog is its cancel
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_KEYDOWN: {
        // Return presses the framed button, or without one does what the navigation bar's "ok"
        // does; Escape is the dialog's cancel.
        Dialog* dialog = Find(State().dialogs, window);
        if (!dialog) return 0;
        AnswerKey(*dialog, static_cast<UINT>(wParam), lParam, [&](HWND pressed) {
            const int id = pressed ? ControlId(pressed) : wParam == VK_RETURN ? IDOK : IDCANCEL;
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(pressed));
        });
        return 0;
    }
    case WM_KEYUP:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (const Dialog* dialog = Find(State().dialogs, window); dialog && dialog->proc)
        if (const INT_PTR handled = dialog->proc(window, message, wParam, lParam)) return handled;
    return DialogDefault(window, message, wParam, lParam);
}

// A top-level window below the navigation bar, at most as large as the screen between the bars.
HWND CreateDialogWindow(HINSTANCE instance, const DialogTemplate& read, const Units& units, HWND owner) {
    const Settings& screen = DeviceSettings();
    const RECT size = units.Rect(0, 0, read.cx, read.cy);
    const int width = std::clamp<int>(size.right, 0, screen.screenWidth);
    const int height = std::clamp<int>(size.bottom, 0, screen.screenHeight - 2 * kBarHeight);
    const DWORD style = (read.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    return CreateWindowExW(read.exStyle, kDialogClass, read.title.c_str(), style, 0, kBarHeight, width, height, owner,
                           nullptr, instance, nullptr);
}

// Every control as a child window with its id; a class the device does not know gives a
// window that draws nothing, which GetDlgItem still finds. Returns the first control; those
// with WS_TABSTOP become the dialog's tab stops.
HWND CreateControls(HINSTANCE instance, Dialog& dialog, const DialogTemplate& read, const Units& units) {
    HWND first = nullptr;
    for (const ItemTemplate& item : read.items) {
        const RECT r = units.Rect(item.x, item.y, item.cx, item.cy);
        const DWORD style = (item.style & ~WS_POPUP) | WS_CHILD;
        const auto id = reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id));
        void* data = item.data.empty() ? nullptr : const_cast<uint8_t*>(item.data.data());
        auto create = [&](LPCWSTR className) {
            return CreateWindowExW(item.exStyle, className, item.title.c_str(), style, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, dialog.window, id, instance, data);
        };
        HWND control = create(item.className.c_str());
        if (!control) control = create(kPlainControlClass);
        if (!first) first = control;
        if (control && (item.style & WS_TABSTOP)) dialog.stops.push_back(control);
        if (!dialog.defaultButton && IsDefaultPushButton(control)) dialog.defaultButton = control;
    }
    return first;
}

void RegisterDialogClasses() {
    WNDCLASSW dialogClass{};
    dialogClass.lpfnWndProc = DialogProc;
    dialogClass.lpszClassName = kDialogClass;
    RegisterClassW(&dialogClass);  // once per device; later calls find it there
    RegisterControlClasses();
}

// ----- message boxes -----

constexpr int kBoxSideGap = 10;  // from the screen's edges
constexpr int kBoxPadding = 10;
constexpr int kIconSize = 28;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 10;
constexpr DWORD kButtonsMask = 0x0F;
constexpr DWORD kIconMask = 0xF0;
constexpr DWORD kDefaultMask = 0xF00;

struct ButtonText {
    int id;
    const char16_t* text;
};

// The buttons in the interface's language, and the answer that changes nothing.
std::vector<ButtonText> ButtonsOf(UINT type, int& quietAnswer) {
    const bool english = PRIMARYLANGID(InterfaceLanguage()) == LANG_ENGLISH;
    switch (type & kButtonsMask) {
    case MB_OKCANCEL:
        quietAnswer = IDCANCEL;
        if (english) return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
        return {{IDOK, u"确定"}, {IDCANCEL, u"取消"}};
    case MB_YESNO:
        quietAnswer = IDNO;
        if (english) return {{IDYES, u"Yes"}, {IDNO, u"No"}};
        return {{IDYES, u"是"}, {IDNO, u"否"}};
    default:
        quietAnswer = IDOK;
        if (english) return {{IDOK, u"OK"}};
        return {{IDOK, u"确定"}};
    }
}

struct BoxLayout {
    RECT box;   // screen coordinates
    RECT text;  // client coordinates
    int buttonsTop;
};

// The text wraps beside the icon, level with its middle when shorter; the buttons sit centred
// below both. The box is centred across the screen, a little above the middle of the space
// between the bars.
BoxLayout LayOutBox(const std::u16string& text, bool icon) {
    const Settings& screen = DeviceSettings();
    const int width = screen.screenWidth - 2 * kBoxSideGap;
    const int textLeft = kBoxPadding + (icon ? kIconSize + kBoxPadding : 0);
    RECT measured{textLeft, kBoxPadding, width - kBoxPadding, kBoxPadding};
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    const int textHeight = measured.bottom - kBoxPadding;
    const int content = std::max<int>(textHeight, icon ? kIconSize : 0);
    const int textTop = kBoxPadding + (content - textHeight) / 2;  // level with the icon's middle
    const int buttonsTop = kBoxPadding + content + kBoxPadding + 4;
    const int height = buttonsTop + kButtonHeight + kBoxPadding;
    const int space = screen.screenHeight - 2 * kBarHeight;
    const int top = kBarHeight + std::max(0, (space - height) / 3);
    return {{kBoxSideGap, top, kBoxSideGap + width, top + height},
            {textLeft, textTop, width - kBoxPadding, textTop + textHeight},
            buttonsTop};
}

// The buttons are the box's tab stops; the default one has the focus.
void AddButtons(Box& box, const std::vector<ButtonText>& buttons, UINT type, const BoxLayout& layout) {
    const int count = static_cast<int>(buttons.size());
    const int row = count * kButtonWidth + (count - 1) * kButtonGap;
    int left = (layout.box.right - layout.box.left - row) / 2;
    const int defaultIndex = (type & kDefaultMask) == MB_DEFBUTTON2 && count > 1 ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        const DWORD style = WS_CHILD | WS_VISIBLE | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        box.stops.push_back(CreateWindowExW(0, u"Button", buttons[i].text, style, left, layout.buttonsTop, kButtonWidth,
                                            kButtonHeight, box.window,
                                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(buttons[i].id)), nullptr,
                                            nullptr));
        box.buttons.push_back(buttons[i].id);
        left += kButtonWidth + kButtonGap;
    }
    box.focus = defaultIndex;
    box.defaultButton = box.stops[defaultIndex];
}

// A filled circle with a white sign: "?" for a question, "!" a warning, "×" a stop, "i" a note.
void DrawIcon(HDC dc, UINT icon) {
    struct Look {
        COLORREF color;
        const char16_t* sign;
    } look{};
    switch (icon) {
    case MB_ICONQUESTION: look = {kAccent, u"?"}; break;
    case MB_ICONEXCLAMATION: look = {RGB(224, 150, 0), u"!"}; break;
    case MB_ICONHAND: look = {RGB(200, 32, 32), u"×"}; break;
    case MB_ICONASTERISK: look = {kAccent, u"i"}; break;
    default: return;
    }
    HBRUSH brush = CreateSolidBrush(look.color);
    HGDIOBJ previousBrush = SelectObject(dc, brush);
    HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, kBoxPadding, kBoxPadding, kBoxPadding + kIconSize, kBoxPadding + kIconSize);
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    DeleteObject(brush);
    LOGFONTW bold{};
    bold.lfHeight = -18;
    bold.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&bold);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetTextColor(dc, kAccentInk);
    SetBkMode(dc, TRANSPARENT);
    RECT inside{kBoxPadding, kBoxPadding, kBoxPadding + kIconSize, kBoxPadding + kIconSize};
    DrawTextW(dc, look.sign, -1, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

void PaintBox(HWND window, const Box& box) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT inside{1, 1, client.right - 1, client.bottom - 1};
    FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIcon(dc, box.icon);
    const BoxLayout layout = LayOutBox(box.text, box.icon != 0);
    RECT text = layout.text;
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetTextColor(dc, kInk);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &text, DT_WORDBREAK | DT_NOPREFIX);
    EndPaint(window, &paint);
}

LRESULT CALLBACK MessageBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Box* box = Find(State().boxes, window);
    switch (message) {
    case WM_PAINT:
        if (box) PaintBox(window, *box);
        else PaintWhite(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers all of it
    case WM_COMMAND:
        if (box && std::count(box->buttons.begin(), box->buttons.end(), LOWORD(wParam))) EndModal(*box, LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        if (box) EndModal(*box, box->quietAnswer);
        return 0;
    case WM_KEYDOWN:
        // Return answers with the framed button; Escape as closing the box does.
        if (!box) return 0;
        AnswerKey(*box, static_cast<UINT>(wParam), lParam, [&](HWND pressed) {
            if (wParam == VK_ESCAPE) EndModal(*box, box->quietAnswer);
            else if (pressed) EndModal(*box, ControlId(pressed));
        });
        return 0;
    case WM_KEYUP:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

void ResetDialogs() { State() = DialogsState{}; }

bool ShowsFocus(HWND control) {
    const Modal* modal = ModalOf(GetParent(control));
    return modal && modal->showsFocus && Focused(*modal) == control;
}

bool CarriesDefaultFrame(HWND control) {
    if (const Modal* modal = ModalOf(GetParent(control))) return FramedButton(*modal) == control;
    return IsDefaultPushButton(control);
}

void ControlTapped(HWND control) {
    Modal* modal = ModalOf(GetParent(control));
    if (!modal) return;
    const auto stop = std::find(modal->stops.begin(), modal->stops.end(), control);
    if (stop != modal->stops.end()) FocusOn(*modal, static_cast<int>(stop - modal->stops.begin()));
}

}  // namespace device

using device::State;

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND owner,
                                DLGPROC dialogProc, LPARAM initParam) {
    if (!dialogTemplate || device::IsExtendedTemplate(dialogTemplate)) return -1;
    const device::DialogTemplate read = device::TemplateReader(dialogTemplate).Read();
    device::RegisterDialogClasses();
    const device::Units units = device::UnitsOf(read);
    device::Dialog dialog;
    dialog.proc = dialogProc;
    dialog.owner = IsWindow(owner) ? owner : nullptr;
    dialog.window = device::CreateDialogWindow(instance, read, units, dialog.owner);
    if (!dialog.window) return -1;
    State().dialogs[dialog.window] = &dialog;
    const HWND first = device::CreateControls(instance, dialog, read, units);
    device::BeginModal(dialog);
    SendMessageW(dialog.window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    const INT_PTR result = device::RunModal(dialog, 0);
    State().dialogs.erase(dialog.window);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    device::Dialog* running = device::Find(State().dialogs, dialog);
    if (!running) return FALSE;
    device::EndModal(*running, result);
    return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SetWindowTextW(control, text);
    InvalidateRect(control, nullptr, TRUE);
    return TRUE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
    if (!text || maxCount <= 0) return 0;
    text[0] = 0;
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessageW(control, WM_GETTEXT, maxCount, reinterpret_cast<LPARAM>(text))) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    device::RegisterControlClasses();
    WNDCLASSW boxClass{};
    boxClass.lpfnWndProc = device::MessageBoxProc;
    boxClass.lpszClassName = device::kMessageBoxClass;
    RegisterClassW(&boxClass);  // once per device; later calls find it there

    device::Box box;
    box.owner = IsWindow(owner) ? owner : nullptr;
    box.text = text ? text : u"";
    box.icon = type & device::kIconMask;
    const std::vector<device::ButtonText> buttons = device::ButtonsOf(type, box.quietAnswer);
    const device::BoxLayout layout = device::LayOutBox(box.text, box.icon != 0);
    const RECT& r = layout.box;
    box.window = CreateWindowExW(0, device::kMessageBoxClass, caption ? caption : u"", WS_POPUP | WS_BORDER, r.left,
                                 r.top, r.right - r.left, r.bottom - r.top, box.owner, nullptr, nullptr, nullptr);
    if (!box.window) return 0;
    State().boxes[box.window] = &box;
    device::AddButtons(box, buttons, type, layout);
    device::BeginModal(box);
    const int answer = static_cast<int>(device::RunModal(box, box.quietAnswer));
    State().boxes.erase(box.window);
    return answer;
}
