// Monkey play: whole runs through WinMain in which every input is a random stylus tap — on the
// board, beside it, on the menu bar and its pop-ups, inside the dialogs and message boxes — with
// the records, the score, the statistics and the saved file checked after each tap.
//
// Each run is repeatable from its seed. GLOBBOLINO_MONKEY_TAPS sets the taps of every run and
// GLOBBOLINO_MONKEY_SEED shifts the seeds, for long runs (tools/monkey.sh).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "engine/end_game.h"
#include "engine/new_game.h"
#include "persistence/state_file.h"
#include "shell/main_window.h"
#include "shell/handles.h"
#include "tests/game/game_fixture.h"

namespace {

struct MonkeyRun {
    const char* name;
    int screenWidth, screenHeight;
    int32_t firstStyle;  // the style of the first game
    int32_t guest;       // the first game is a guest game
    uint32_t seed;
    int columns, rows, continuousRows;  // the grid of a new game on this screen
};

void PrintTo(const MonkeyRun& run, std::ostream* out) { *out << run.name; }

const MonkeyRun kRuns[] = {
    {"Standard", 240, 320, Standard, 0, 1, 11, 12, 11},
    {"ContinuousGuest", 240, 320, Continuous, 1, 2, 11, 12, 11},
    {"Shift", 240, 320, Shift, 0, 3, 11, 12, 11},
    {"BigShiftGuest", 240, 320, BigShift, 1, 4, 11, 12, 11},
    {"LargeScreenStandard", 480, 640, Standard, 0, 5, 22, 22, 22},
    {"LargeScreenBigShift", 480, 640, BigShift, 0, 6, 22, 22, 22},
};

constexpr int kBarHeight = 26;
constexpr int kOkWidth = 34;  // the navigation bar's "ok" at its right end
constexpr int kListEntryHeight = 18;
constexpr int kUndoButton = 106, kGameMenu = 112, kInfoMenu = 114;
constexpr int kStyleList = 1046, kBubbleSetList = 1048, kResetButton = 1061;
constexpr int kCheckBoxes[] = {1041, 1043, 1047, 1049, 1044};
constexpr int kNewGameButtons[] = {1001, 1011, 1081};

uint64_t EnvironmentNumber(const char* name, uint64_t otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : otherwise;
}

int32_t PopValue(int32_t count) { return count * (count - 1); }

// The records and the engine's variables at one moment.
struct Records {
    Board board;
    GameState game;
    GameStatus status;
    Options options;
    StyleStats stats;
    int32_t selectedCount, selectionActive, selectionValue, undoAvailable;

    static Records Now() {
        return {::board,         gameState,         gameStatus,         ::options,        styleStats,
                ::selectedCount, ::selectionActive, ::selectionValue, ::undoAvailable};
    }

    const Cell& At(int c, int r) const { return board.cells[c][r]; }
    int32_t Score() const { return game.scores[status.scoreSlot & 7]; }
    bool Active(int c, int r) const { return c < game.columns && r < game.rows; }

    int Count(int color = -2) const {
        int count = 0;
        for (int c = 0; c < game.columns && c < kMaxColumns; ++c)
            for (int r = 0; r < game.rows && r < kMaxRows; ++r)
                if (At(c, r).present && (color == -2 || At(c, r).color == color)) ++count;
        return count;
    }

    bool SameBubbles(const Records& other) const {
        if (game.columns != other.game.columns || game.rows != other.game.rows) return false;
        for (int c = 0; c < kMaxColumns; ++c)
            for (int r = 0; r < kMaxRows; ++r)
                if (At(c, r).color != other.At(c, r).color || At(c, r).present != other.At(c, r).present) return false;
        return true;
    }

    std::string Rows() const {
        std::string text;
        for (int r = 0; r < game.rows && r < kMaxRows; ++r) {
            text += "    ";
            for (int c = 0; c < game.columns && c < kMaxColumns; ++c) {
                const Cell& cell = At(c, r);
                text += !cell.present ? '.' : static_cast<char>((cell.selected ? 'a' : 'A') + cell.color);
            }
            text += '\n';
        }
        return text;
    }
};

// What the window on top is.
enum class Shown { Main, MessageBox, ResetQuestion, Options, Statistics, Result, OtherDialog };

const char* ShownName(Shown shown) {
    switch (shown) {
    case Shown::Main: return "main window";
    case Shown::MessageBox: return "message box";
    case Shown::ResetQuestion: return "reset question";
    case Shown::Options: return "options";
    case Shown::Statistics: return "statistics";
    case Shown::Result: return "result dialog";
    default: return "dialog";
    }
}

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

// One tap of the monkey, as the failure report tells it.
struct Tap {
    enum Kind { OnCell, Point, Undo, MenuButton, MenuItem, Control, ListEntry, Ok, Yes, No } kind = Point;
    Shown shown = Shown::Main;
    int x = 0, y = 0;
    int column = -1, row = -1;  // for a cell
    int id = 0;                 // the control, button or menu command
    bool popupMayBeOpen = false;

    std::string Describe() const {
        static const char* const kKinds[] = {"cell",  "point", "undo", "menu button", "menu item",
                                             "control", "list entry", "ok", "yes", "no"};
        std::ostringstream text;
        text << kKinds[kind] << " at (" << x << "," << y << ") on the " << ShownName(shown);
        if (kind == OnCell) text << ", column " << column << " row " << row;
        if (id) text << ", id " << id;
        return text.str();
    }
};

struct Coverage {
    std::array<int, 4> pops{}, countedEnds{}, guestEnds{}, newGames{};
    int undos = 0, bonusEnds = 0, resets = 0, highScores = 0, scoreBubbles = 0;
    std::array<int, 7> shown{};
};

class Monkey : public DeviceTest, public testing::WithParamInterface<MonkeyRun> {
protected:
    void SetUp() override {
        const MonkeyRun& run = GetParam();
        const std::string screen = std::to_string(run.screenWidth) + "x" + std::to_string(run.screenHeight);
        setenv("GLOBBOLINO_SCREEN", screen.c_str(), 1);
        DeviceTest::SetUp();
        ClearAllRecords();
        mainWnd = nullptr;
        menuBar = nullptr;
        firstStart = 1;
        endBonus = 0;
        seed = run.seed + EnvironmentNumber("GLOBBOLINO_MONKEY_SEED", 0);
        taps = EnvironmentNumber("GLOBBOLINO_MONKEY_TAPS", 2000);
        random.seed(static_cast<uint32_t>(seed));
        headless::SeedRandom(seed);

        // The first game's style and kind come from the saved options.
        LoadState();
        options.gameStyle = run.firstStyle;
        options.guestMode = run.guest;
        SaveState();
        ClearAllRecords();
    }

    void TearDown() override {
        unsetenv("GLOBBOLINO_SCREEN");
        DeviceTest::TearDown();
    }

    int Roll(int sides) { return static_cast<int>(random() % static_cast<uint32_t>(sides)); }
    bool Chance(int percent) { return Roll(100) < percent; }

    // ----- the idle action: check the last tap, make the next -----

    void Step() {
        if (made > 0) Check();
        else CheckFirst();
        if (stopped || made == taps) return;  // nothing more queued: the device closes the desktop
        headless::WhenIdle([this] { Step(); });
        // Virtual time passes now and then: a selection shows its score bubble.
        if (selectionActive ? Chance(25) : Chance(2)) {
            headless::AdvanceClock(100);
            ++coverage.scoreBubbles;
        }
        before = Records::Now();
        tap = NextTap();
        headless::Tap(tap.x, tap.y);
        recent.push_back(tap.Describe());
        if (recent.size() > 12) recent.pop_front();
        ++made;
    }

    Tap NextTap() {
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
            if (Chance(15)) ControlTap(active, kResetButton, next);
            else if (Chance(60)) OkTap(next);
            else PointTap(next);
            break;
        case Shown::Result: {
            const int roll = Roll(100);
            int button = 0;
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
        if (next.shown != Shown::Options) listOpened = 0;
        return next;
    }

    void MainWindowTap(Tap& next) {
        HWND popup = FindWindowW(u"PopupMenu", nullptr);
        next.popupMayBeOpen = popup != nullptr;
        if (popup && Chance(85)) {
            // An item of the open pop-up: two items with a separator between.
            const RECT r = ScreenRect(popup);
            const bool gameMenu = r.left == headless::MenuBarButton(kGameMenu).left;
            const bool first = gameMenu ? Chance(30) : Chance(60);
            next.kind = Tap::MenuItem;
            next.id = gameMenu ? (first ? 101 : 104) : (first ? 107 : 103);
            next.x = r.left + 1 + Roll(std::max<int>(1, r.right - r.left - 2));
            next.y = r.top + (first ? 1 : 28) + Roll(20);
            return;
        }
        const int roll = Roll(100);
        if (!gameStatus.gameInProgress && roll < 50) return MenuButtonTap(kGameMenu, next);
        if (roll < 80) return CellTap(next);
        if (roll < 85) return PointTap(next);
        if (roll < 88) {
            // Beside the board: the header or the margins of the client area.
            next.kind = Tap::Point;
            next.x = Roll(GetParam().screenWidth);
            next.y = kBarHeight + (Chance(50) ? Roll(21) : Roll(GetParam().screenHeight - 2 * kBarHeight));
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

    void MenuButtonTap(int command, Tap& next) {
        const RECT button = headless::MenuBarButton(command);
        next.kind = Tap::MenuButton;
        next.id = command;
        next.x = (button.left + button.right) / 2;
        next.y = (button.top + button.bottom) / 2;
    }

    // Mostly a bubble, often the one tapped last, so that selections get popped.
    void CellTap(Tap& next) {
        next.kind = Tap::OnCell;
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
            next.column = Roll(gameState.columns);
            next.row = Roll(gameState.rows);
        }
        lastColumn = next.column;
        lastRow = next.row;
        const Cell& cell = CellAt(next.column, next.row);
        next.x = cell.x + Roll(kCellSize);
        next.y = cell.y + kBarHeight + Roll(kCellSize);
    }

    static bool HasPartner(int column, int row) {
        const int32_t color = CellAt(column, row).color;
        auto same = [color](int c, int r) {
            return c >= 0 && r >= 0 && c < gameState.columns && r < gameState.rows && CellAt(c, r).color == color;
        };
        return same(column - 1, row) || same(column + 1, row) || same(column, row - 1) || same(column, row + 1);
    }

    static bool HasBubble() {
        for (int c = 0; c < gameState.columns; ++c)
            for (int r = 0; r < gameState.rows; ++r)
                if (CellAt(c, r).present) return true;
        return false;
    }

    void PointTap(Tap& next) {
        next.kind = Tap::Point;
        next.x = Roll(GetParam().screenWidth);
        next.y = Roll(GetParam().screenHeight);
    }

    void OkTap(Tap& next) {
        next.kind = Tap::Ok;
        next.x = GetParam().screenWidth - kOkWidth + Roll(kOkWidth);
        next.y = Roll(kBarHeight);
    }

    void ControlTap(HWND dialog, int id, Tap& next) {
        HWND control = GetDlgItem(dialog, id);
        if (!control) return PointTap(next);
        const RECT r = ScreenRect(control);
        next.kind = Tap::Control;
        next.id = id;
        next.x = r.left + Roll(std::max<int>(1, r.right - r.left));
        next.y = r.top + Roll(std::max<int>(1, r.bottom - r.top));
    }

    void MessageBoxTap(HWND box, Tap& next) {
        const int roll = Roll(100);
        if (roll < 90) {
            ControlTap(box, roll < 40 ? IDYES : IDNO, next);
            next.kind = roll < 40 ? Tap::Yes : Tap::No;
        } else {
            PointTap(next);
        }
    }

    void OptionsTap(HWND dialog, Tap& next) {
        if (listOpened && Chance(80)) {
            // An entry of the open list, which drops below its box or rises above it.
            const RECT closed = ScreenRect(GetDlgItem(dialog, listOpened));
            const int entries = listOpened == kStyleList ? 4 : 2;
            const int entry = Roll(entries);
            const int top = Chance(50) ? closed.bottom : closed.top - (entries * kListEntryHeight + 2);
            next.kind = Tap::ListEntry;
            next.id = listOpened;
            next.x = closed.left + 2 + Roll(std::max<int>(1, closed.right - closed.left - 4));
            next.y = top + 1 + kListEntryHeight * entry + Roll(kListEntryHeight);
            listOpened = 0;
            return;
        }
        listOpened = 0;
        const int roll = Roll(100);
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

    // ----- the checks -----

    // Each kind of problem is reported once, at the first tap that shows it, and play goes on
    // from the records as they are, so that one fault does not hide the next.
    void Fail(const std::string& problems) {
        ++failures;
        const Records now = Records::Now();
        for (int s = 0; s < 4; ++s) {
            StyleRecord& want = expected[s];
            const StyleRecord& got = now.stats.styles[s];
            want.games = got.games;
            want.totalScore = got.totalScore;
            want.totalMoves = got.totalMoves;
            want.highScore = got.highScore;
        }
        bool unseen = false;
        std::istringstream lines(problems);
        for (std::string line; std::getline(lines, line);) {
            std::string kind;
            for (char ch : line)
                if (ch < '0' || ch > '9') kind += ch;
            unseen = reported.insert(kind).second || unseen;
        }
        if (!unseen) return;
        std::ostringstream report;
        report << "monkey seed " << seed << ", "
               << (made ? "tap " + std::to_string(made) + " (" + tap.Describe() + ")" : std::string("at the start"))
               << ":\n"
               << problems << "board before the tap (lower case: selected):\n"
               << before.Rows() << "board now:\n"
               << now.Rows() << "the last taps:\n";
        for (const std::string& line : recent) report << "    " << line << '\n';
        ADD_FAILURE() << report.str();
        if (reported.size() >= 10) stopped = true;
    }

    // The first look, before any tap: a fresh game and empty statistics.
    void CheckFirst() {
        const Records now = Records::Now();
        std::ostringstream problems;
        CheckRecords(now, problems);
        CheckNewGame(now, problems);
        for (int s = 0; s < 4; ++s) expected[s] = {};
        CheckStatistics(now, problems, false);
        CheckFile(now, problems);
        if (!problems.str().empty()) Fail(problems.str());
    }

    void Check() {
        const Records now = Records::Now();
        const Records& was = before;
        std::ostringstream problems;
        auto expect = [&problems](bool holds, const std::string& what) {
            if (!holds) problems << "  - " << what << '\n';
        };
        CheckRecords(now, problems);

        const bool newGame = now.status.gameInProgress && (!was.status.gameInProgress || now.game.seed != was.game.seed);
        const bool ended = was.status.gameInProgress && (!now.status.gameInProgress || now.game.seed != was.game.seed);
        const bool popped = !newGame && now.game.moveCount == was.game.moveCount + 1;
        const bool undone = !newGame && now.game.moveCount == was.game.moveCount - 1;
        const int32_t style = was.game.style;
        if (!newGame && !popped && !undone) expect(now.game.moveCount == was.game.moveCount, "the move count jumped");
        if (!newGame) expect(now.game.style == was.game.style, "the style changed within a game");
        if (!newGame && ended) expect(popped, "a game ended without a pop and without a new game");

        if (popped) {
            ++coverage.pops[style];
            expect(was.selectionActive && was.selectedCount >= 2, "a pop without a selection of two or more");
            const int32_t points = PopValue(was.selectedCount);
            const int32_t bonus = ended ? endBonus : 0;
            if (now.Score() != was.Score() + points + bonus)
                problems << "  - the score is " << now.Score() << " after a pop of " << was.selectedCount
                         << " from " << was.Score() << (ended ? " that ended the game with bonus " : "")
                         << (ended ? std::to_string(bonus) : "") << '\n';
            int32_t color = kNoColor;
            for (int c = 0; c < was.game.columns; ++c)
                for (int r = 0; r < was.game.rows; ++r)
                    if (was.At(c, r).selected) color = was.At(c, r).color;
            if (!IsContinuousStyle(style)) {
                for (int k = 0; k < kColorCount; ++k)
                    if (now.Count(k) != was.Count(k) - (k == color ? was.selectedCount : 0))
                        problems << "  - colour " << static_cast<char>('A' + k) << " has " << now.Count(k)
                                 << " bubbles, had " << was.Count(k) << " before the pop\n";
            }
            if (was.status.guestGame == 0)
                expect(now.stats.styles[style].bestMove >= static_cast<uint32_t>(points), "the best move is below a pop");
            lastPop = was;
            // A pop that used up the feed queue dealt a new one: an undo then goes back to the
            // new queue's start, as the old queue's columns are gone.
            const bool dealtNewQueue = IsContinuousStyle(style) && now.game.feedIndex < was.game.feedIndex;
            lastPopFeedIndex = dealtNewQueue ? 0 : was.game.feedIndex;
            hasLastPop = !ended;
            if (!ended) expect(now.undoAvailable == 1, "no undo after a pop");
        } else if (undone) {
            ++coverage.undos;
            expect(hasLastPop, "an undo without a pop to take back");
            if (hasLastPop) {
                expect(now.Score() == lastPop.Score(), "the undo did not give back the score before the pop");
                expect(now.SameBubbles(lastPop), "the undo did not give back the board before the pop");
                if (IsContinuousStyle(style))
                    expect(now.game.feedIndex == lastPopFeedIndex, "the undo did not give back the feed position");
            }
            expect(now.undoAvailable == 0, "a second undo is on offer");
            hasLastPop = false;
        } else if (!newGame) {
            expect(now.Score() == was.Score(), "the score changed without a pop, an undo or an end");
            expect(now.SameBubbles(was), "the board changed without a pop, an undo or a new game");
            expect(now.game.feedIndex == was.game.feedIndex, "the feed moved without a pop");
        }

        if (ended) {
            const Records& last = newGame ? was : now;  // the board and score the game ended with
            const int left = last.Count();
            const int32_t bonus = left < 5 ? (5 - left) * 20 : 0;
            if (endBonus != bonus)
                problems << "  - the end bonus is " << endBonus << " with " << left << " bubbles left\n";
            const int32_t finalScore = newGame ? was.Score() + endBonus : now.Score();
            if (endBonus) ++coverage.bonusEnds;
            if (was.game.countsForStats) {
                StyleRecord& record = expected[style];
                ++record.games;
                record.totalScore += static_cast<uint32_t>(finalScore);
                record.totalMoves += static_cast<uint32_t>(last.game.moveCount);
                if (static_cast<uint32_t>(finalScore) > record.highScore) {
                    record.highScore = static_cast<uint32_t>(finalScore);
                    ++coverage.highScores;
                }
                ++coverage.countedEnds[style];
            } else {
                ++coverage.guestEnds[style];
            }
            expect(now.undoAvailable == 0, "undo is on offer after the game ended");
            hasLastPop = false;
        }
        if (newGame) {
            ++coverage.newGames[now.game.style];
            CheckNewGame(now, problems);
            hasLastPop = false;
        }
        if (!newGame && was.game.countsForStats == 0)
            expect(now.game.countsForStats == 0, "a guest game came to count within the game");

        // A tap anywhere on the reset question may have hit its Yes.
        const bool reset = tap.shown == Shown::ResetQuestion &&
                           std::all_of(std::begin(now.stats.styles), std::end(now.stats.styles), [](const StyleRecord& r) {
                               return r.games == 0 && r.highScore == 0 && r.totalScore == 0 && r.bestMove == 0 &&
                                      r.totalMoves == 0;
                           });
        if (reset) {
            ++coverage.resets;
            for (int s = 0; s < 4; ++s) expected[s] = {};
        }
        CheckStatistics(now, problems, reset);
        CheckTapEffect(now, problems);

        HWND active = GetActiveWindow();
        if (active == mainWnd) {
            expect(headless::MenuBarButtonEnabled(kUndoButton) == (now.status.gameInProgress && now.undoAvailable),
                   "the Undo button is not on exactly while there is a pop to take back");
            CheckFile(now, problems);
        }
        if (!problems.str().empty()) Fail(problems.str());
    }

    // What always holds of the records.
    static void CheckRecords(const Records& now, std::ostringstream& problems) {
        const GameState& game = now.game;
        if (game.columns < 1 || game.columns > kMaxColumns || game.rows < 1 || game.rows > kMaxRows) {
            problems << "  - the grid is " << game.columns << " x " << game.rows << '\n';
            return;
        }
        int wrongCells = 0;
        for (int c = 0; c < kMaxColumns; ++c) {
            for (int r = 0; r < kMaxRows; ++r) {
                const Cell& cell = now.At(c, r);
                const bool fine = now.Active(c, r)
                                      ? cell.color >= kNoColor && cell.color < kColorCount &&
                                            (cell.present == 0) == (cell.color == kNoColor) &&
                                            (cell.present == 0 || cell.present == 1) &&
                                            (cell.selected == 0 || cell.selected == 1)
                                      : cell.color == kNoColor && cell.present == 0 && cell.selected == 0;
                if (!fine && wrongCells++ < 4)
                    problems << "  - cell column " << c << " row " << r << " is colour " << cell.color << ", present "
                             << cell.present << ", selected " << cell.selected << '\n';
            }
        }
        if (game.style < Standard || game.style > BigShift) problems << "  - the style is " << game.style << '\n';
        if (game.feedIndex < 0 || game.feedIndex >= kFeedColumns) problems << "  - the feed index is " << game.feedIndex << '\n';
        if (now.status.scoreSlot != 0) problems << "  - the score slot is " << now.status.scoreSlot << '\n';
        if (game.countsForStats != !now.status.guestGame)
            problems << "  - counts " << game.countsForStats << " but guest " << now.status.guestGame << '\n';
        if (IsContinuousStyle(game.style) && now.status.gameInProgress) {
            for (int k = 0; k < kFeedColumns; ++k) {
                int e = 0;
                while (e < game.rows && game.feed.columns[k][e] >= 0 && game.feed.columns[k][e] < kColorCount) ++e;
                const int height = e;
                while (e < game.rows && game.feed.columns[k][e] == kNoColor) ++e;
                if (height == 0 || e != game.rows) {
                    problems << "  - feed column " << k << " is not one to " << game.rows << " colours\n";
                    break;
                }
            }
        }
        CheckShape(now, problems);
        CheckSelection(now, problems);
    }

    // Where the bubbles may be after the board settled, as the style settles it.
    static void CheckShape(const Records& now, std::ostringstream& problems) {
        const int columns = now.game.columns, rows = now.game.rows;
        auto present = [&](int c, int r) { return now.At(c, r).present != 0; };
        switch (now.game.style) {
        case Standard:
        case Continuous:
            for (int c = 0; c < columns; ++c) {
                for (int r = 0; r + 1 < rows; ++r)
                    if (present(c, r) && !present(c, r + 1)) {
                        problems << "  - column " << c << " has a bubble above a gap at row " << r + 1 << '\n';
                        return;
                    }
                if (now.game.style == Continuous && !present(c, rows - 1)) {
                    problems << "  - column " << c << " is empty in the continuous style\n";
                    return;
                }
                if (c + 1 < columns && present(c, rows - 1) && !present(c + 1, rows - 1)) {
                    problems << "  - the empty column " << c + 1 << " is right of a full one\n";
                    return;
                }
            }
            break;
        default:  // the shifting styles: every row slid to the right
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c + 1 < columns; ++c)
                    if (present(c, r) && !present(c + 1, r)) {
                        problems << "  - row " << r << " has a gap right of column " << c << '\n';
                        return;
                    }
        }
    }

    // A showing selection is one whole group of one colour, of two or more bubbles.
    static void CheckSelection(const Records& now, std::ostringstream& problems) {
        const int columns = now.game.columns, rows = now.game.rows;
        int count = 0, firstColumn = -1, firstRow = -1;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                if (now.At(c, r).selected) {
                    ++count;
                    firstColumn = c;
                    firstRow = r;
                }
        if (!now.selectionActive) {
            if (count || now.selectedCount || now.selectionValue)
                problems << "  - no selection shows, yet " << count << " cells are selected (count "
                         << now.selectedCount << ", value " << now.selectionValue << ")\n";
            return;
        }
        if (count < 2 || count != now.selectedCount || now.selectionValue != PopValue(count)) {
            problems << "  - the selection has " << count << " cells, count " << now.selectedCount << ", value "
                     << now.selectionValue << '\n';
            return;
        }
        // The group of the tapped colour around one selected cell is exactly the selection.
        const int32_t color = now.At(firstColumn, firstRow).color;
        std::vector<char> seen(kMaxColumns * kMaxRows, 0);
        std::vector<std::pair<int, int>> open{{firstColumn, firstRow}};
        seen[firstColumn * kMaxRows + firstRow] = 1;
        int group = 0;
        while (!open.empty()) {
            const auto [c, r] = open.back();
            open.pop_back();
            ++group;
            if (!now.At(c, r).selected) {
                problems << "  - column " << c << " row " << r << " belongs to the group but is not selected\n";
                return;
            }
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : steps) {
                const int nc = c + step[0], nr = r + step[1];
                if (nc < 0 || nr < 0 || nc >= columns || nr >= rows || seen[nc * kMaxRows + nr]) continue;
                if (!now.At(nc, nr).present || now.At(nc, nr).color != color) continue;
                seen[nc * kMaxRows + nr] = 1;
                open.push_back({nc, nr});
            }
        }
        if (group != count) problems << "  - the selection of " << count << " is not one group (" << group << ")\n";
    }

    void CheckNewGame(const Records& now, std::ostringstream& problems) const {
        auto expect = [&problems](bool holds, const std::string& what) {
            if (!holds) problems << "  - new game: " << what << '\n';
        };
        const MonkeyRun& run = GetParam();
        expect(now.status.gameInProgress == 1, "not in progress");
        expect(now.Score() == 0 && now.game.moveCount == 0, "does not start at 0");
        expect(now.game.style == now.options.gameStyle, "not in the chosen style");
        expect(now.status.guestGame == now.options.guestMode, "guest or not against the options");
        const int rows = IsContinuousStyle(now.game.style) ? run.continuousRows : run.rows;
        if (now.game.columns != run.columns || now.game.rows != rows)
            problems << "  - new game: the grid is " << now.game.columns << " x " << now.game.rows << ", not "
                     << run.columns << " x " << rows << '\n';
        expect(now.Count() == now.game.columns * now.game.rows, "the grid is not full");
        expect(now.undoAvailable == 0 && now.selectionActive == 0, "undo or a selection left over");
        if (IsContinuousStyle(now.game.style)) expect(now.game.feedIndex == 0, "the feed does not start at 0");
    }

    void CheckStatistics(const Records& now, std::ostringstream& problems, bool reset) const {
        for (int s = 0; s < kStyleRecords; ++s) {
            const StyleRecord& got = now.stats.styles[s];
            const StyleRecord want = s < 4 ? expected[s] : StyleRecord{};
            const bool fine = got.games == want.games && got.totalScore == want.totalScore &&
                              got.totalMoves == want.totalMoves && got.highScore == want.highScore &&
                              std::all_of(std::begin(got.reserved), std::end(got.reserved), [](uint32_t v) { return v == 0; }) &&
                              (s < 4 || got.bestMove == 0) &&
                              (reset || got.bestMove >= before.stats.styles[s].bestMove);
            if (!fine)
                problems << "  - statistics of style " << s << ": games " << got.games << " total " << got.totalScore
                         << " moves " << got.totalMoves << " high " << got.highScore << " best " << got.bestMove
                         << "; expected games " << want.games << " total " << want.totalScore << " moves "
                         << want.totalMoves << " high " << want.highScore << " best at least "
                         << (reset ? 0 : before.stats.styles[s].bestMove) << '\n';
        }
    }

    // What a tap on the main window must have done.
    void CheckTapEffect(const Records& now, std::ostringstream& problems) const {
        const Records& was = before;
        if (tap.shown != Shown::Main || tap.popupMayBeOpen || !was.status.gameInProgress) return;
        const bool popped = now.game.moveCount == was.game.moveCount + 1 && now.game.seed == was.game.seed;
        if (tap.kind == Tap::OnCell) {
            const Cell& cell = was.At(tap.column, tap.row);
            if (was.selectionActive) {
                if (cell.selected && !popped) problems << "  - a tap on the selection did not pop it\n";
                if (!cell.selected && (popped || now.selectionActive))
                    problems << "  - a tap beside the selection did more than clear it\n";
                return;
            }
            bool pairs = false;
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : steps) {
                const int nc = tap.column + step[0], nr = tap.row + step[1];
                if (nc >= 0 && nr >= 0 && nc < was.game.columns && nr < was.game.rows && was.At(nc, nr).present &&
                    was.At(nc, nr).color == cell.color)
                    pairs = true;
            }
            const bool selects = cell.present && pairs;
            if (selects != (now.selectionActive && now.At(tap.column, tap.row).selected))
                problems << "  - the tap " << (selects ? "did not select its group" : "selected a lone bubble or a gap")
                         << '\n';
        } else if (tap.kind == Tap::Undo) {
            const bool undone = now.game.moveCount == was.game.moveCount - 1;
            if (undone != (was.undoAvailable != 0)) problems << "  - the Undo button did not do as offered\n";
        }
    }

    // The saved file is the records back to back; a selection that shows need not be saved.
    void CheckFile(const Records& now, std::ostringstream& problems) const {
        std::ifstream file(root / "Windows" / "Globbolino.dat", std::ios::binary);
        std::vector<char> saved(kStateFileSize + 1);
        file.read(saved.data(), static_cast<std::streamsize>(saved.size()));
        if (file.gcount() != static_cast<std::streamsize>(kStateFileSize)) {
            problems << "  - the state file has " << file.gcount() << " bytes\n";
            return;
        }
        std::vector<char> wanted;
        auto add = [&wanted](const auto& record) {
            const char* bytes = reinterpret_cast<const char*>(&record);
            wanted.insert(wanted.end(), bytes, bytes + sizeof record);
        };
        add(now.board);
        add(now.game);
        add(now.status);
        add(now.options);
        add(now.stats);
        for (size_t cell = 0; cell < kMaxColumns * kMaxRows; ++cell) {
            const size_t selected = cell * sizeof(Cell) + offsetof(Cell, selected);
            std::memcpy(&wanted[selected], &saved[selected], sizeof(int32_t));
        }
        const auto differs = std::mismatch(wanted.begin(), wanted.end(), saved.begin());
        if (differs.first == wanted.end()) return;
        const size_t at = static_cast<size_t>(differs.first - wanted.begin());
        static const std::pair<size_t, const char*> kBlocks[] = {
            {sizeof(Board), "board"}, {sizeof(GameState), "gameState"}, {sizeof(GameStatus), "gameStatus"},
            {sizeof(Options), "options"}, {sizeof(StyleStats), "styleStats"}};
        size_t start = 0;
        for (const auto& [size, name] : kBlocks) {
            if (at < start + size) {
                problems << "  - the state file differs from the records in " << name << " at byte " << at - start
                         << '\n';
                return;
            }
            start += size;
        }
    }

    uint64_t seed = 0, taps = 0, made = 0;
    std::mt19937 random;
    Records before{};
    Tap tap;
    std::deque<std::string> recent;
    bool stopped = false;
    int failures = 0;
    std::set<std::string> reported;
    int listOpened = 0;
    int lastColumn = -1, lastRow = -1;
    StyleRecord expected[4]{};
    Records lastPop{};
    int32_t lastPopFeedIndex = 0;
    bool hasLastPop = false;
    Coverage coverage;
};

TEST_P(Monkey, RandomTapsKeepTheGameConsistent) {
    headless::WhenIdle([this] { Step(); });
    EXPECT_EQ(WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW), 0);
    EXPECT_EQ(failures, 0) << "taps that showed a problem";
    if (!stopped) {
        EXPECT_EQ(made, taps);
    }
    // Closing the program on any screen leaves the file as the records.
    std::ostringstream problems;
    CheckFile(Records::Now(), problems);
    EXPECT_EQ(problems.str(), "");

    const Coverage& c = coverage;
    std::printf("monkey %s seed %llu: %llu taps; pops %d/%d/%d/%d, counted ends %d/%d/%d/%d, guest ends "
                "%d/%d/%d/%d, new games %d/%d/%d/%d, undos %d, bonus ends %d, high scores %d, resets %d, score bubbles %d, taps with problems %d; "
                "taps on main %d, box %d, reset box %d, options %d, statistics %d, result %d, other %d\n",
                GetParam().name, static_cast<unsigned long long>(seed), static_cast<unsigned long long>(made),
                c.pops[0], c.pops[1], c.pops[2], c.pops[3], c.countedEnds[0], c.countedEnds[1], c.countedEnds[2],
                c.countedEnds[3], c.guestEnds[0], c.guestEnds[1], c.guestEnds[2], c.guestEnds[3], c.newGames[0],
                c.newGames[1], c.newGames[2], c.newGames[3], c.undos, c.bonusEnds, c.highScores, c.resets,
                c.scoreBubbles, failures, c.shown[0], c.shown[1], c.shown[2], c.shown[3], c.shown[4], c.shown[5], c.shown[6]);
    // The run reached what it is there for.
    EXPECT_GT(c.pops[GetParam().firstStyle], 0);
    EXPECT_GT(c.undos, 0);
    EXPECT_GT(c.countedEnds[0] + c.countedEnds[1] + c.countedEnds[2] + c.countedEnds[3] + c.guestEnds[0] +
                  c.guestEnds[1] + c.guestEnds[2] + c.guestEnds[3],
              0);
}

INSTANTIATE_TEST_SUITE_P(Runs, Monkey, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<MonkeyRun>& info) { return std::string(info.param.name); });

}  // namespace
