// Whole runs of the program through WinMain on the headless device: starting, resuming,
// playing with the menu bar, and ending.
#include <fstream>

#include "engine/new_game.h"
#include "persistence/state_file.h"
#include "presentation/score_bubble.h"
#include "shell/handles.h"
#include "presentation/bubble_set.h"
#include "resources/resource.h"
#include "shell/main_window.h"
#include "tests/game/game_fixture.h"
#include "tests/game/player_taps.h"

namespace {

// Each test queues its steps with WhenIdle and then calls Run, which stays in the message loop
// until the program ends. The steps run inside that loop in the order queued, so a tap's messages
// are handled before the next step looks at the result. Anything a step captures by reference must
// outlive Run.
class Program : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The records are globals shared by the whole test process, so a game left by an earlier
        // test would otherwise leak into this one.
        ClearAllRecords();
    }

    int Run() { return WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW); }

    std::filesystem::path StateFile() const { return root / "Windows" / "Globbolino.dat"; }

    // A saved game in progress: a standard board with one pair to pop at the top left.
    void SaveAGame(int32_t deferNewGame = 1) {
        // Builds the game with the program's own functions, writes it to the state file and then
        // wipes the records, so that whatever Run shows afterwards must have come from the file.
        LoadState();
        options.deferNewGame = deferNewGame;
        HWND scratch = CreateScratchWindow();
        NewGame(scratch);
        // Colours step by 1 along a row and by 2 down a column, modulo 5, so no two neighbours
        // match: (0, 0) is 0, (1, 0) is 1 and (0, 1) is 2. The only groups are the two pairs set
        // below.
        for (int c = 0; c < gameState.columns; ++c)
            for (int r = 0; r < gameState.rows; ++r) CellAt(c, r) = {(c + 2 * r) % 5, 0, 0, 1, 0};
        CellAt(0, 0).color = CellAt(1, 0).color = 4;      // a pair at the top left
        // (10, 10) is 30 % 5 = 0, and (10, 11) takes that colour in place of 2. This pair leaves a
        // move on the board once the top left one has been popped.
        CellAt(10, 11).color = CellAt(10, 10).color;      // and one at the bottom right
        options.confirmNewGame = 0;
        SaveState();
        DestroyWindow(scratch);
        ClearAllRecords();
    }

    uint32_t SavedSeed() const {
        uint32_t seed = 0;
        std::ifstream file(StateFile(), std::ios::binary);
        // Reads the seed straight from its place in the file, at 9732, without LoadState, so the
        // records stay cleared for the run that follows. If the file cannot be opened the result
        // is 0.
        file.seekg(9680 + 52);
        file.read(reinterpret_cast<char*>(&seed), 4);
        return seed;
    }

    // Samples the middle of the 20-pixel cell in the main window's own pixels; anything but white
    // counts as a bubble.
    static bool ShowsBubble(const Cell& cell) {
        return headless::WindowPixel(mainWnd, cell.x + 10, cell.y + 10) != RGB(255, 255, 255);
    }

    // Gives NewGame a real window to work on before the program has made its own. DefWindowProcW
    // handles its messages, so none of them reaches the game.
    static HWND CreateScratchWindow() {
        WNDCLASSW scratchClass{};
        scratchClass.lpfnWndProc = DefWindowProcW;
        scratchClass.lpszClassName = u"Scratch";
        RegisterClassW(&scratchClass);
        return CreateWindowExW(0, u"Scratch", u"", 0, CW_USEDEFAULT, CW_USEDEFAULT, 240, 268, nullptr, nullptr,
                               nullptr, nullptr);
    }

    // Cells are placed in client coordinates but taps in screen ones: 36 is 10 down to the middle
    // of the cell plus 26 for the bar above the client area. The cell at (10, 24) is tapped at
    // (20, 60).
    static void TapCell(int column, int row) { headless::Tap(CellAt(column, row).x + 10, CellAt(column, row).y + 36); }

    // Returns fewer entries when fewer were logged, so asking for three and comparing with two
    // also proves that there was no third call.
    std::vector<std::string> FirstOrdinalCalls(size_t count) const {
        const auto& calls = headless::OrdinalCalls();
        return {calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(std::min(count, calls.size()))};
    }
};

const std::string kOrdinalCall21 = "ordinal 21 with 2";

}  // namespace

TEST_F(Program, AFirstStartDealsOneGameAfterShowingTheWindowAndSavesIt) {
    bool sawGame = false;
    headless::WhenIdle([&] {
        // Looks at the file while the program is still running, so the new game must have been
        // saved at the start and not merely on exit.
        sawGame = gameStatus.gameInProgress && std::filesystem::file_size(StateFile()) == 13312;
        EXPECT_FALSE(headless::MenuBarButtonEnabled(IDM_UNDO)) << "Undo is off after a launch";
        EXPECT_TRUE(ShowsBubble(CellAt(0, 0)));
        EXPECT_TRUE(headless::SaveScreen(root / "first-start.png"));  // what the player sees
    });
    EXPECT_EQ(Run(), 0) << "closing the desktop window ends the program with 0";
    EXPECT_TRUE(sawGame);
    EXPECT_EQ(FirstOrdinalCalls(3), (std::vector<std::string>{kOrdinalCall21, "ordinal 9", kOrdinalCall21}))
        << "the new game comes after the window is made";
    EXPECT_FALSE(IsWindow(mainWnd));
}

TEST_F(Program, WithoutDeferringTheGameIsDealtWhileTheWindowIsMade) {
    LoadState();
    options.deferNewGame = 0;
    SaveState();
    // With the records wiped, the changed option can reach the program only through the file.
    ClearAllRecords();
    EXPECT_EQ(Run(), 0);
    // A resumed game logs one ordinal 21 and then ordinal 9. The additional 21 comes with the
    // deal, and here it stands before ordinal 9 instead of after it.
    EXPECT_EQ(FirstOrdinalCalls(3), (std::vector<std::string>{kOrdinalCall21, kOrdinalCall21, "ordinal 9"}));
}

TEST_F(Program, ASavedGameIsResumedWithUndoOff) {
    SaveAGame();
    const uint32_t seed = SavedSeed();
    std::vector<std::string> rows;
    headless::WhenIdle([&] {
        rows = BoardRows();
        EXPECT_EQ(gameState.seed, seed) << "no new game";
        // SaveAGame overwrote the cells' positions along with their colours, so 10 and 24 come
        // from a layout made since then.
        EXPECT_EQ(CellAt(0, 0).x, 10) << "laid out";
        EXPECT_EQ(CellAt(0, 0).y, 24);
        EXPECT_FALSE(headless::MenuBarButtonEnabled(IDM_UNDO));
    });
    EXPECT_EQ(Run(), 0);
    // Guards the index below and shows that the idle step really ran. Colour 4 reads as the letter
    // E.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].substr(0, 2), "EE");
    EXPECT_EQ(FirstOrdinalCalls(3), (std::vector<std::string>{kOrdinalCall21, "ordinal 9"}));
}

TEST_F(Program, APopTurnsUndoOnAndTheUndoButtonTakesItBack) {
    SaveAGame();
    headless::WhenIdle([] { TapCell(0, 0); });
    // The first tap selects the pair and the second, on the same cell, pops it for 2 points.
    headless::WhenIdle([] { TapCell(0, 0); });
    headless::WhenIdle([] {
        EXPECT_EQ(CurrentScore(), 2);
        EXPECT_TRUE(headless::MenuBarButtonEnabled(IDM_UNDO));
        player::TapMenuButton(IDM_UNDO);
    });
    headless::WhenIdle([] {
        EXPECT_EQ(CurrentScore(), 0);
        EXPECT_EQ(CellAt(0, 0).color, 4);
        EXPECT_FALSE(headless::MenuBarButtonEnabled(IDM_UNDO));
        player::TapMenuButton(IDM_UNDO);  // a disabled button ignores the tap
    });
    headless::WhenIdle([] { EXPECT_EQ(headless::SoundsPlayed().back(), "resource wav_undo"); });
    EXPECT_EQ(Run(), 0);
    // The undo button was tapped twice, but the second tap found it disabled, so its sound may
    // occur only once.
    EXPECT_EQ(std::count(headless::SoundsPlayed().begin(), headless::SoundsPlayed().end(), "resource wav_undo"), 1);
}

TEST_F(Program, TheGameMenuStartsANewGame) {
    SaveAGame();
    const uint32_t before = SavedSeed();
    headless::WhenIdle([] { player::TapMenuButton(IDM_GAME_MENU); });
    // The pop-up has to be open before its window can be found, hence a step of its own. SaveAGame
    // switched the confirmation off, so no question comes in between.
    headless::WhenIdle([] { player::TapPopupItem(player::Item::Upper); });  // New game
    headless::WhenIdle([&] { EXPECT_NE(gameState.seed, before); });
    EXPECT_EQ(Run(), 0);
}

TEST_F(Program, UnknownCommandsDoNothingAndCommand110Closes) {
    SaveAGame();
    headless::WhenIdle([] { PostMessageW(mainWnd, WM_COMMAND, 9999, 0); });
    headless::WhenIdle([] {
        EXPECT_TRUE(IsWindow(mainWnd));
        SendMessageW(mainWnd, WM_SIZE, 0, MAKELPARAM(100, 100));
        EXPECT_EQ(CellAt(0, 0).x, 10) << "a size message lays nothing out";
        // Posted rather than sent, so the window closes from the message loop after this step has
        // returned.
        PostMessageW(mainWnd, WM_COMMAND, IDM_CLOSE, 0);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(IsWindow(mainWnd));
    EXPECT_EQ(bubbleSurface, nullptr) << "the surfaces are released";
}

TEST_F(Program, ASettingsChangeTakesTheSelectionAway) {
    SaveAGame();
    headless::WhenIdle([] { TapCell(0, 0); });
    headless::WhenIdle([] {
        // Time has to pass before the score bubble is expected on the screen. The settings message
        // below is sent, not posted, so its effects can be checked on the very next line.
        headless::AdvanceClock(100);
        EXPECT_EQ(selectionActive, 1);
        EXPECT_EQ(scoreBubbleShown, 1);
        SendMessageW(mainWnd, WM_SETTINGCHANGE, 0, 0);
        EXPECT_EQ(selectionActive, 0);
        EXPECT_EQ(scoreBubbleShown, 0);
        EXPECT_EQ(CellAt(0, 0).present, 1) << "the board stays";
    });
    EXPECT_EQ(Run(), 0);
}

TEST_F(Program, ASecondStartBringsTheFirstForwardWithoutReadingTheFile) {
    SaveAGame();
    int second = -1;
    headless::WhenIdle([&] {
        // 7 serves as a marker that differs from the saved value. The second WinMain runs nested
        // inside the first one's loop and shares its globals, so a reload of the file would show
        // here.
        options.soundOn = 7;  // LoadState would put the saved value back
        second = WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW);
        EXPECT_EQ(options.soundOn, 7);
        EXPECT_EQ(GetActiveWindow(), mainWnd);
        options.soundOn = 1;
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(second, 0);
}

TEST_F(Program, EachMenuItemOpensItsDialogWhoseHelpOpensItsTopic) {
    struct Case {
        UINT menuButton;  // 0: the main window itself
        player::Item item;
        std::u16string title, topic;
    } cases[] = {
        {0, {}, u"Globbolino", u"file:globbolino.htm"},
        {IDM_GAME_MENU, player::Item::Lower, u"选项", u"file:globbolino.htm#options"},
        {IDM_INFO_MENU, player::Item::Upper, u"Globbolino 战况", u"file:globbolino.htm#statistics"},
        {IDM_INFO_MENU, player::Item::Lower, u"关于 Globbolino", u"file:globbolino.htm"},
    };
    struct Seen {
        std::u16string title, topic;
        bool backInMainWindow = false;
    };
    // Sized in advance because the queued steps keep references to its elements; growing it later
    // would leave them dangling.
    std::vector<Seen> seen(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Seen& s = seen[i];
        if (c.menuButton) {
            headless::WhenIdle([&c] { player::TapMenuButton(c.menuButton); });
            headless::WhenIdle([&c] { player::TapPopupItem(c.item); });
        }
        headless::WhenIdle([&c, &s] {
            WCHAR title[64] = {0};
            GetWindowTextW(GetActiveWindow(), title, 64);
            s.title = title;
            // Only the dialogs have an "ok" at the right end of the bar. On a 240-pixel screen
            // help is tapped at x = 193 beside it, and at x = 227 in the main window.
            player::TapHelp(c.menuButton != 0);
        });
        headless::WhenIdle([&c, &s] {
            // Takes the latest program started. Neighbouring rows expect different topics, so an
            // entry left over from the row before would fail the comparison.
            if (!headless::ProgramsStarted().empty()) s.topic = headless::ProgramsStarted().back();
            if (c.menuButton) player::TapOk();
        });
        headless::WhenIdle([&s] { s.backInMainWindow = GetActiveWindow() == mainWnd; });
    }
    EXPECT_EQ(Run(), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(seen[i].title, cases[i].title) << "row " << i << ": the dialog that opens";
        EXPECT_EQ(seen[i].topic, u"peghelp.exe " + cases[i].topic) << "row " << i << ": its help";
        EXPECT_TRUE(seen[i].backInMainWindow) << "row " << i << ": its ok closes it";
    }
}

// Help asked for in a question opens the topic of the window that asked it, and the question
// stays open for its answer.
TEST_F(Program, HelpInAQuestionOpensTheTopicOfTheWindowThatAsked) {
    struct Seen {
        std::u16string question, topic;
        bool stillOpen = false;
    };
    Seen newGame, reset;
    // Queues two steps that expect the question to be open already, so it must be called right
    // after the step that brings the question up. The caption is read again after the help tap to
    // tell whether the same question is still on top.
    auto askHelpAndDecline = [](Seen* seen) {
        headless::WhenIdle([seen] {
            WCHAR title[64] = {0};
            GetWindowTextW(GetActiveWindow(), title, 64);
            seen->question = title;
            player::TapHelp(false);
        });
        headless::WhenIdle([seen] {
            if (!headless::ProgramsStarted().empty()) seen->topic = headless::ProgramsStarted().back();
            WCHAR title[64] = {0};
            GetWindowTextW(GetActiveWindow(), title, 64);
            seen->stillOpen = title == seen->question;
            player::TapControl(GetActiveWindow(), IDNO);
        });
    };
    // A new game while the dealt one is in play, asked by the main window.
    headless::WhenIdle([] { player::TapMenuButton(IDM_GAME_MENU); });
    // No game was saved here, so the program deals its own and the confirmation keeps its default,
    // which makes New game ask.
    headless::WhenIdle([] { player::TapPopupItem(player::Item::Upper); });
    askHelpAndDecline(&newGame);
    // A reset, asked by the statistics.
    headless::WhenIdle([] { player::TapMenuButton(IDM_INFO_MENU); });
    headless::WhenIdle([] { player::TapPopupItem(player::Item::Upper); });
    headless::WhenIdle([] { player::TapControl(GetActiveWindow(), IDC_RESET); });
    askHelpAndDecline(&reset);
    // Declining the reset leaves the statistics open; this closes them.
    headless::WhenIdle([] { player::TapOk(); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(newGame.question, u"新游戏?");
    EXPECT_EQ(newGame.topic, u"peghelp.exe file:globbolino.htm");
    EXPECT_TRUE(newGame.stillOpen);
    EXPECT_EQ(reset.question, u"重置战况?");
    EXPECT_EQ(reset.topic, u"peghelp.exe file:globbolino.htm#statistics");
    EXPECT_TRUE(reset.stillOpen);
}
