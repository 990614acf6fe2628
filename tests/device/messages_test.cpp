// The message loop: closing a window and the quit message that ends the loop.
#include <string>
#include <vector>

#include "tests/device/recording_window.h"

// Posts WM_CLOSE and pumps the queue by hand. DefWindowProcW answers it by destroying the window,
// RecordingProc then calls PostQuitMessage(7) on WM_DESTROY, and GetMessageW returns zero on
// WM_QUIT, which leaves the 7 in msg.wParam.
TEST_F(WindowTest, CloseDestroysAndTheQuitMessageEndsTheLoop) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();
    // Drops what creation and the first paint recorded, so the comparison below sees the closing
    // alone.
    heard.clear();
    PostMessageW(window, WM_CLOSE, 0, 0);
    MSG msg;
    int dispatched = 0;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++dispatched;
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(heard, (std::vector<std::string>{"CLOSE", "DESTROY"}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_FALSE(PostMessageW(window, WM_CLOSE, 0, 0)) << "a destroyed window takes no more messages";
}
