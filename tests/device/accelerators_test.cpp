// Keyboard accelerators: the program's table loaded from its resources, and key presses that
// become the commands of its entries.
#include <vector>

#include "device/src/menu.h"
#include "resources/resource.h"
#include "tests/support/device_fixture.h"

namespace {

std::vector<WPARAM> commands;

LRESULT CALLBACK CommandProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        EXPECT_EQ(lParam, 0);
        commands.push_back(wParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class AcceleratorsTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        commands.clear();
        main = MakeMainWindow(CommandProc, u"Commands");
        table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS));
        ASSERT_NE(table, nullptr);
    }

    // A key pressed with these modifiers held and all let go again before the loop takes the
    // messages, each offered to the translation; whether one was translated.
    int Press(UINT vk, std::vector<UINT> held = {}) {
        for (UINT modifier : held) headless::Key(modifier);
        headless::Key(vk);
        headless::Key(vk, false);
        for (UINT modifier : held) headless::Key(modifier, false);
        int translated = 0;
        for (size_t taken = 0; taken < 2 * (held.size() + 1); ++taken) {
            MSG msg{};
            GetMessageW(&msg, nullptr, 0, 0);
            translated += TranslateAcceleratorW(main, table, &msg);
        }
        return translated;
    }

    int Translate(UINT message, WPARAM vk) {
        const MSG msg{main, message, vk, 1, 0, {}};
        return TranslateAcceleratorW(main, table, &msg);
    }

    HWND main = nullptr;
    HACCEL table = nullptr;
};

// The modifiers count as they were when the key went down, though all were let go before the
// loop took the key; the command is sent, there before the translation returns.
TEST_F(AcceleratorsTest, AKeyWithExactlyItsModifiersSendsItsCommandAtOnce) {
    const WPARAM undo = MAKEWPARAM(IDM_UNDO, 1), newGame = MAKEWPARAM(IDM_NEW_GAME, 1);
    const struct {
        UINT vk;
        std::vector<UINT> held;
        std::vector<WPARAM> sent;
    } cases[] = {
        {'Z', {VK_CONTROL}, {undo}},
        {'Z', {}, {}},
        {'Z', {VK_CONTROL, VK_SHIFT}, {}},  // a modifier more is another key
        {VK_BACK, {}, {undo}},
        {VK_BACK, {VK_SHIFT}, {}},
        {VK_F2, {}, {newGame}},
        {VK_F3, {}, {}},
        {'N', {VK_CONTROL}, {newGame}},
        {'N', {}, {}},
        {VK_CONTROL, {VK_CONTROL}, {}},
    };
    for (const auto& c : cases) {
        commands.clear();
        EXPECT_EQ(Press(c.vk, c.held), c.sent.empty() ? 0 : 1) << c.vk;
        EXPECT_EQ(commands, c.sent) << c.vk;
    }
}

TEST_F(AcceleratorsTest, OnlyAKeyGoingDownIsTranslated) {
    EXPECT_EQ(Translate(WM_KEYDOWN, VK_F2), 1);
    EXPECT_EQ(Translate(WM_KEYUP, VK_F2), 0);
    EXPECT_EQ(Translate(WM_CHAR, VK_F2), 0);
    EXPECT_EQ(Translate(WM_LBUTTONDOWN, VK_F2), 0);
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(AcceleratorsTest, AnOpenPopupMenuKeepsItsKeys) {
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_MENU));
    device::OpenPopupMenu(GetSubMenu(menu, 0), main, 0, 290);
    ASSERT_NE(device::OpenPopupMenuWindow(), nullptr);
    EXPECT_EQ(Press(VK_F2), 0);
    device::ClosePopupMenu();
    EXPECT_EQ(Press(VK_F2), 1);
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(AcceleratorsTest, ATableIsLoadedByNameAndGoesOnce) {
    EXPECT_EQ(LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_MENU)), nullptr);
    EXPECT_EQ(LoadAcceleratorsW(GetModuleHandleW(nullptr), u"NOSUCHTABLE"), nullptr);
    HACCEL second = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    EXPECT_NE(second, table);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    EXPECT_EQ(Press(VK_F2), 0);  // a destroyed table translates nothing
    table = second;
    EXPECT_EQ(Press(VK_F2), 1);
}

}  // namespace
