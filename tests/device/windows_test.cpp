// Windows of the device: their creation, classes, places and activation, and the screen they
// make up.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/device/recording_window.h"

// Everything is checked without running a message loop, so creation alone must send CREATE,
// activate the window and put it at the left edge just below the bar.
TEST_F(WindowTest, CreationHandsOutCreateInsideTheCallAndPlacesTheWindowBelowTheBar) {
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "CREATE");
    EXPECT_EQ(GetActiveWindow(), window);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, headless::kBarHeight);
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.right, 240);
    EXPECT_EQ(rect.bottom, 268);
    EXPECT_EQ(FindWindowW(u"recorder", u"Recorder"), window);
    // The class exists but no window has this title, so both have to match.
    EXPECT_EQ(FindWindowW(u"Recorder", u"Another"), nullptr);
    // A null class is refused with 0, the value RegisterClassW gives for failure.
    EXPECT_EQ(RegisterClassW(nullptr), 0);
}

// A procedure that returns -1 for WM_CREATE makes CreateWindowExW destroy the window and return
// null. An unregistered class name gives null too, before there is any procedure to ask.
TEST_F(WindowTest, CreateRefusedByTheWindowGivesNoWindow) {
    WNDCLASSW refusing{};
    refusing.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return m == WM_CREATE ? -1 : DefWindowProcW(w, m, wp, lp);
    };
    refusing.lpszClassName = u"Refusing";
    RegisterClassW(&refusing);
    EXPECT_EQ(CreateWindowExW(0, u"Refusing", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"Unknown", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

// While the dialog is open it is the active window; destroying it hands activation back within the
// call, without a message loop.
TEST_F(WindowTest, ActivationMovesToTheOwnerWhenAnOwnedWindowGoes) {
    HWND main = MakeWindow();
    HWND dialog = CreateWindowExW(0, u"Recorder", u"Dialog", WS_VISIBLE, 0, headless::kBarHeight, 240, 268, main, nullptr, nullptr,
                                  nullptr);
    EXPECT_EQ(GetActiveWindow(), dialog);
    // Drops the messages of both creations, leaving those that the destruction causes.
    heard.clear();
    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(heard, (std::vector<std::string>{"DESTROY", "ACTIVATE:1"}));
}

// Compares points inside the window, in the bar and below the window, then the first column past
// the right edge, where reading gives CLR_INVALID.
TEST_F(WindowTest, TheScreenShowsTheWindowBelowTheNavigationBar) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();
    EXPECT_EQ(headless::ScreenPixel(0, headless::kBarHeight), kBlack);     // the paint's mark at the client origin
    EXPECT_EQ(headless::ScreenPixel(120, 150), kGrey);   // erased client area
    EXPECT_NE(headless::ScreenPixel(120, 10), kGrey);    // navigation bar
    EXPECT_EQ(headless::ScreenPixel(120, 300), kWhite);  // below the window: nothing yet
    EXPECT_EQ(headless::ScreenPixel(240, 0), CLR_INVALID);
    EXPECT_EQ(headless::WindowPixel(window, 240, 0), CLR_INVALID);

    const std::filesystem::path png = root / "screen.png";
    ASSERT_TRUE(headless::SaveScreen(png));
    std::ifstream file(png, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // Skips the first byte of the signature, which is not a letter.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}
