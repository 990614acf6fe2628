// Invalid regions and paints: when a window is painted, and what erasing fills it with.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/device/recording_window.h"

// Checks when a window gets WM_PAINT and what BeginPaint erases, from the messages RecordingProc
// notes in heard and from the pixels left in the window. A paint that erases is heard as PAINT and
// then ERASE, since BeginPaint sends the erase message from inside the paint.
TEST_F(WindowTest, UpdateWindowPaintsAtOnceAndOnlyWhenInvalid) {
    HWND window = MakeWindow();
    heard.clear();
    UpdateWindow(window);
    EXPECT_EQ(heard, (std::vector<std::string>{"PAINT", "ERASE"})) << "a newly shown window is erased";
    heard.clear();
    UpdateWindow(window);
    headless::RunUntilIdle();
    EXPECT_TRUE(heard.empty()) << "a valid window is not painted again";
}

TEST_F(WindowTest, ErasingFillsWithTheClassBackgroundInsideBeginPaint) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();  // the first paint erases
    EXPECT_EQ(headless::WindowPixel(window, 100, 100), kGrey);
    EXPECT_EQ(headless::WindowPixel(window, 0, 0), kBlack);

    struct Case {
        BOOL erase;
        COLORREF expected;
    } cases[] = {{FALSE, RGB(0, 200, 0)}, {TRUE, kGrey}};
    for (const Case& c : cases) {
        // Green over the whole window shows whether the next paint erased. The paint itself marks
        // only the 2 x 2 corner, so 100,100 stays green with FALSE and turns grey with TRUE.
        HDC dc = GetDC(window);
        HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
        const RECT all{0, 0, 240, 268};
        FillRect(dc, &all, green);
        DeleteObject(green);
        ReleaseDC(window, dc);
        InvalidateRect(window, nullptr, c.erase);
        heard.clear();
        headless::RunUntilIdle();
        EXPECT_EQ(heard.size(), c.erase ? 2u : 1u) << "erasing is asked for inside the paint";
        EXPECT_EQ(headless::WindowPixel(window, 100, 100), c.expected) << "erase " << c.erase;
    }
}

TEST_F(WindowTest, DefaultPaintValidatesTheWindow) {
    // RecordingProc now leaves WM_PAINT to DefWindowProcW. If that didn't validate the window,
    // WM_PAINT would come again and the count would pass 1.
    paintWithBeginPaint = false;
    MakeWindow();
    headless::RunUntilIdle();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "PAINT"), 1);
}
