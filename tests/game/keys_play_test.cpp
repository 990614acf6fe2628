// The program played without a stylus: through WinMain on the headless device, the menus, the
// options, the statistics and the new-game question worked by keys alone; and the result
// dialogs at the end of a game.
#include <string>
#include <vector>

#include "persistence/state_file.h"
#include "resources/resource.h"
#include "shell/handles.h"
#include "shell/main_window.h"
#include "tests/game/game_fixture.h"
#include "tests/game/play_fixture.h"

namespace {

// Both key messages are only handed over here; the program's own loop takes them later, so a whole
// sequence can be queued from one step.
void Press(UINT vk) {
    headless::Key(vk);
    headless::Key(vk, false);
}

// Keys for a menu can follow the key that opens it in the same batch, as in F10, Down, Return. A
// dialog is given a step of its own, since its window has to be open before it can be read.
void PressAll(std::initializer_list<UINT> keys) {
    for (UINT vk : keys) Press(vk);
}

std::u16string TitleOf(HWND window) {
    // At most 63 characters and the terminating null fit; a longer title would be cut short and
    // fail its comparison.
    WCHAR text[64] = {0};
    GetWindowTextW(window, text, 64);
    return text;
}

std::u16string ItemText(HWND dialog, int id) {
    WCHAR text[32] = {0};
    GetDlgItemTextW(dialog, id, text, 32);
    return text;
}

// Steps are queued with WhenIdle before Run, because Run does not return until the program has
// ended. Each step acts once the loop has nothing left to do, so it sees the finished effect of
// the step before it.
class KeysPlay : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ClearAllRecords();
    }

    int Run() { return WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW); }

    // A fresh device on the same tree, for the next run of the program.
    void Restart() {
        // Keeping the root keeps the state file, so what one run saved is there for the next,
        // while the records in memory start empty.
        headless::Start(root);
        ClearAllRecords();
    }

    // The records as the state file holds them after the run.
    static void ReloadState() {
        // Cleared first, so that the values checked afterwards come from the file and not from the
        // run that has just ended.
        ClearAllRecords();
        LoadState();
    }
};

}  // namespace

TEST_F(KeysPlay, TheOptionsAreOpenedChangedAndSavedByKeys) {
    int32_t confirmBefore = -1;
    std::u16string title;
    // -1 is neither BST_UNCHECKED nor BST_CHECKED, so a dialog step that never ran fails the
    // checks below.
    LRESULT soundTick = -1, confirmTick = -1;
    headless::WhenIdle([&] {
        confirmBefore = options.confirmNewGame;
        PressAll({VK_F10, VK_DOWN, VK_RETURN});  // Game, past New game, Options
    });
    headless::WhenIdle([&] {
        title = TitleOf(GetActiveWindow());
        PressAll({VK_TAB, VK_TAB, VK_SPACE});  // the focus shown on Sound, then on to the question before a new game
    });
    headless::WhenIdle([&] {
        HWND dialog = GetActiveWindow();
        // The ticks are read before Return, which closes the dialog and takes its controls with
        // it.
        soundTick = SendDlgItemMessageW(dialog, IDC_SOUND, BM_GETCHECK, 0, 0);
        confirmTick = SendDlgItemMessageW(dialog, IDC_CONFIRM_END, BM_GETCHECK, 0, 0);
        Press(VK_RETURN);
    });
    headless::WhenIdle([] { EXPECT_EQ(GetActiveWindow(), mainWnd) << "the options have closed"; });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(title, u"选项");
    EXPECT_EQ(soundTick, BST_CHECKED) << "the first tab stop is left as it was";
    // The expectation turns on the value found at the start: 1 before gives an unticked box and a
    // saved 0, and 0 before gives a ticked box and a saved 1.
    EXPECT_EQ(confirmTick, confirmBefore ? BST_UNCHECKED : BST_CHECKED);
    ReloadState();
    EXPECT_EQ(options.confirmNewGame, confirmBefore ? 0 : 1) << "saved in the state file";
    EXPECT_EQ(options.soundOn, 1);
}

TEST_F(KeysPlay, EscapeLeavesTheOptionsUnchanged) {
    int32_t styleBefore = -1;
    headless::WhenIdle([] { PressAll({VK_F10, VK_UP, VK_RETURN}); });  // Up wraps to Options
    headless::WhenIdle([&] {
        styleBefore = options.gameStyle;
        // The first Tab shows the focus and the other five move it to the list. Down makes a
        // change there, without which Escape would have nothing to discard.
        PressAll({VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_DOWN, VK_ESCAPE});  // the style list, one down
    });
    headless::WhenIdle([] { EXPECT_EQ(GetActiveWindow(), mainWnd); });
    EXPECT_EQ(Run(), 0);
    ReloadState();
    EXPECT_EQ(options.gameStyle, styleBefore);
}

TEST_F(KeysPlay, TheStatisticsAreReadByKeysAndResetOnlyOnYes) {
    LoadState();
    styleStats.styles[Standard].games = 7;
    styleStats.styles[Standard].highScore = 1234;
    styleStats.styles[Standard].totalScore = 5000;
    // The counts have to be in the file before the first run, since Restart clears them from
    // memory and the program reads them back at its start.
    SaveState();
    // Return presses Reset, the button with the thick frame, which asks first, No framed.
    struct Case {
        const char* what;
        std::initializer_list<UINT> keys;  // in the statistics
        std::initializer_list<UINT> answer;  // to the question, if it opens
        bool reset;
    } cases[] = {
        {"escape closes them", {VK_ESCAPE}, {}, false},
        {"return asks, return is No and they stay", {VK_RETURN}, {VK_RETURN}, false},
        {"return asks, escape is No", {VK_RETURN}, {VK_ESCAPE}, false},
        {"return asks, yes resets and closes them", {VK_RETURN}, {VK_LEFT, VK_LEFT, VK_RETURN}, true},
    };
    // The case that resets stays last: the state file is carried from case to case, and one after
    // it could no longer count on finding 7 games.
    for (const Case& c : cases) {
        Restart();
        // The steps hold these by reference and run inside Run, so Run has to be called in the
        // same pass of the loop.
        std::u16string title, games, highScore, question;
        HWND statistics = nullptr;
        headless::WhenIdle([] { PressAll({VK_F10, VK_RIGHT, VK_RETURN}); });  // Info, Statistics
        headless::WhenIdle([&] {
            statistics = GetActiveWindow();
            title = TitleOf(statistics);
            games = ItemText(statistics, IDC_STANDARD_GAMES);
            highScore = ItemText(statistics, IDC_STANDARD_HIGH_SCORE);
            PressAll(c.keys);
        });
        // The queued steps must match the windows that open. Escape alone needs three steps,
        // return then No needs five, and return then Yes needs four; a step too many would send
        // its keys to the wrong window.
        if (c.answer.size()) {
            headless::WhenIdle([&] {
                question = TitleOf(GetActiveWindow());
                PressAll(c.answer);
            });
            if (!c.reset) {
                headless::WhenIdle([&] {
                    EXPECT_EQ(GetActiveWindow(), statistics) << c.what << ": still open";
                    EXPECT_EQ(ItemText(statistics, IDC_STANDARD_GAMES), u"7") << c.what;
                    // No leaves the statistics open, so they are closed here for the last step to
                    // find the main window active.
                    Press(VK_ESCAPE);
                });
            }
        }
        uint32_t gamesAfter = 0;
        headless::WhenIdle([&] {
            EXPECT_EQ(GetActiveWindow(), mainWnd) << c.what << ": the statistics have closed";
            gamesAfter = styleStats.styles[Standard].games;
        });
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(title, u"Globbolino 战况") << c.what;
        EXPECT_EQ(games, u"7") << c.what;
        EXPECT_EQ(highScore, u"1234") << c.what;
        // Without an answer no step fills in the title, and it stays empty.
        EXPECT_EQ(question, c.answer.size() ? u"重置战况?" : u"") << c.what;
        EXPECT_EQ(gamesAfter, c.reset ? 0u : 7u) << c.what;
    }
}

TEST_F(KeysPlay, TheNewGameQuestionIsAnsweredByKeys) {
    struct Case {
        const char* what;
        std::initializer_list<UINT> answer;
        bool newGame;
    } cases[] = {
        {"return is the default, No", {VK_RETURN}, false},
        {"escape is No", {VK_ESCAPE}, false},
        {"the first left only shows the focus on No", {VK_LEFT, VK_RETURN}, false},
        {"left, left, return is Yes", {VK_LEFT, VK_LEFT, VK_RETURN}, true},
    };
    for (const Case& c : cases) {
        Restart();
        uint32_t seedBefore = 0, seedAfter = 0;
        std::u16string question;
        headless::WhenIdle([&] {
            // Set once the program is running, so that loading the state file at the start cannot
            // overwrite it.
            options.confirmNewGame = 1;
            // The seed stands for the game: it changes when a new one is dealt and stays the same
            // when the answer is No.
            seedBefore = gameState.seed;
            PressAll({VK_F10, VK_RETURN});  // Game, New game
        });
        headless::WhenIdle([&] {
            question = TitleOf(GetActiveWindow());
            PressAll(c.answer);
        });
        headless::WhenIdle([&] { seedAfter = gameState.seed; });
        EXPECT_EQ(Run(), 0);
        // This also guards the No cases, whose two seeds would both be 0 and equal if the steps
        // had never run.
        EXPECT_EQ(question, u"新游戏?") << c.what;
        EXPECT_EQ(seedAfter != seedBefore, c.newGame) << c.what;
    }
}

// ----- the result dialogs -----

using ResultByKeys = PlayTest;

TEST_F(ResultByKeys, SpaceAndReturnPressTheFramedNewGame) {
    struct Case {
        const char* what;
        bool guest;
        UINT key;
        bool newGame;
    } cases[] = {
        {"space on the only tab stop, New game", false, VK_SPACE, true},
        {"return presses the button with the thick frame", false, VK_RETURN, true},
        {"a guest's: space", true, VK_SPACE, true},
        {"a guest's: escape is its cancel", true, VK_ESCAPE, false},
    };
    for (const Case& c : cases) {
        Deal({"....."});  // cleared: the game is over
        gameStatus.guestGame = c.guest;
        // A guest's game is kept out of the statistics, so the two flags are set as opposites.
        gameState.countsForStats = !c.guest;
        bool opened = false;
        // Queued before FinishGame, which returns only after the result dialog has been closed by
        // the key pressed here.
        headless::WhenIdle([&] {
            // Noted before the key is pressed, as afterwards a dialog that closed looks the same
            // as one that never opened.
            opened = GetActiveWindow() != window;
            Press(c.key);
        });
        FinishGame(window);
        EXPECT_TRUE(opened) << c.what;
        EXPECT_EQ(GetActiveWindow(), window) << c.what << ": the dialog has closed";
        // The dealt game is already over, so a value of 1 here can only come from the new game
        // that the dialog started.
        EXPECT_EQ(gameStatus.gameInProgress == 1, c.newGame) << c.what;
    }
}
