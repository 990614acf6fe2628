// The options: sounds, the question before abandoning a game, decimal averages, the pop
// animation, guest mode, the style of the next game and the bubble set, built in or the
// player's own 100 x 74 bitmap in "\My Documents". Changes take effect with OK and are saved
// at once; leaving any other way changes nothing.
#include "dialogs/options_dialog.h"

#include "dialogs/dialog_support.h"
#include "engine/board.h"
#include "persistence/state_file.h"
#include "presentation/board_screen.h"
#include "presentation/bubble_set.h"
#include "presentation/score_bubble.h"
#include "resources/resource.h"
#include "shell/handles.h"
#include "shell/sounds_and_help.h"

namespace {

constexpr int kSetWidth = 100;
constexpr int kSetHeight = 74;
const WCHAR kHelpTopic[] = u"file:globbolino.htm#options";
const WCHAR kCustomSets[] = u"\\My Documents\\*.bmp";
// The player's files the list leaves out: those named as the built-in sets are in Chinese,
// whatever the interface's language. The options keep the chosen entry's place in the list, so
// the list must hold the same files at the same places in both languages; and a file named
// "Grey" stays the player's own set, listed after the built-in "Grey" in English.
const WCHAR* const kHiddenSetNames[] = {u"彩色", u"灰度"};

void SetCheck(HWND dialog, int id, int32_t on) {
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

int32_t Checked(HWND dialog, int id) {
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void AddEntry(HWND dialog, int listId, LPCWSTR text) {
    SendDlgItemMessageW(dialog, listId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

uint32_t LittleEndian(const BYTE* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// Whether a file's headers say it is a bitmap of 100 x 74: the file header's "BM", then the
// width and height of the old 12-byte header (16 bits each) or of the later ones (32 bits, the
// height negative for a picture stored from the top). Only the first 26 bytes are read, so a
// folder of large pictures is not decoded only to be left out.
bool HeadersSayBubbleSet(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BYTE head[26] = {0};
    DWORD read = 0;
    const BOOL ok = ReadFile(file, head, sizeof head, &read, nullptr);
    CloseHandle(file);
    if (!ok || read != sizeof head || head[0] != 'B' || head[1] != 'M') return false;
    if (LittleEndian(head + 14, 4) == 12)
        return LittleEndian(head + 18, 2) == kSetWidth && LittleEndian(head + 20, 2) == kSetHeight;
    const int32_t height = static_cast<int32_t>(LittleEndian(head + 22, 4));
    return LittleEndian(head + 18, 4) == kSetWidth && (height == kSetHeight || height == -kSetHeight);
}

// A bitmap file is a bubble set when it is exactly 100 x 74. One whose headers say so is
// loaded (a small picture), so that a damaged one stays out of the list.
bool IsBubbleSet(LPCWSTR path) {
    if (!HeadersSayBubbleSet(path)) return false;
    HBITMAP bitmap = SHLoadDIBitmap(path);
    if (!bitmap) return false;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    DeleteObject(bitmap);
    return info.bmWidth == kSetWidth && info.bmHeight == kSetHeight;
}

// The list's entry for a file: its name without the extension, unless nothing would be left.
void EntryText(const WCHAR* fileName, WCHAR* entry) {
    StringCchCopyW(entry, MAX_PATH, fileName);
    PathParts parts;
    if (!SplitPath(fileName, &parts) || !parts.extension[0]) return;
    if (wcslen(entry) <= wcslen(parts.extension) + 1) return;
    if (WCHAR* dot = wcsrchr(entry, u'.')) *dot = 0;
}

LRESULT InitDialog(HWND dialog) {
    SetUpFullScreenDialog(dialog);
    SetCheck(dialog, IDC_SOUND, options.soundOn);
    SetCheck(dialog, IDC_CONFIRM_END, options.confirmNewGame);
    SetCheck(dialog, IDC_DECIMALS, options.decimalAverage);
    SetCheck(dialog, IDC_GUEST_MODE, options.guestMode);
    SetCheck(dialog, IDC_EXPLOSIONS, options.showExplosion);
    for (int style = Standard; style <= BigShift; ++style) {
        WCHAR name[32];
        LoadStringW(hInstance, IDS_STYLE_STANDARD + style, name, 32);
        AddEntry(dialog, IDC_STYLE, name);
    }
    SendDlgItemMessageW(dialog, IDC_STYLE, CB_SETCURSEL, options.gameStyle, 0);
    ListCustomBubbleSets(dialog, IDC_BUBBLE_SET);
    // The stored index decides what the list shows, even when the folder has changed since.
    SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_SETCURSEL, options.bubbleSetIndex, 0);
    return TRUE;
}

// The bubble set's file: "\My Documents\" + the entry's text + ".bmp"; with no entry chosen
// the name is empty.
void StoreCustomSetPath(HWND dialog) {
    WCHAR entry[MAX_PATH] = {0};
    const LRESULT chosen = SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_GETCURSEL, 0, 0);
    const LRESULT length = SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_GETLBTEXTLEN, chosen, 0);
    if (chosen != CB_ERR && length >= 0 && length < MAX_PATH)
        SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(entry));
    StringCchPrintfW(options.customSetPath, MAX_PATH, u"\\My Documents\\%s.bmp", entry);
}

LRESULT Accept(HWND dialog, int32_t bubbleSetBefore) {
    options.soundOn = Checked(dialog, IDC_SOUND);
    options.deferNewGame = 0;
    options.confirmNewGame = Checked(dialog, IDC_CONFIRM_END);
    options.decimalAverage = Checked(dialog, IDC_DECIMALS);
    if (Checked(dialog, IDC_GUEST_MODE)) {
        // The game in progress stops counting; clearing the box later does not make it count.
        options.guestMode = 1;
        gameStatus.guestGame = 1;
        gameState.countsForStats = 0;
    } else {
        options.guestMode = 0;
    }
    options.showExplosion = Checked(dialog, IDC_EXPLOSIONS);
    const LRESULT style = SendDlgItemMessageW(dialog, IDC_STYLE, CB_GETCURSEL, 0, 0);
    if (style >= Standard && style <= BigShift) options.gameStyle = static_cast<int32_t>(style);
    options.bubbleSetIndex = static_cast<int32_t>(SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_GETCURSEL, 0, 0));
    StoreCustomSetPath(dialog);
    if (options.bubbleSetIndex != bubbleSetBefore) {
        // The next drawing loads the new set.
        if (bubbleSurface) DeleteDC(bubbleSurface);
        bubbleSurface = nullptr;
        if (bubbleBitmap) DeleteObject(bubbleBitmap);
        bubbleBitmap = nullptr;
        if (selectionActive) {
            ClearSelection();
            scoreBubbleShown = 0;  // the repaint as the dialog closes takes the bubble away
        }
    }
    EndDialog(dialog, 1);
    if (!gameStatus.gameInProgress) {
        HDC surface = GetDC(mainWnd);
        DrawStyleName(mainWnd, surface);
        ReleaseDC(mainWnd, surface);
    }
    SaveState();
    return TRUE;
}

}  // namespace

LRESULT ShowOptionsDialog(HWND window, int, HWND, int) {
    RunDialog(window, IDD_OPTIONS, OptionsDialogProc);
    return 0;
}

INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    const int32_t bubbleSetBefore = options.bubbleSetIndex;
    if (message == WM_HELP) {
        ShowHelp(kHelpTopic);
        return TRUE;
    }
    if (message == WM_INITDIALOG) return InitDialog(dialog);
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) return Accept(dialog, bubbleSetBefore);
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

int ListCustomBubbleSets(HWND dialog, int listId) {
    WCHAR colorSet[32], greySet[32];
    LoadStringW(hInstance, IDS_COLOR_SET, colorSet, 32);
    LoadStringW(hInstance, IDS_GREY_SET, greySet, 32);
    AddEntry(dialog, listId, colorSet);
    AddEntry(dialog, listId, greySet);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(kCustomSets, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int entries = 2;
    int match = -1;
    do {
        WCHAR path[MAX_PATH];
        // A file whose full path would not fit the options' 260 units is not offered.
        if (FAILED(StringCchPrintfW(path, MAX_PATH, u"\\My Documents\\%s", found.cFileName))) continue;
        if (!IsBubbleSet(path)) continue;
        if (wcscmp(options.customSetPath, path) == 0) match = entries;
        WCHAR entry[MAX_PATH];
        EntryText(found.cFileName, entry);
        if (wcscmp(entry, kHiddenSetNames[0]) == 0 || wcscmp(entry, kHiddenSetNames[1]) == 0) continue;
        AddEntry(dialog, listId, entry);
        ++entries;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    const int selected = match >= 0 ? match : 0;
    SendDlgItemMessageW(dialog, listId, CB_SETCURSEL, selected, 0);
    return selected;
}

int SplitPath(LPCWSTR path, PathParts* parts) {
    if (!path || !path[0]) return 0;
    WCHAR copy[MAX_PATH];
    StringCchCopyW(copy, MAX_PATH, path);
    parts->directory[0] = parts->name[0] = parts->extension[0] = 0;
    if (WCHAR* slash = wcsrchr(copy, u'\\')) {
        StringCchCopyW(parts->name, MAX_PATH, slash + 1);
        *slash = 0;
        StringCchCopyW(parts->directory, MAX_PATH, copy[0] ? copy : u"\\");
    } else {
        StringCchCopyW(parts->name, MAX_PATH, copy);
    }
    const WCHAR* dot = wcsrchr(parts->name, u'.');
    if (dot && wcslen(dot + 1) < 4) StringCchCopyW(parts->extension, 4, dot + 1);
    return 1;
}
