// The handheld's bars: the navigation bar across the top of the screen, the menu bars across
// its bottom, the full-screen set-up of dialogs, the input-panel query, and the calls the
// shell only notes.
#include <algorithm>
#include <map>
#include <set>

#include "device/inspect.h"
#include "device/src/bars.h"
#include "device/src/gdi.h"
#include "device/src/handheld.h"
#include "device/src/look.h"
#include "device/src/menu.h"

namespace device {

// Menu bars are windows whose data sits in a map under their handle, while the navigation bar is
// painted into a bitmap of its own and copied over the top rows of the screen. SHCreateMenuBar
// reads the buttons, lays them out and files the bar; after that MenuBarProc looks it up for
// painting, taps and toolbar messages. BarsTakeTap and BarsTakeKey either use up a tap or key or
// return false to let it go on. A bar's openButton ties it to the open pop-up: OpenMenuOf sets it
// and PopupMenuClosed clears it.
const WCHAR kMenuBarClass[] = u"MenuBar";

namespace {

constexpr COLORREF kMenuBarFace = RGB(232, 236, 244);
constexpr COLORREF kMenuBarRule = RGB(120, 132, 160);
constexpr int kOkWidth = 34;
constexpr int kHelpWidth = 26;
constexpr int kButtonPadding = 10;
constexpr int kSeparatorWidth = 8;
constexpr int kPictureButtonWidth = 28;
constexpr int kPictureSize = 16;

// The rectangle is in the bar's client coordinates and empty until LayOut runs. The pop-up is a
// position in the bar's menu, -1 for none. Buttons added by TB_ADDBUTTONS get no label and no
// pop-up, so they show a picture.
struct BarButton {
    int image = I_IMAGENONE;
    UINT command = 0;
    BYTE state = 0;
    BYTE style = 0;
    std::u16string label;
    int popup = -1;
    RECT rect{};
};

struct MenuBar {
    HWND owner = nullptr;
    HMENU menu = nullptr;
    std::vector<BarButton> buttons;
    // The pictures' object is held as long as the bar, so a change of density brings them to it
    // as it does every bitmap.
    HBITMAP picturesObject = nullptr;
    // The pixels behind picturesObject, for drawing; null when the bitmap could not be loaded, and
    // pictureCount is then 0.
    std::shared_ptr<Bitmap> pictures;
    int pictureCount = 0;
    int openButton = -1;  // the drop-down whose pop-up is open
};

// A std::map keeps its elements in place as others come and go, so a MenuBar pointer holds until
// that bar itself is erased or the state is reset.
struct BarsState {
    std::map<HWND, MenuBar> bars;
    std::set<HWND> doneButtons;  // dialogs with an "ok" in the navigation bar
    std::vector<std::string> notedCalls;
    // Draws into the bitmap below; DrawNavigationBar makes the two together and replaces them
    // together.
    HDC navigationDc = nullptr;
    std::shared_ptr<Bitmap> navigation;
};

BarsState& State() {
    static BarsState state;
    return state;
}

// Null for a window that is not filed, which includes a menu bar still inside CreateWindowExW, so
// callers must test the result.
MenuBar* BarOf(HWND window) {
    const auto it = State().bars.find(window);
    return it == State().bars.end() ? nullptr : &it->second;
}

// Handles stay in doneButtons after their dialog has gone, hence the test that the window still
// exists.
bool ShowsOk(HWND window) { return IsWindow(window) && State().doneButtons.count(window); }

RECT OkRect() {
    const int width = DeviceSettings().screenWidth;
    return {width - kOkWidth, 0, width, kBarHeight};
}

// The help button moves left to make room for "ok": on a screen 240 wide it covers 180 to 206
// beside an "ok", and 214 to 240 without one. Painting and tapping both ask here, so they agree.
RECT HelpRect() {
    const int right = ShowsOk(GetActiveWindow()) ? OkRect().left : DeviceSettings().screenWidth;
    return {right - kHelpWidth, 0, right, kBarHeight};
}

// The box is a copy because DrawTextW takes a writable rectangle. DT_VCENTER works only together
// with DT_SINGLELINE.
void TextIn(HDC dc, const std::u16string& text, RECT box, COLORREF color, UINT format) {
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_SINGLELINE | DT_VCENTER);
}

// ----- the menu bar -----

void LayOut(MenuBar& bar) {
    // Neither this measuring nor PaintMenuBar selects a font, so labels are measured and drawn in
    // the DC's default one.
    HDC screen = GetDC(nullptr);
    // Every button is placed afresh from the left edge, without gaps, so this can run again after
    // buttons are added. A label 30 wide, a separator and a picture take 0 to 50, 50 to 58 and 58
    // to 86.
    int x = 0;
    for (BarButton& button : bar.buttons) {
        int width = kPictureButtonWidth;
        if (button.style & TBSTYLE_SEP) {
            width = kSeparatorWidth;
        } else if (!button.label.empty()) {
            SIZE extent{};
            GetTextExtentPoint32W(screen, button.label.c_str(), static_cast<int>(button.label.size()), &extent);
            width = static_cast<int>(extent.cx) + 2 * kButtonPadding;
        }
        button.rect = {x, 0, x + width, kBarHeight};
        x += width;
    }
    ReleaseDC(nullptr, screen);
}

// A disabled button's picture is faded towards the bar's face.
COLORREF Faded(COLORREF pixel) {
    const int grey = (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel)) / 3;
    // One third the picture's grey and two thirds a light grey of 200: black becomes 133 and white
    // 218, so the shapes stay visible with little contrast.
    const int faded = (grey + 2 * 200) / 3;
    return RGB(faded, faded, faded);
}

// A picture of the bar's set, at the drawing density.
void DrawButtonPicture(HDC dc, const MenuBar& bar, const BarButton& button) {
    // An index outside the set draws nothing; I_IMAGENONE is negative and ends here too.
    if (!bar.pictures || button.image < 0 || button.image >= bar.pictureCount) return;
    const bool enabled = button.state & TBSTATE_ENABLED;
    const int left = (button.rect.left + button.rect.right - kPictureSize) / 2;
    const int top = (kBarHeight - kPictureSize) / 2;
    // The pictures lie side by side in one strip: image 2 is columns 32 to 48.
    const RECT part{button.image * kPictureSize, 0, (button.image + 1) * kPictureSize, kPictureSize};
    device::DrawPicture(dc, left, top, *bar.pictures, part, RGB(255, 0, 255),  // the pictures' transparent colour
                        enabled ? nullptr : Faded);
}

void PaintMenuBar(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillWithColor(dc, client, kMenuBarFace);
    FillWithColor(dc, {0, 0, client.right, 1}, kMenuBarRule);
    if (const MenuBar* bar = BarOf(window)) {
        for (size_t i = 0; i < bar->buttons.size(); ++i) {
            const BarButton& button = bar->buttons[i];
            if (button.style & TBSTYLE_SEP) continue;
            const bool open = static_cast<int>(i) == bar->openButton;
            // The highlight starts one row down to leave the rule along the bar's top edge
            // visible.
            if (open) FillWithColor(dc, {button.rect.left, 1, button.rect.right, kBarHeight}, kAccent);
            if (!button.label.empty())
                TextIn(dc, button.label, button.rect, open ? kAccentInk : kInk, DT_CENTER);
            else
                DrawButtonPicture(dc, *bar, button);
        }
    }
    // Reached even when no bar is filed for the window; without it the paint would not be
    // completed.
    EndPaint(window, &paint);
}

// Opens the pop-up of a drop-down button above it; the button shows pressed while it is open.
void OpenMenuOf(HWND window, MenuBar& bar, size_t i) {
    const BarButton& button = bar.buttons[i];
    RECT where;
    GetWindowRect(window, &where);
    // The pop-up gets the button's top left corner in screen coordinates, and the bar's owner as
    // its window.
    OpenPopupMenu(GetSubMenu(bar.menu, button.popup), bar.owner, where.left + button.rect.left, where.top);
    // Set after the call, so that a PopupMenuClosed running during it cannot wipe the new index.
    // The button counts as open only if a pop-up really is.
    bar.openButton = OpenPopupMenuWindow() ? static_cast<int>(i) : -1;
    InvalidateRect(window, nullptr, FALSE);
}

bool OpensMenu(const BarButton& button) {
    return (button.style & TBSTYLE_DROPDOWN) && !(button.style & TBSTYLE_SEP) && (button.state & TBSTATE_ENABLED);
}

// The menu `step` buttons on from the open one, around the bar's ends, opens in its place with
// its first item lit.
void OpenNeighbouringMenu(int step) {
    for (auto& [window, bar] : State().bars) {
        if (bar.openButton < 0) continue;
        const int count = static_cast<int>(bar.buttons.size());
        // Tries each of the other buttons at most once and never the open one: with four buttons,
        // the first open and a step of -1, it looks at 3, 2 and 1.
        for (int at = bar.openButton, tried = 1; tried < count; ++tried) {
            // The remainder of a negative number is negative in C++, so the count is added and the
            // remainder taken again: from 0 a step of -1 gives -1, then 3.
            at = ((at + step) % count + count) % count;
            if (!OpensMenu(bar.buttons[at])) continue;
            OpenMenuOf(window, bar, static_cast<size_t>(at));
            HighlightFirstMenuItem();
            return;
        }
        // No other button can open a menu, so the present pop-up stays as it is.
        return;
    }
}

void TapMenuBar(HWND window, int x) {
    MenuBar* bar = BarOf(window);
    if (!bar) return;
    for (size_t i = 0; i < bar->buttons.size(); ++i) {
        const BarButton& button = bar->buttons[i];
        // The right edge is excluded, so a tap on the border of two neighbours belongs to the
        // right one alone.
        if (x < button.rect.left || x >= button.rect.right || (button.style & TBSTYLE_SEP)) continue;
        // A disabled button uses up the tap without any effect.
        if (!(button.state & TBSTATE_ENABLED)) return;
        if (button.style & TBSTYLE_DROPDOWN) {
            OpenMenuOf(window, *bar, i);
        } else {
            // Posted, not sent: the owner handles the command from its message loop after this tap
            // has returned.
            PostMessageW(bar->owner, WM_COMMAND, MAKEWPARAM(button.command, 0), reinterpret_cast<LPARAM>(window));
        }
        return;
    }
}

// The first match wins when two buttons share a command. The pointer goes stale once buttons are
// added, as the vector may move.
BarButton* ButtonWithCommand(MenuBar& bar, UINT command) {
    for (BarButton& button : bar.buttons)
        if (button.command == command && !(button.style & TBSTYLE_SEP)) return &button;
    return nullptr;
}

LRESULT CALLBACK MenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until SHCreateMenuBar has filed the bar, so messages sent during creation find none;
    // the cases below allow for that.
    MenuBar* bar = BarOf(window);
    switch (message) {
    case WM_PAINT:
        PaintMenuBar(window);
        return 0;
    case WM_LBUTTONDOWN:
        TapMenuBar(window, LOWORD(lParam));
        return 0;
    case TB_ENABLEBUTTON: {
        BarButton* button = bar ? ButtonWithCommand(*bar, static_cast<UINT>(wParam)) : nullptr;
        if (!button) return FALSE;
        // Changes the enabled bit alone and keeps the button's other state bits.
        const BYTE state = LOWORD(lParam) ? (button->state | TBSTATE_ENABLED) : (button->state & ~TBSTATE_ENABLED);
        if (state == button->state) return TRUE;  // a button that stays as it is is not drawn again
        button->state = state;
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    }
    case TB_ADDBUTTONS: {
        const auto* added = reinterpret_cast<const TBBUTTON*>(lParam);
        if (!bar || !added) return FALSE;
        // wParam is the number of entries in the array at lParam. They go after the existing
        // buttons, whose places therefore do not change.
        for (WPARAM i = 0; i < wParam; ++i) {
            BarButton button;
            button.image = added[i].iBitmap;
            button.command = static_cast<UINT>(added[i].idCommand);
            button.state = added[i].fsState;
            button.style = added[i].fsStyle;
            bar->buttons.push_back(button);
        }
        LayOut(*bar);
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    }
    // The command comes in lParam here, while TB_ENABLEBUTTON has it in wParam.
    case SHCMBM_GETSUBMENU: {
        BarButton* button = bar ? ButtonWithCommand(*bar, static_cast<UINT>(lParam)) : nullptr;
        return button ? reinterpret_cast<LRESULT>(GetSubMenu(bar->menu, button->popup)) : 0;
    }
    case WM_DESTROY:
        // The pop-up is closed while the bar is still filed, so that its openButton can be
        // consulted and cleared. The erase comes last because `bar` points into the map.
        if (bar && OpenPopupMenuWindow() && bar->openButton >= 0) ClosePopupMenu();
        if (bar && bar->picturesObject) DeleteObject(bar->picturesObject);
        State().bars.erase(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The menu-bar data of the resources: the menu whose pop-ups the buttons open, the number of
// buttons, then per button its image, command, state, style, label string, 0 and pop-up.
bool ReadMenuBarData(const SHMENUBARINFO& info, MenuBar& bar) {
    HRSRC resource = FindResourceW(info.hInstRes, MAKEINTRESOURCEW(info.nToolBarId), RT_RCDATA);
    const auto* words = static_cast<const uint16_t*>(LockResource(LoadResource(info.hInstRes, resource)));
    const size_t count = SizeofResource(info.hInstRes, resource) / 2;
    // Two words of header and seven for each button must be there before any is read: three
    // buttons need 23 words. The test for two comes first because words[1] is itself part of the
    // data.
    if (!words || count < 2 || count < 2 + 7 * static_cast<size_t>(words[1])) return false;
    bar.menu = LoadMenuW(info.hInstRes, MAKEINTRESOURCEW(words[0]));
    for (size_t b = 0; b < words[1]; ++b) {
        const uint16_t* w = words + 2 + 7 * b;
        BarButton button;
        // Read as signed, so that 0xFFFE becomes -2, which is I_IMAGENONE, and not a large index.
        button.image = static_cast<int16_t>(w[0]);
        button.command = w[1];
        button.state = static_cast<BYTE>(w[2]);
        button.style = static_cast<BYTE>(w[3]);
        WCHAR label[64];
        // The buffer holds a label of at most 63 characters and its end mark.
        LoadStringW(info.hInstRes, w[4], label, 64);
        button.label = label;
        button.popup = w[6];
        bar.buttons.push_back(button);
    }
    return true;
}

// ----- the navigation bar -----

void PaintNavigationBar(HDC dc, int width) {
    FillWithColor(dc, {0, 0, width, kBarHeight}, kAccent);
    const HWND active = GetActiveWindow();
    WCHAR title[64] = {0};
    GetWindowTextW(active, title, 64);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    const RECT help = HelpRect();
    // The title stops 4 pixels short of the help button, so it has less room when an "ok" is
    // shown.
    TextIn(dc, title, {8, 0, help.left - 4, kBarHeight}, kAccentInk, DT_LEFT);
    // The help button: a ring with a question mark.
    HBRUSH face = CreateSolidBrush(kAccent);
    HGDIOBJ previousBrush = SelectObject(dc, face);
    HGDIOBJ previousPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    const int cx = (help.left + help.right) / 2, cy = kBarHeight / 2;
    Ellipse(dc, cx - 8, cy - 8, cx + 8, cy + 8);
    // The brush must be out of the DC before it is deleted; GDI does not free an object that is
    // still selected.
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    DeleteObject(face);
    TextIn(dc, u"?", help, kAccentInk, DT_CENTER);
    if (ShowsOk(active)) {
        const RECT ok = OkRect();
        FillWithColor(dc, {ok.left, 4, ok.left + 1, kBarHeight - 4}, RGB(120, 150, 210));
        TextIn(dc, u"ok", ok, kAccentInk, DT_CENTER);
    }
    SelectObject(dc, previous);
}

void TapNavigationBar(int x) {
    const HWND active = GetActiveWindow();
    const RECT ok = OkRect(), help = HelpRect();
    if (ShowsOk(active) && x >= ok.left && x < ok.right) {
        // The dialog hears the same command as from a click on an OK button, but with no control
        // handle, since no control stands behind it.
        PostMessageW(active, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else if (x >= help.left && x < help.right) {
        AskForHelp();
    }
}

}  // namespace

// A tap beside an open pop-up closes it; on another menu's button of the same bar, that menu
// opens in its place.
bool BarsTakeTap(int x, int y) {
    if (HWND popup = OpenPopupMenuWindow()) {
        RECT inside;
        GetWindowRect(popup, &inside);
        // Inside the pop-up the tap is left for the pop-up's own window.
        if (x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom) return false;
        // The bar and its open button are noted before ClosePopupMenu, since PopupMenuClosed
        // resets openButton. Both stay unset when the pop-up did not come from a bar.
        HWND barWindow = nullptr;
        int open = -1;
        for (const auto& [window, bar] : State().bars) {
            if (bar.openButton < 0) continue;
            barWindow = window;
            open = bar.openButton;
        }
        ClosePopupMenu();
        // Looked up again after the closing; a null window finds no bar, and the tap then does no
        // more than close the pop-up.
        MenuBar* bar = BarOf(barWindow);
        RECT where;
        if (!bar || !GetWindowRect(barWindow, &where) || y < where.top || y >= where.bottom) return true;
        for (size_t i = 0; i < bar->buttons.size(); ++i) {
            const RECT& r = bar->buttons[i].rect;
            // The button that was open is left out, so a second tap on it closes its menu and does
            // not open it again.
            if (static_cast<int>(i) != open && OpensMenu(bar->buttons[i]) && x >= where.left + r.left &&
                x < where.left + r.right)
                OpenMenuOf(barWindow, *bar, i);
        }
        return true;
    }
    if (y >= kBarHeight) return false;
    // The whole strip takes the tap, even where there is only the title and nothing happens.
    TapNavigationBar(x);
    return true;
}

bool BarsTakeKey(UINT vk) {
    if (OpenPopupMenuWindow()) {
        if (vk == VK_LEFT || vk == VK_RIGHT) OpenNeighbouringMenu(vk == VK_LEFT ? -1 : 1);
        else PopupMenuKey(vk);
        return true;
    }
    if (vk != VK_F10) return false;
    const HWND active = GetActiveWindow();
    for (auto& [window, bar] : State().bars) {
        // F10 serves only a visible bar that belongs to the active window, and only while that
        // window is enabled.
        if (bar.owner != active || !IsWindowVisible(window) || !IsWindowEnabled(active)) continue;
        for (size_t i = 0; i < bar.buttons.size(); ++i) {
            if (!OpensMenu(bar.buttons[i])) continue;
            OpenMenuOf(window, bar, i);
            HighlightFirstMenuItem();
            return true;
        }
    }
    // Without a menu to open, F10 goes on to the active window as an ordinary key.
    return false;
}

void DrawNavigationBar(Bitmap& screen) {
    BarsState& shell = State();
    const int width = screen.HandheldWidth();
    // The bitmap and its DC are kept between calls and remade only when the screen's width or
    // density changes.
    if (!shell.navigation || shell.navigation->HandheldWidth() != width || shell.navigation->density != screen.density) {
        if (shell.navigationDc) DeleteDC(shell.navigationDc);
        // Sized in the screen's real pixels: at density 2 the bar has 52 rows. Painting still uses
        // handheld coordinates.
        shell.navigation = std::make_shared<Bitmap>(screen.width, kBarHeight * screen.density, 32, 0, screen.density);
        shell.navigationDc = CreateCompatibleDC(nullptr);
        // The handle shares the bitmap's pixels, so what is drawn through the DC can be read from
        // shell.navigation below.
        SelectObject(shell.navigationDc, AdoptBitmap(shell.navigation));
    }
    // Painted on every call, as the active window, its title or its "ok" may have changed.
    PaintNavigationBar(shell.navigationDc, width);
    for (int y = 0; y < shell.navigation->height && y < screen.height; ++y)
        std::copy_n(&shell.navigation->At(0, y), screen.width, &screen.At(0, y));
}

std::optional<BarButtonView> MenuBarButtonOnScreen(UINT command) {
    // Hidden bars are passed over; if several visible ones have the command, the first in the
    // map's order answers.
    for (auto& [window, bar] : State().bars) {
        if (!IsWindowVisible(window)) continue;
        const BarButton* button = ButtonWithCommand(bar, command);
        if (!button) continue;
        RECT where;
        GetWindowRect(window, &where);
        const RECT rect{where.left + button->rect.left, where.top + button->rect.top, where.left + button->rect.right,
                        where.top + button->rect.bottom};
        return BarButtonView{rect, (button->state & TBSTATE_ENABLED) != 0};
    }
    return std::nullopt;
}

void PopupMenuClosed() {
    for (auto& [window, bar] : State().bars) {
        if (bar.openButton < 0) continue;
        bar.openButton = -1;
        InvalidateRect(window, nullptr, FALSE);
    }
}

void AskForHelp() {
    if (HWND active = GetActiveWindow()) PostMessageW(active, WM_HELP, 0, 0);
}

const std::vector<std::string>& NotedOrdinalCalls() { return State().notedCalls; }

void ResetBars() { State() = BarsState{}; }

}  // namespace device

BOOL SHSipInfo(UINT action, UINT /*param*/, void* info, UINT /*winIni*/) {
    if (action != SPI_GETSIPINFO || !info) return FALSE;
    auto* sip = static_cast<SIPINFO*>(info);
    if (sip->cbSize != sizeof(SIPINFO)) return FALSE;
    const device::Settings& s = device::DeviceSettings();
    // The input panel is down. The visible desktop is all of the screen below the navigation
    // bar; the main window shares it with the menu bar across the bottom.
    constexpr int kPanelHeight = 80;
    using device::kBarHeight;
    sip->fdwFlags = SIPF_OFF;
    sip->rcVisibleDesktop = {0, kBarHeight, s.screenWidth, s.screenHeight};
    // Given although the panel is down: on a screen 240 by 320 it would cover rows 214 to 294,
    // just above the menu bar.
    sip->rcSipRect = {0, s.screenHeight - kBarHeight - kPanelHeight, s.screenWidth, s.screenHeight - kBarHeight};
    sip->dwImDataSize = 0;
    sip->pvImData = nullptr;
    return TRUE;
}

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (!info || info->cbSize != sizeof(SHMENUBARINFO) || !IsWindow(info->hwndParent)) return FALSE;
    device::MenuBar bar;
    bar.owner = info->hwndParent;
    // The data is read before the window is made, so a bad resource leaves no window behind. An
    // empty bar skips it and can get its buttons through TB_ADDBUTTONS.
    if (!(info->dwFlags & SHCMBF_EMPTYBAR) && !device::ReadMenuBarData(*info, bar)) return FALSE;
    WNDCLASSW barClass{};
    barClass.lpfnWndProc = device::MenuBarProc;
    barClass.lpszClassName = device::kMenuBarClass;
    RegisterClassW(&barClass);  // once per device; later calls find it there
    const device::Settings& s = device::DeviceSettings();
    // WS_EX_NOACTIVATE keeps the owner active when the bar is tapped; the navigation bar's title
    // and F10 both go by the active window.
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE, device::kMenuBarClass, u"", WS_POPUP, 0,
                                  s.screenHeight - device::kBarHeight, s.screenWidth, device::kBarHeight,
                                  info->hwndParent, nullptr, nullptr, nullptr);
    if (!window) return FALSE;
    device::LayOut(bar);
    // The handle is the key, so filing has to wait for the window, but it precedes ShowWindow so
    // that painting finds the buttons.
    device::State().bars[window] = std::move(bar);
    ShowWindow(window, SW_SHOW);
    info->hwndMB = window;
    return TRUE;
}

BOOL SHInitDialog(SHINITDLGINFO* info) {
    if (!info || !IsWindow(info->hDlg) || !(info->dwMask & SHIDIM_FLAGS)) return FALSE;
    const device::Settings& s = device::DeviceSettings();
    if (info->dwFlags & SHIDIF_DONEBUTTON) device::State().doneButtons.insert(info->hDlg);
    // The menu bar's strip is left free only in the second case: on a screen 320 high the dialog
    // gets 294 rows here and 268 there. This flag wins if both are set.
    if (info->dwFlags & SHIDIF_FULLSCREENNOMENUBAR)
        MoveWindow(info->hDlg, 0, device::kBarHeight, s.screenWidth, s.screenHeight - device::kBarHeight, TRUE);
    else if (info->dwFlags & SHIDIF_SIZEDLGFULLSCREEN)
        MoveWindow(info->hDlg, 0, device::kBarHeight, s.screenWidth, s.screenHeight - 2 * device::kBarHeight, TRUE);
    return TRUE;
}

// Changes nothing; the result says only whether a structure was passed.
BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO* info) { return info != nullptr; }

void SHCallOrdinal9(HWND) { device::State().notedCalls.push_back("ordinal 9"); }

void SHCallOrdinal21(HWND, DWORD value) {
    device::State().notedCalls.push_back("ordinal 21 with " + std::to_string(value));
}

// Registers no classes; only the structure's size is checked.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX);
}

// Replaces the bar's whole picture set, so image indexes count from 0 in the new one. The result
// is 0, the index of its first picture, or -1 when the window is not a menu bar.
int CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmapId, int count, int, int) {
    device::MenuBar* found = device::BarOf(bar);
    if (!found) return -1;
    // The standard small colour pictures are the device's own, among its common controls.
    HBITMAP pictures = instance == HINST_COMMCTRL && bitmapId == IDB_STD_SMALL_COLOR
                           ? LoadBitmapW(HINST_COMMCTRL, u"STD_SMALL_COLOR")
                           : LoadBitmapW(instance, MAKEINTRESOURCEW(bitmapId));
    if (found->picturesObject) DeleteObject(found->picturesObject);
    found->picturesObject = pictures;
    found->pictures = device::BitmapOf(pictures);
    // A failed load leaves a count of 0, and the picture buttons stay blank.
    found->pictureCount = found->pictures ? count : 0;
    InvalidateRect(bar, nullptr, FALSE);
    return 0;
}

int CommandBar_Height(HWND bar) { return device::BarOf(bar) ? device::kBarHeight : 0; }
