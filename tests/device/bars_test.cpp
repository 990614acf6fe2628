// The handheld's bars: the menu bar with its pop-ups, and the navigation bar.
#include <functional>

#include "device/src/menu.h"
#include "device/inspect.h"
#include "resources/resource.h"
#include "tests/support/device_fixture.h"

namespace {

// The messages the owner window received, in order, as short words such as "tap" or "command 1".
// Tests compare the whole list, so an extra message fails them just as a missing one does.
std::vector<std::string> heard;
// Runs inside OwnerProc while the tap is being handled, which lets a test look at the screen in
// the middle of the message loop. Empty, it is skipped.
std::function<void()> onOwnerTap;

// Stands in for the program under the bars: it notes the kinds of message the tests ask about,
// then passes the message on to DefWindowProcW whether it was noted or not.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The id is in the low word; the high word of a WM_COMMAND's wParam tells where the command
    // came from and would spoil the comparison.
    if (message == WM_COMMAND) heard.push_back("command " + std::to_string(LOWORD(wParam)));
    if (message == WM_HELP) heard.push_back("help");
    if (message == WM_KEYDOWN) heard.push_back("key down");
    if (message == WM_KEYUP) heard.push_back("key up");
    if (message == WM_LBUTTONDOWN) {
        heard.push_back("tap");
        if (onOwnerTap) onOwnerTap();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Each test starts with an owner window that has the game's menu bar attached and no messages
// waiting, so what it then finds in `heard` comes from its own taps and keys.
class Bars : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Both globals outlive a test. They are reset before the window exists, so a callback that
        // refers to a finished test's locals cannot run for the new owner.
        heard.clear();
        onOwnerTap = nullptr;
        WNDCLASSW ownerClass{};
        ownerClass.lpfnWndProc = OwnerProc;
        ownerClass.lpszClassName = u"Owner";
        RegisterClassW(&ownerClass);
        owner = CreateWindowExW(0, u"Owner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 240, 268, nullptr,
                                nullptr, nullptr, nullptr);
        // The bar is tied to the owner through hwndParent, which is where its commands arrive, and
        // is built from the game's own menu resource. The handle comes back in hwndMB.
        SHMENUBARINFO bar{};
        bar.cbSize = sizeof bar;
        bar.hwndParent = owner;
        bar.nToolBarId = IDR_MENU_BAR;
        ASSERT_TRUE(SHCreateMenuBar(&bar));
        menuBar = bar.hwndMB;
        headless::RunUntilIdle();
    }

    // Tap leaves its input waiting for the message loop, so the loop has to run before a result
    // can be checked. A test that needs two taps waiting together calls Tap itself.
    void TapAndRun(int x, int y) {
        headless::Tap(x, y);
        headless::RunUntilIdle();
    }

    HWND owner = nullptr;
    HWND menuBar = nullptr;
};

}  // namespace

TEST_F(Bars, AMenuOpensUpwardsAndAnItemSendsItsCommand) {
    EXPECT_EQ(CommandBar_Height(menuBar), headless::kBarHeight);
    // A window that is not a command bar has no bar height.
    EXPECT_EQ(CommandBar_Height(owner), 0);
    const RECT info = headless::MenuBarButton(IDM_INFO_MENU);
    ASSERT_EQ(info.top, 294);
    TapAndRun(info.left + 5, 300);
    // The Info menu: Statistics, a separator, About, from the bottom of the screen upwards.
    TapAndRun(info.left + 20, 294 - 10);
    EXPECT_EQ(heard, (std::vector<std::string>{"command " + std::to_string(IDM_ABOUT)}));
    heard.clear();
    TapAndRun(info.left + 5, 300);
    // The two-item pop-up is 49 pixels high and ends where the bar begins, at 294. So y = 294 - 49
    // + 10 = 255 is in its first item, while 294 - 10 = 284 above is in its last.
    TapAndRun(info.left + 20, 294 - 49 + 10);
    EXPECT_EQ(heard, (std::vector<std::string>{"command " + std::to_string(IDM_STATISTICS)}));
}

// With a menu open, a tap on the other menu's name opens that one; a tap on its own name closes it.
TEST_F(Bars, ATapOnTheOtherMenusNameSwitchesMenus) {
    const RECT game = headless::MenuBarButton(IDM_GAME_MENU), info = headless::MenuBarButton(IDM_INFO_MENU);
    TapAndRun(game.left + 5, 300);
    TapAndRun(info.left + 5, 300);
    ASSERT_NE(device::OpenPopupMenuWindow(), nullptr) << "the Info menu is open";
    // Both menus open at the same height, so a non-null pop-up window does not tell which one it
    // is. Picking the last item does: About belongs to the Info menu alone.
    TapAndRun(info.left + 20, 294 - 10);  // its last item
    EXPECT_EQ(heard, (std::vector<std::string>{"command " + std::to_string(IDM_ABOUT)}));
    TapAndRun(info.left + 5, 300);
    TapAndRun(info.left + 5, 300);
    EXPECT_EQ(device::OpenPopupMenuWindow(), nullptr) << "a tap on the open menu's own name closes it";
}

TEST_F(Bars, ATapBesideAnOpenMenuOnlyClosesIt) {
    const RECT game = headless::MenuBarButton(IDM_GAME_MENU);
    TapAndRun(game.left + 5, 300);
    TapAndRun(200, 100);  // on the owner, beside the pop-up
    EXPECT_TRUE(heard.empty()) << "the tap goes no further";
    // The same spot again, now with no menu open: the owner hears this tap, which shows that it
    // was the pop-up that kept the first one.
    TapAndRun(200, 100);
    EXPECT_EQ(heard, (std::vector<std::string>{"tap"}));
}

TEST_F(Bars, AGreyedItemTakesNoTap) {
    HMENU game = reinterpret_cast<HMENU>(SendMessageW(menuBar, SHCMBM_GETSUBMENU, 0, IDM_GAME_MENU));
    ASSERT_NE(game, nullptr);
    // EnableMenuItem returns the item's state before the call, hence MF_ENABLED here although the
    // item is now greyed, and -1 for an id the menu does not hold.
    EXPECT_EQ(EnableMenuItem(game, IDM_NEW_GAME, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(game, IDM_UNDO, MF_BYCOMMAND | MF_GRAYED), -1) << "the Game menu has no Undo item";
    const RECT button = headless::MenuBarButton(IDM_GAME_MENU);
    TapAndRun(button.left + 5, 300);
    TapAndRun(button.left + 20, 294 - 49 + 10);  // New game, greyed
    EXPECT_TRUE(heard.empty());
}

TEST_F(Bars, TheNavigationBarAsksTheActiveWindowForHelpAndShowsOkForDialogsThatHaveIt) {
    // The right end of the navigation bar. The same spot is tapped twice in this test: first it
    // asks for help, and once the window has a done button it is the ok.
    TapAndRun(228, 13);
    EXPECT_EQ(heard, (std::vector<std::string>{"help"}));
    heard.clear();
    SHINITDLGINFO setUp{SHIDIM_FLAGS, owner, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
    ASSERT_TRUE(SHInitDialog(&setUp));
    RECT rect;
    GetWindowRect(owner, &rect);
    EXPECT_EQ(rect.top, headless::kBarHeight);
    EXPECT_EQ(rect.bottom, 294) << "full screen between the bars";
    TapAndRun(228, 13);
    // Command 1 is IDOK. The list was cleared after the first tap, so this also shows that the ok
    // does not ask for help as well.
    EXPECT_EQ(heard, (std::vector<std::string>{"command 1"})) << "the ok";
}

TEST_F(Bars, AButtonIsDrawnAgainOnlyWhenItsStateChanges) {
    TBBUTTON undo[1] = {{0, IDM_UNDO, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0}};
    ASSERT_TRUE(SendMessageW(menuBar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(undo)));
    // Adding the button causes drawing of its own, which has to be over before the first case
    // starts recording.
    headless::RunUntilIdle();
    // The cases depend on their order, as each starts from the state the one before left. The
    // button is added enabled, so the first TRUE changes nothing, FALSE then greys it, the second
    // FALSE changes nothing and the last TRUE draws it again.
    struct Case {
        BOOL enable;
        bool drawn;
    } cases[] = {{TRUE, false}, {FALSE, true}, {FALSE, false}, {TRUE, true}};
    for (const Case& c : cases) {
        headless::RecordDrawing();
        EXPECT_TRUE(SendMessageW(menuBar, TB_ENABLEBUTTON, IDM_UNDO, MAKELONG(c.enable, 0)));
        headless::RunUntilIdle();
        EXPECT_EQ(!headless::TakeDrawingRecord().empty(), c.drawn) << "enable " << c.enable;
        EXPECT_EQ(headless::MenuBarButtonEnabled(IDM_UNDO), c.enable != FALSE);
    }
}

TEST_F(Bars, TheBarAndItsMenusAreDrawnAtOnceAndOnlyTheProgramsDrawingIsPaced) {
    const uint64_t before = headless::PacedDraws();
    InvalidateRect(menuBar, nullptr, TRUE);
    const RECT info = headless::MenuBarButton(IDM_INFO_MENU);
    TapAndRun(info.left + 5, 300);
    EXPECT_EQ(headless::PacedDraws(), before) << "the bar and the pop-up are the device's";
    // Drawn straight to the owner's DC, as a program does outside of painting: one FillRect counts
    // as one paced draw.
    HDC dc = GetDC(owner);
    RECT box{0, 0, 10, 10};
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(owner, dc);
    EXPECT_EQ(headless::PacedDraws(), before + 1);
}

namespace {

// What the screen shows across the pop-up's first item.
std::vector<COLORREF> FirstItemOnScreen() {
    std::vector<COLORREF> pixels;
    // Rows 246 to 265 over the full width of 240, so the 4800 pixels take in what lies beside the
    // pop-up as well.
    for (int y = 294 - 48; y < 294 - 28; ++y)
        for (int x = 0; x < 240; ++x) pixels.push_back(headless::ScreenPixel(x, y));
    return pixels;
}

}  // namespace

TEST_F(Bars, AMenuIsNeverShownWithoutItsItems) {
    // A tap on the owner waits behind the one that opens the menu: what the screen shows when
    // the owner hears it, before the loop comes to any paint, has the pop-up whole.
    const RECT info = headless::MenuBarButton(IDM_INFO_MENU);
    std::vector<COLORREF> meanwhile;
    onOwnerTap = [&] { meanwhile = FirstItemOnScreen(); };
    headless::Tap(info.left + 5, 300);
    // Sent before the loop has opened the menu, so this tap still reaches the owner, unlike one
    // made beside a menu that is already open.
    headless::Tap(10, 100);
    headless::RunUntilIdle();
    ASSERT_FALSE(meanwhile.empty());
    // If every pixel were white, the pop-up would be on the screen without its text.
    EXPECT_NE(std::count(meanwhile.begin(), meanwhile.end(), RGB(255, 255, 255)), std::ssize(meanwhile))
        << "the item's text is there";
    // Painting the owner again under the open pop-up must leave the item's rows just as the owner
    // saw them during its tap.
    InvalidateRect(owner, nullptr, TRUE);
    headless::RunUntilIdle();
    EXPECT_EQ(meanwhile, FirstItemOnScreen());
}

// ----- the menus by keys -----

namespace {

// A whole key stroke, down and up. Both halves matter, because the owner notes them separately and
// a menu has to keep both from it.
void Press(UINT vk) {
    headless::Key(vk);
    headless::Key(vk, false);
}

}  // namespace

TEST_F(Bars, F10OpensTheFirstMenuAndTheKeysPickAnItemAsATapDoes) {
    HMENU game = reinterpret_cast<HMENU>(SendMessageW(menuBar, SHCMBM_GETSUBMENU, 0, IDM_GAME_MENU));
    auto command = [](UINT id) { return std::vector<std::string>{"command " + std::to_string(id)}; };
    const std::vector<std::string> nothing;
    // Each row is a series of key strokes starting with no menu open. The Game menu holds New
    // game, a separator and Options, and the Info menu Statistics, a separator and About. So F10,
    // left, down goes from New game round to Statistics, then to About.
    struct Case {
        const char* what;
        std::vector<UINT> keys;
        std::vector<std::string> heard;
        bool newGameGreyed = false;
    } cases[] = {
        {"the first item is lit", {VK_F10, VK_RETURN}, command(IDM_NEW_GAME)},
        {"down passes the separator", {VK_F10, VK_DOWN, VK_RETURN}, command(IDM_OPTIONS)},
        {"down wraps to the top", {VK_F10, VK_DOWN, VK_DOWN, VK_RETURN}, command(IDM_NEW_GAME)},
        {"up wraps to the bottom", {VK_F10, VK_UP, VK_SPACE}, command(IDM_OPTIONS)},
        {"right is the Info menu", {VK_F10, VK_RIGHT, VK_RETURN}, command(IDM_STATISTICS)},
        {"left wraps round the bar", {VK_F10, VK_LEFT, VK_DOWN, VK_SPACE}, command(IDM_ABOUT)},
        {"and back again", {VK_F10, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, command(IDM_OPTIONS)},
        {"escape closes it", {VK_F10, VK_DOWN, VK_ESCAPE}, nothing},
        {"so does F10", {VK_F10, VK_F10}, nothing},
        {"a greyed item is passed over", {VK_F10, VK_RETURN}, command(IDM_OPTIONS), true},
        {"even when it is the only other one", {VK_F10, VK_DOWN, VK_RETURN}, command(IDM_OPTIONS), true},
    };
    for (const Case& c : cases) {
        // Set for each case in both directions, since the menu keeps its state from one case to
        // the next.
        EnableMenuItem(game, IDM_NEW_GAME, MF_BYCOMMAND | (c.newGameGreyed ? MF_GRAYED : MF_ENABLED));
        heard.clear();
        for (UINT vk : c.keys) Press(vk);
        headless::RunUntilIdle();
        EXPECT_EQ(heard, c.heard) << c.what << ": the owner hears no key the menus took";
        EXPECT_EQ(device::OpenPopupMenuWindow(), nullptr) << c.what;
    }
    // Keys the menus do not take go on to the owner.
    heard.clear();
    Press('A');
    headless::RunUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"key down", "key up"}));
}

TEST_F(Bars, AMenuOpenedByKeysLightsItsItemAsTheBarLightsItsButton) {
    constexpr COLORREF kLit = RGB(24, 60, 132);
    const RECT game = headless::MenuBarButton(IDM_GAME_MENU);
    TapAndRun(game.left + 5, 300);
    // The sample points lie close to the left edge of the item, where its background shows and not
    // its label. Here y = 254 is in New game; 294 - 12 = 282 further down is in Options.
    EXPECT_EQ(headless::ScreenPixel(game.left + 3, 294 - 40), RGB(255, 255, 255)) << "a tap lights nothing";
    // With nothing lit yet, the first key lights the first item and does not step past it to
    // Options. The pixel is read without running the loop, so the menu has to redraw as it takes
    // the key.
    Press(VK_DOWN);
    EXPECT_EQ(headless::ScreenPixel(game.left + 3, 294 - 40), kLit) << "New game, lit by the first key";
    Press(VK_ESCAPE);
    Press(VK_F10);
    headless::RunUntilIdle();
    EXPECT_EQ(headless::ScreenPixel(game.left + 3, 294 - 40), kLit);
    EXPECT_EQ(headless::ScreenPixel(game.left + 3, 294 - 12), RGB(255, 255, 255));
    EXPECT_EQ(headless::ScreenPixel(game.left + 2, 300), kLit) << "the Game button shows its menu open";
    Press(VK_DOWN);
    EXPECT_EQ(headless::ScreenPixel(game.left + 3, 294 - 40), RGB(255, 255, 255));
    EXPECT_EQ(headless::ScreenPixel(game.left + 3, 294 - 12), kLit) << "Options";
    Press(VK_ESCAPE);
}

TEST_F(Bars, F10OpensNoMenuOfADisabledOrBarlessWindow) {
    EnableWindow(owner, FALSE);
    Press(VK_F10);
    EXPECT_EQ(device::OpenPopupMenuWindow(), nullptr);
    EnableWindow(owner, TRUE);
    // Lets anything left from the disabled phase arrive now, before `heard` is cleared for the
    // second half.
    headless::RunUntilIdle();
    // Made from the same class, so OwnerProc notes its keys too, but no menu bar is created for
    // it. It has to be the active window, or F10 would still find the first owner's menus.
    HWND other = CreateWindowExW(0, u"Owner", u"Other", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    heard.clear();
    Press(VK_F10);
    headless::RunUntilIdle();
    EXPECT_EQ(device::OpenPopupMenuWindow(), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"key down", "key up"})) << "the window has F10 itself";
}
