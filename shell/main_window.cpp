// The program: start-up as a single copy, the main window with its menu bar and Undo button,
// and the tables that hand every message and command to the part of the game that handles it.
#include "shell/main_window.h"

#include "dialogs/options_dialog.h"
#include "dialogs/statistics_dialog.h"
#include "engine/board.h"
#include "engine/end_game.h"
#include "engine/game_state.h"
#include "engine/tap.h"
#include "engine/undo.h"
#include "persistence/state_file.h"
#include "presentation/board_cursor.h"
#include "presentation/board_screen.h"
#include "presentation/bubble_set.h"
#include "presentation/score_bubble.h"
#include "resources/resource.h"
#include "shell/board_keys.h"
#include "shell/handles.h"
#include "shell/sounds_and_help.h"

SHACTIVATEINFO activateInfo{sizeof(SHACTIVATEINFO), nullptr, 0, 0, 0, 0};

namespace {

const WCHAR kClassName[] = u"Globbolino";
const WCHAR kTitle[] = u"Globbolino";
const WCHAR kHelpTopic[] = u"file:globbolino.htm";
constexpr int kStandardPictures = 15;
constexpr int kBackSurfaceSize = 320;
constexpr int kNoWindowClass = 1;
constexpr int kNoMainWindow = 16;
constexpr DWORD kShellValue = 2;
// The menu bar across the bottom of the screen, which the main window leaves room for.
constexpr int kMenuBarHeight = 26;

HBITMAP backBitmap;
HGDIOBJ backSurfacePrevious;

// A separator, then the Undo button with the undo picture of the standard set.
TBBUTTON undoButtons[2] = {
    {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
    {STD_UNDO, IDM_UNDO, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
};

LRESULT Ignore(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT OnCreate(HWND window, UINT, WPARAM, LPARAM) {
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    bar.hwndParent = window;
    bar.nToolBarId = IDR_MENU_BAR;
    bar.hInstRes = hInstance;
    if (!SHCreateMenuBar(&bar)) MessageBoxW(window, u"SHCreateMenuBar Failed", u"Error", MB_OK);
    menuBar = bar.hwndMB;
    undoButtons[1].fsState = gameStatus.gameInProgress ? TBSTATE_ENABLED : 0;
    CommandBar_AddBitmap(menuBar, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, kStandardPictures, 0, 0);
    SendMessageW(menuBar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(undoButtons));

    HDC surface = GetDC(window);
    backSurface = CreateCompatibleDC(surface);
    backBitmap = CreateCompatibleBitmap(surface, kBackSurfaceSize, kBackSurfaceSize);
    backSurfacePrevious = SelectObject(backSurface, backBitmap);
    bubbleSurface = CreateCompatibleDC(surface);
    ReleaseDC(window, surface);

    if (!gameStatus.gameInProgress && !options.deferNewGame) NewGameCommand(window);
    return 0;
}

LRESULT OnDestroy(HWND, UINT, WPARAM, LPARAM) {
    SelectObject(backSurface, backSurfacePrevious);
    DeleteObject(backBitmap);
    DeleteDC(backSurface);
    if (bubbleSurface) DeleteDC(bubbleSurface);
    if (bubbleBitmap) DeleteObject(bubbleBitmap);
    backSurface = bubbleSurface = nullptr;
    backBitmap = bubbleBitmap = nullptr;
    DestroyWindow(menuBar);
    menuBar = nullptr;
    PostQuitMessage(0);
    return 0;
}

LRESULT OnPaint(HWND window, UINT, WPARAM, LPARAM) { return PaintMainWindow(window); }

// A change of the device's settings takes a showing selection away; the board stays.
LRESULT OnSettingChange(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    if (window == mainWnd) ClearShownSelection(window);
    SHHandleWMSettingChange(window, wParam, lParam, &activateInfo);
    return 0;
}

LRESULT OnActivate(HWND, UINT, WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) != WA_INACTIVE && GetActiveWindow() == mainWnd) SHCallOrdinal21(mainWnd, kShellValue);
    return 0;
}

// A stylus tap takes the board cursor away.
LRESULT OnStylusDown(HWND window, UINT, WPARAM, LPARAM lParam) {
    if (boardCursor.shown) {
        HDC surface = GetDC(window);
        HideBoardCursor(surface);
        ReleaseDC(window, surface);
    }
    return HandleBoardTap(window, LOWORD(lParam), HIWORD(lParam));
}

LRESULT OnKeyDown(HWND window, UINT, WPARAM wParam, LPARAM lParam) { return HandleBoardKey(window, wParam, lParam); }

LRESULT OnHelp(HWND, UINT, WPARAM, LPARAM) {
    ShowHelp(kHelpTopic);
    return 0;
}

// ----- commands -----

LRESULT CloseCommand(HWND window, int, HWND, int) {
    SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    SendMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

struct CommandEntry {
    int command;
    LRESULT (*handler)(HWND window, int command, HWND control, int notification);
};

// Each command's handler: ShowXDialog for a dialog, else XCommand (New game and Undo are the
// engine's operations, given only the window).
const CommandEntry commandHandlers[] = {
    {IDM_ABOUT, ShowAboutDialog},
    {IDM_NEW_GAME, [](HWND window, int, HWND, int) { return NewGameCommand(window); }},
    {IDM_OPTIONS, ShowOptionsDialog},
    {IDM_STATISTICS, ShowStatisticsDialog},
    {IDM_UNDO, [](HWND window, int, HWND, int) { return UndoMove(window); }},
    {IDM_CLOSE, CloseCommand},
};

LRESULT OnCommand(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    for (const CommandEntry& entry : commandHandlers)
        if (entry.command == command)
            return entry.handler(window, command, reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    return 0;
}

struct MessageEntry {
    UINT message;
    LRESULT (*handler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

const MessageEntry messageHandlers[] = {
    {WM_CREATE, OnCreate},
    {WM_COMMAND, OnCommand},
    {WM_PAINT, OnPaint},
    {WM_SIZE, Ignore},  // the board is laid out once, for the window the game was dealt in
    {WM_SETTINGCHANGE, OnSettingChange},
    {WM_PLATFORM_NOTICE, Ignore},
    {WM_ACTIVATE, OnActivate},
    {WM_LBUTTONDOWN, OnStylusDown},
    {WM_KEYDOWN, OnKeyDown},
    {WM_HELP, OnHelp},
    {WM_PLATFORM_USER_NOTICE, Ignore},
};

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) return OnDestroy(window, message, wParam, lParam);
    for (const MessageEntry& entry : messageHandlers)
        if (entry.message == message) return entry.handler(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

int InitApplication(HINSTANCE instance) {
    ResetRuntimeState();
    LoadState();
    if (gameStatus.gameInProgress) ResumeGame();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassW(&windowClass)) return kNoWindowClass;
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_COOL_CLASSES};
    InitCommonControlsEx(&controls);
    return 0;
}

HWND CreateMainWindow(HINSTANCE instance, int showCommand) {
    SIPINFO sip{};
    sip.cbSize = sizeof sip;
    SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0);
    const RECT& desktop = sip.rcVisibleDesktop;
    const int width = desktop.right - desktop.left;
    // The window leaves room for the menu bar below it, unless the input panel is up.
    const int height = (sip.fdwFlags & SIPF_ON)
                           ? (desktop.bottom - desktop.top) + (sip.rcSipRect.bottom - sip.rcSipRect.top)
                           : (desktop.bottom - desktop.top) - kMenuBarHeight;
    HWND window = CreateWindowExW(0, kClassName, kTitle, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                                  nullptr, nullptr, instance, nullptr);
    if (!IsWindow(window)) return nullptr;
    SHCallOrdinal21(window, kShellValue);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return window;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    hInstance = instance;
    // One copy runs: a second start brings the first forward, with the windows it owns.
    if (HWND running = FindWindowW(kClassName, kTitle)) {
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | 1));
        return 0;
    }
    if (const int failed = InitApplication(instance)) return failed;
    mainWnd = CreateMainWindow(instance, showCommand);
    if (!mainWnd) return kNoMainWindow;
    SHCallOrdinal9(mainWnd);
    UpdateUndoCommand();
    if (gameStatus.gameInProgress) {
        ComputeLayout(mainWnd);
        InvalidateRect(mainWnd, nullptr, TRUE);
    } else {
        NewGameCommand(mainWnd);
    }
    firstStart = 0;
    // Keys for the commands (Undo, New game) go through the same table as the menu's.
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    MSG msg{};
    // A save that failed is told here, between messages, never inside a tap or a dialog.
    ShowSaveFailure(mainWnd);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorW(mainWnd, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        ShowSaveFailure(mainWnd);
    }
    DestroyAcceleratorTable(accelerators);
    return static_cast<int>(msg.wParam);
}

void UpdateUndoCommand() { EnableUndoCommand(gameStatus.gameInProgress && undoAvailable); }

void EnableUndoCommand(int enabled) {
    SendMessageW(menuBar, TB_ENABLEBUTTON, IDM_UNDO, enabled ? TRUE : FALSE);
    if (!IsWindow(menuBar)) return;
    // The Game menu has no Undo item; only the button changes visibly.
    HMENU gameMenu = reinterpret_cast<HMENU>(SendMessageW(menuBar, SHCMBM_GETSUBMENU, 0, IDM_GAME_MENU));
    EnableMenuItem(gameMenu, IDM_UNDO, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}
