// The monkey's taps: random, but mostly where something happens.
#include "tests/game/monkey_taps.h"

#include <algorithm>

#include "device/headless.h"
#include "engine/new_game.h"
#include "resources/resource.h"
#include "shell/handles.h"

namespace monkey {

namespace {

// Picks one random stylus tap at a time to suit what is on the screen. Next classifies the active
// window, counts it in the coverage and hands over to the routine for that window, which fills in
// the tap's kind, target and screen point; sending the tap is left to the caller. The last cell
// tapped and the list just dropped down are remembered between calls, so that one tap can follow
// up another. The choices all draw from the one generator seeded in the constructor, so adding or
// reordering a Roll or Chance changes what a seed plays.
constexpr int kBarHeight = headless::kBarHeight;
constexpr int kOkWidth = 34;  // the navigation bar's "ok" at its right end
constexpr int kListEntryHeight = 18;
constexpr int kGameMenu = IDM_GAME_MENU, kInfoMenu = IDM_INFO_MENU;
constexpr int kStyleList = IDC_STYLE, kBubbleSetList = IDC_BUBBLE_SET, kResetButton = IDC_RESET;
constexpr int kCheckBoxes[] = {IDC_SOUND, IDC_CONFIRM_END, IDC_DECIMALS, IDC_EXPLOSIONS, IDC_GUEST_MODE};
constexpr int kNewGameButtons[] = {IDC_SCORE_NEW_GAME, IDC_HIGH_SCORE_NEW_GAME, IDC_GUEST_NEW_GAME};

// A window is told by the controls it holds. The Yes button is looked for first; such a box is the
// reset question if its owner has the reset button, any other message box if not.
Shown Classify(HWND active) {
    if (active == mainWnd) return Shown::Main;
    if (GetDlgItem(active, IDYES)) {
        HWND owner = GetParent(active);
        return owner && GetDlgItem(owner, kResetButton) ? Shown::ResetQuestion : Shown::MessageBox;
    }
    if (GetDlgItem(active, kStyleList)) return Shown::Options;
    if (GetDlgItem(active, kResetButton)) return Shown::Statistics;
    for (int id : kNewGameButtons)
        if (GetDlgItem(active, id)) return Shown::Result;
    return Shown::OtherDialog;
}

RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Diagonals do not count. The bounds are tested before CellAt is called, so a corner cell is
// compared with its two neighbours on the board only.
bool HasPartner(int column, int row) {
    const int32_t color = CellAt(column, row).color;
    auto same = [color](int c, int r) {
        return c >= 0 && r >= 0 && c < gameState.columns && r < gameState.rows && CellAt(c, r).color == color;
    };
    return same(column - 1, row) || same(column + 1, row) || same(column, row - 1) || same(column, row + 1);
}

// CellTap asks this before it searches at random, since that search would never end on a board
// without bubbles.
bool HasBubble() {
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r)
            if (CellAt(c, r).present) return true;
    return false;
}

}  // namespace

TapMaker::TapMaker(const MonkeyRun& run, uint64_t seed, Coverage& coverage) : run(run), coverage(coverage) {
    // Only the low 32 bits of the seed reach the generator.
    random.seed(static_cast<uint32_t>(seed));
}

// Gives 0 to sides - 1. The sides must be above zero, which is why callers wrap a measured width
// or height in max(1, ...).
int TapMaker::Roll(int sides) { return static_cast<int>(random() % static_cast<uint32_t>(sides)); }
bool TapMaker::Chance(int percent) { return Roll(100) < percent; }

Tap TapMaker::Next() {
    Tap next;
    HWND active = GetActiveWindow();
    next.shown = Classify(active);
    ++coverage.shown[static_cast<int>(next.shown)];
    switch (next.shown) {
    case Shown::Main: MainWindowTap(next); break;
    case Shown::MessageBox:
    case Shown::ResetQuestion: MessageBoxTap(active, next); break;
    case Shown::Options: OptionsTap(active, next); break;
    case Shown::Statistics:
        // Reset gets 15 in 100; OK gets 60 % of the other 85, so 51, and a random point the
        // remaining 34.
        if (Chance(15)) ControlTap(active, kResetButton, next);
        else if (Chance(60)) OkTap(next);
        else PointTap(next);
        break;
    case Shown::Result: {
        const int roll = Roll(100);
        int button = 0;
        // Classify found at least one of these buttons, so the id is not left at 0.
        for (int id : kNewGameButtons)
            if (GetDlgItem(active, id)) button = id;
        if (roll < 45) ControlTap(active, button, next);
        else if (roll < 90) OkTap(next);
        else PointTap(next);
        break;
    }
    default:
        if (Chance(70)) OkTap(next);
        else PointTap(next);
    }
    // With another window on top the list is no longer open, and a later visit to the options must
    // not aim at its entries.
    if (next.shown != Shown::Options) listOpened = 0;
    return next;
}

void TapMaker::MainWindowTap(Tap& next) {
    HWND popup = FindWindowW(u"PopupMenu", nullptr);
    next.popupMayBeOpen = popup != nullptr;
    if (popup && Chance(85)) {
        // An item of the open pop-up: two items with a separator between.
        const RECT r = ScreenRect(popup);
        // The pop-up's left edge lines up with its menu button, which tells the two menus apart.
        const bool gameMenu = r.left == headless::MenuBarButton(kGameMenu).left;
        const bool first = gameMenu ? Chance(30) : Chance(60);
        next.kind = Tap::MenuItem;
        next.id = gameMenu ? (first ? IDM_NEW_GAME : IDM_OPTIONS) : (first ? IDM_STATISTICS : IDM_ABOUT);
        next.x = r.left + 1 + Roll(std::max<int>(1, r.right - r.left - 2));
        // The first item is hit 1 to 20 pixels below the top and the second 28 to 47, which steps
        // over the separator.
        next.y = r.top + (first ? 1 : 28) + Roll(20);
        return;
    }
    // One roll decides. During a game 80 in 100 go to cells, 5 anywhere, 3 beside the board, 4 to
    // Undo and 4 to each menu button; without a game the first 50 open the game menu instead.
    const int roll = Roll(100);
    if (!gameStatus.gameInProgress && roll < 50) return MenuButtonTap(kGameMenu, next);
    if (roll < 80) return CellTap(next);
    if (roll < 85) return PointTap(next);
    if (roll < 88) {
        // Beside the board: the header or the margins of the client area.
        next.kind = Tap::Point;
        next.x = Roll(run.screenWidth);
        next.y = kBarHeight + (Chance(50) ? Roll(21) : Roll(run.screenHeight - 2 * kBarHeight));
        return;
    }
    if (roll < 92) {
        const RECT button = headless::MenuBarButton(kUndoButton);
        next.kind = Tap::Undo;
        next.x = button.left + Roll(std::max<int>(1, button.right - button.left));
        next.y = button.top + Roll(std::max<int>(1, button.bottom - button.top));
        return;
    }
    MenuButtonTap(roll < 96 ? kGameMenu : kInfoMenu, next);
}

void TapMaker::MenuButtonTap(int command, Tap& next) {
    const RECT button = headless::MenuBarButton(command);
    next.kind = Tap::MenuButton;
    next.id = command;
    next.x = (button.left + button.right) / 2;
    next.y = (button.top + button.bottom) / 2;
}

// Mostly a bubble, often the one tapped last, so that selections get popped.
void TapMaker::CellTap(Tap& next) {
    next.kind = Tap::OnCell;
    // The remembered cell must still lie on the board. The row needs no test against -1, as it is
    // set together with the column.
    if (lastColumn >= 0 && lastColumn < gameState.columns && lastRow < gameState.rows && selectionActive &&
        Chance(85)) {
        next.column = lastColumn;
        next.row = lastRow;
    } else if (Chance(85) && HasBubble()) {
        // A bubble, half of the time one that has a partner to pop with.
        const bool paired = Chance(50) && HasMove();
        do {
            next.column = Roll(gameState.columns);
            next.row = Roll(gameState.rows);
        } while (!CellAt(next.column, next.row).present || (paired && !HasPartner(next.column, next.row)));
    } else {
        // Any cell will do here, an empty one too.
        next.column = Roll(gameState.columns);
        next.row = Roll(gameState.rows);
    }
    lastColumn = next.column;
    lastRow = next.row;
    const Cell& cell = CellAt(next.column, next.row);
    next.x = cell.x + Roll(kCellSize);
    // Cell positions count from below the top bar, while taps use screen coordinates.
    next.y = cell.y + kBarHeight + Roll(kCellSize);
}

void TapMaker::PointTap(Tap& next) {
    next.kind = Tap::Point;
    next.x = Roll(run.screenWidth);
    next.y = Roll(run.screenHeight);
}

void TapMaker::OkTap(Tap& next) {
    next.kind = Tap::Ok;
    next.x = run.screenWidth - kOkWidth + Roll(kOkWidth);
    next.y = Roll(kBarHeight);
}

void TapMaker::ControlTap(HWND dialog, int id, Tap& next) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return PointTap(next);
    const RECT r = ScreenRect(control);
    next.kind = Tap::Control;
    next.id = id;
    next.x = r.left + Roll(std::max<int>(1, r.right - r.left));
    next.y = r.top + Roll(std::max<int>(1, r.bottom - r.top));
}

void TapMaker::MessageBoxTap(HWND box, Tap& next) {
    const int roll = Roll(100);
    if (roll < 90) {
        ControlTap(box, roll < 40 ? IDYES : IDNO, next);
        // ControlTap has marked this as a plain control; the answer replaces that kind.
        next.kind = roll < 40 ? Tap::Yes : Tap::No;
    } else {
        PointTap(next);
    }
}

void TapMaker::OptionsTap(HWND dialog, Tap& next) {
    if (listOpened && Chance(80)) {
        // An entry of the open list, which drops below its box or rises above it.
        const RECT closed = ScreenRect(GetDlgItem(dialog, listOpened));
        const int entries = listOpened == kStyleList ? 4 : 2;
        const int entry = Roll(entries);
        // Which way the list opened is not asked but guessed. Four entries take 4 * 18 + 2 = 74
        // pixels; in a list below its box, entry 2 is hit 37 to 54 pixels under the box.
        const int top = Chance(50) ? closed.bottom : closed.top - (entries * kListEntryHeight + 2);
        next.kind = Tap::ListEntry;
        next.id = listOpened;
        next.x = closed.left + 2 + Roll(std::max<int>(1, closed.right - closed.left - 4));
        next.y = top + 1 + kListEntryHeight * entry + Roll(kListEntryHeight);
        // One try is enough, whether it hit an entry or not.
        listOpened = 0;
        return;
    }
    listOpened = 0;
    const int roll = Roll(100);
    // Of 100 rolls 35 go to a check box, 20 to the style list, 7 to the bubble sets, 23 to OK and
    // 15 anywhere.
    if (roll < 35) return ControlTap(dialog, kCheckBoxes[Roll(5)], next);
    if (roll < 55) {
        listOpened = kStyleList;
        return ControlTap(dialog, kStyleList, next);
    }
    if (roll < 62) {
        listOpened = kBubbleSetList;
        return ControlTap(dialog, kBubbleSetList, next);
    }
    if (roll < 85) return OkTap(next);
    PointTap(next);
}

}  // namespace monkey
