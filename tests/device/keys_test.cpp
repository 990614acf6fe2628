// The device's keys: WM_KEYDOWN and WM_KEYUP reach the active window, an open dialog before its
// owner.
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/device_fixture.h"

namespace {

struct Heard {
    HWND window;
    UINT message;
    WPARAM vk;
    LPARAM lParam;
};
std::vector<Heard> heard;
std::vector<std::pair<WPARAM, bool>> controlAtKey;  // each key the window had, and whether Control was down
UINT watched = VK_CONTROL;  // the key controlAtKey tells of
std::function<void()> onReturn;  // what the window does when Return goes down

LRESULT CALLBACK KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        heard.push_back({window, message, wParam, lParam});
        controlAtKey.push_back({wParam, GetKeyState(static_cast<int>(watched)) < 0});
        if (message == WM_KEYDOWN && wParam == VK_RETURN && onReturn) onReturn();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        heard.push_back({dialog, message, wParam, lParam});
        if (message == WM_KEYUP && wParam == VK_ESCAPE) EndDialog(dialog, 5);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

constexpr LPARAM kFirst = 1, kAgain = 1 | (LPARAM{1} << 30), kRelease = 1 | (LPARAM{3} << 30);

class KeysTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        heard.clear();
        controlAtKey.clear();
        watched = VK_CONTROL;
        onReturn = nullptr;
        main = MakeMainWindow(KeyProc, u"Keys");
    }

    HWND main = nullptr;
};

TEST_F(KeysTest, KeysReachTheActiveWindowWithTheirCodesAndRepeats) {
    ASSERT_EQ(GetActiveWindow(), main);
    headless::Key(VK_LEFT);
    headless::Key(VK_LEFT);  // held: the host repeats it
    headless::Key(VK_LEFT, false);
    headless::Key('G');
    headless::Key('G', false);
    headless::Key(VK_RETURN);  // no list is open: the window has it
    headless::RunUntilIdle();
    const std::vector<std::tuple<UINT, WPARAM, LPARAM>> expected = {
        {WM_KEYDOWN, VK_LEFT, kFirst}, {WM_KEYDOWN, VK_LEFT, kAgain}, {WM_KEYUP, VK_LEFT, kRelease},
        {WM_KEYDOWN, 'G', kFirst},     {WM_KEYUP, 'G', kRelease},     {WM_KEYDOWN, VK_RETURN, kFirst},
    };
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].window, main) << i;
        EXPECT_EQ(heard[i].message, std::get<0>(expected[i])) << i;
        EXPECT_EQ(heard[i].vk, std::get<1>(expected[i])) << i;
        EXPECT_EQ(heard[i].lParam, std::get<2>(expected[i])) << i;
    }
}

TEST_F(KeysTest, AnOpenDialogTakesTheKeysRatherThanItsOwner) {
    // An empty dialog template: style, no extended style, no items, at 0,0 and 100 x 80, no menu,
    // the default class and an empty title.
    alignas(4) const WORD dialog[] = {0x0000, 0x80C8, 0, 0, 0, 0, 0, 100, 80, 0, 0, 0};
    HWND shown = nullptr;
    headless::WhenIdle([&] {
        shown = GetActiveWindow();
        headless::Key(VK_DOWN);
        headless::Key(VK_ESCAPE);
        headless::Key(VK_ESCAPE, false);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(dialog), main, DialogProc, 0), 5);
    ASSERT_NE(shown, main);
    ASSERT_EQ(heard.size(), 3u);
    for (const Heard& h : heard) EXPECT_EQ(h.window, shown);
    EXPECT_EQ(heard[0].vk, static_cast<WPARAM>(VK_DOWN));
    EXPECT_EQ(heard[1].vk, static_cast<WPARAM>(VK_ESCAPE));

    heard.clear();
    headless::Key(VK_SPACE);  // the owner is active again
    headless::RunUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].window, main);
}

// As the platform tells it: as of the key the program is handling. A quick Ctrl+Z, Control let
// go before the loop came to the Z, is still Ctrl+Z; a key let go that never went down is not.
TEST_F(KeysTest, KeysAreDownAsOfTheKeyBeingHandled) {
    auto down = [](int vk) { return GetKeyState(vk) < 0; };
    headless::Key(VK_CONTROL);
    headless::Key('Z');
    headless::Key('Z', false);
    headless::Key(VK_CONTROL, false);
    headless::Key(VK_SHIFT, false);  // never went down: nothing reaches the window
    EXPECT_FALSE(down(VK_CONTROL)) << "the program has not taken the keys yet";
    headless::RunUntilIdle();
    const std::vector<std::pair<WPARAM, bool>> expected = {
        {VK_CONTROL, true}, {'Z', true}, {'Z', true}, {VK_CONTROL, false}};
    EXPECT_EQ(controlAtKey, expected);
    EXPECT_FALSE(down('Z'));
}

// Two host keys giving one device key (left and right Shift, Return and the keypad's Enter, a
// key and a controller's button) hold it down together: letting go of one leaves it down, so
// Shift+Tab stays Shift+Tab.
TEST_F(KeysTest, AKeyHeldByTwoHostKeysGoesUpWithTheLast) {
    constexpr int kLeftShift = 225, kRightShift = 229, kReturn = 40, kKeypadEnter = 88;
    const struct {
        UINT vk;
        int first, second;
    } cases[] = {{VK_SHIFT, kLeftShift, kRightShift}, {VK_RETURN, kReturn, kKeypadEnter}, {VK_LEFT, 80, -1}};
    for (const auto& c : cases) {
        SetUp();
        watched = c.vk;
        headless::Key(c.vk, true, c.first);
        headless::Key(c.vk, true, c.second);
        headless::Key(c.vk, false, c.first);
        headless::Key(VK_TAB);
        headless::Key(VK_TAB, false);
        headless::Key(c.vk, false, c.second);
        headless::RunUntilIdle();
        const std::vector<std::pair<WPARAM, bool>> expected = {{c.vk, true}, {VK_TAB, true}, {VK_TAB, true}, {c.vk, false}};
        EXPECT_EQ(controlAtKey, expected) << c.vk;
        ASSERT_EQ(heard.size(), 4u) << c.vk;
        EXPECT_EQ(heard[3].message, static_cast<UINT>(WM_KEYUP)) << c.vk;
    }
}

// While the program sleeps through a pause, a key pressed is dropped, but Shift and Control stay
// true for the key after the pause: Control held through it and then Z is Ctrl+Z, and its key
// up reaches the window.
TEST_F(KeysTest, ShiftAndControlPressedWhileTheProgramSleepsStayDown) {
    onReturn = [] { Sleep(200); };
    headless::WhenSleeping([] {
        headless::Key(VK_CONTROL);
        headless::Key('A');  // ignored, as the program is busy
        headless::Key('A', false);
        headless::Key(VK_SHIFT);
    });
    headless::Key(VK_RETURN);
    headless::Key(VK_RETURN, false);
    headless::RunUntilIdle();
    headless::Key('Z');
    headless::Key('Z', false);
    headless::Key(VK_CONTROL, false);
    headless::Key(VK_SHIFT, false);
    headless::RunUntilIdle();
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const Heard& h : heard) keys.push_back({h.message, h.vk});
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_RETURN}, {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_SHIFT},
        {WM_KEYDOWN, 'Z'},       {WM_KEYUP, 'Z'},       {WM_KEYUP, VK_CONTROL},   {WM_KEYUP, VK_SHIFT}};
    EXPECT_EQ(keys, expected);
    ASSERT_EQ(controlAtKey.size(), expected.size());
    EXPECT_TRUE(controlAtKey[4].second) << "Z comes with Control down";
}

}  // namespace
