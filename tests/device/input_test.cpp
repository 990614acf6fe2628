// Taps routed to the window under them.
#include <string>
#include <vector>

#include "tests/device/recording_window.h"

TEST_F(WindowTest, ATapReachesTheWindowUnderItInClientCoordinates) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();
    heard.clear();
    headless::Tap(30, 126);
    headless::Tap(30, 10);  // the navigation bar: no window of the program there
    headless::RunUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"DOWN:30,100", "UP"}));
    EnableWindow(window, FALSE);
    heard.clear();
    headless::Tap(30, 126);
    headless::RunUntilIdle();
    EXPECT_TRUE(heard.empty()) << "a disabled window ignores taps";
}
