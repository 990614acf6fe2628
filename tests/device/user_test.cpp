// Windows, messages, painting and timers of the device, as the game relies on them.
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/device_fixture.h"

namespace {

// Every message a test window hears, as "NAME" or "NAME:wParam".
std::vector<std::string> heard;
// Chooses how RecordingProc answers WM_PAINT: with its own BeginPaint and EndPaint, or by leaving
// the message to DefWindowProcW. SetUp puts it back to true, since a test's change would otherwise
// carry over to the next one.
bool paintWithBeginPaint = true;

// Names the messages that RecordingProc has no case for, such as ERASE, CLOSE and UP. An unlisted
// message becomes "other", so it still counts in tests that compare the whole list.
std::string NameOf(UINT message) {
    switch (message) {
    case WM_CREATE: return "CREATE";
    case WM_DESTROY: return "DESTROY";
    case WM_SIZE: return "SIZE";
    case WM_ACTIVATE: return "ACTIVATE";
    case WM_PAINT: return "PAINT";
    case WM_CLOSE: return "CLOSE";
    case WM_ERASEBKGND: return "ERASE";
    case WM_LBUTTONDOWN: return "DOWN";
    case WM_LBUTTONUP: return "UP";
    case WM_TIMER: return "TIMER";
    default: return "other";
    }
}

// Writes down each message before acting on it, so messages sent from inside an answer come later
// in the list. Cases that return 0 keep the message from DefWindowProcW; the rest fall through to
// it, which is how WM_CLOSE leads to the window's destruction and WM_ERASEBKGND to the class
// background.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        heard.push_back("CREATE");
        return 0;
    case WM_DESTROY:
        heard.push_back("DESTROY");
        // The exit code comes back as the wParam of WM_QUIT, where the close test looks for 7.
        PostQuitMessage(7);
        return 0;
    case WM_ACTIVATE:
        // The low word tells how the window was activated: 0 for losing activation, 1 for gaining
        // it other than by a click.
        heard.push_back("ACTIVATE:" + std::to_string(LOWORD(wParam)));
        return 0;
    case WM_LBUTTONDOWN:
        // The low word of lParam is x and the high word y, both in client coordinates, so a press
        // at 30,100 reads "DOWN:30,100".
        heard.push_back("DOWN:" + std::to_string(LOWORD(lParam)) + "," + std::to_string(HIWORD(lParam)));
        return 0;
    case WM_PAINT:
        // Recorded before BeginPaint, which sends the erase message itself; hence the order PAINT,
        // ERASE.
        heard.push_back("PAINT");
        if (paintWithBeginPaint) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            // A black mark of 2 x 2 pixels at the client origin lets tests tell that this paint
            // ran and where the client area begins. The rest of the area keeps whatever erasing
            // left there.
            const RECT mark{0, 0, 2, 2};
            FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EndPaint(window, &paint);
            return 0;
        }
        break;
    default:
        heard.push_back(NameOf(message));
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowTest : public DeviceTest {
protected:
    // The base fixture goes first, as the class is registered with the device it sets up. The
    // recorded messages are file-wide and would otherwise still hold those of the previous test.
    void SetUp() override {
        DeviceTest::SetUp();
        heard.clear();
        paintWithBeginPaint = true;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = RecordingProc;
        // The stock grey is 128, 128, 128, the kGrey that tests expect wherever the window was
        // erased.
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        windowClass.lpszClassName = u"Recorder";
        // RegisterClassW returns 0 on failure; stopping here keeps every test from failing later
        // on a null window.
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }

    // Leaves the position to the device and asks for 240 x 268. The creation messages are already
    // in the list when it returns, so tests that compare the list clear it first.
    HWND MakeWindow(DWORD style = WS_VISIBLE) {
        return CreateWindowExW(0, u"Recorder", u"Recorder", style, CW_USEDEFAULT, CW_USEDEFAULT, 240, 268, nullptr,
                               nullptr, nullptr, nullptr);
    }
};

const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

TEST_F(WindowTest, CreationHandsOutCreateInsideTheCallAndPlacesTheWindowBelowTheBar) {
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(heard.empty());
    // Checked before any message loop runs, so CREATE must have been sent from within
    // CreateWindowExW.
    EXPECT_EQ(heard.front(), "CREATE");
    EXPECT_EQ(GetActiveWindow(), window);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, headless::kBarHeight);
    GetClientRect(window, &rect);
    // The client area is as large as the window asked for: there is no frame or caption to take
    // pixels from it.
    EXPECT_EQ(rect.right, 240);
    EXPECT_EQ(rect.bottom, 268);
    // Class names match whatever their case; the next line shows that a wrong title alone is
    // enough to find nothing.
    EXPECT_EQ(FindWindowW(u"recorder", u"Recorder"), window);
    EXPECT_EQ(FindWindowW(u"Recorder", u"Another"), nullptr);
    EXPECT_EQ(RegisterClassW(nullptr), 0);
}

TEST_F(WindowTest, UpdateWindowPaintsAtOnceAndOnlyWhenInvalid) {
    HWND window = MakeWindow();
    heard.clear();
    // No message loop has run yet, so the paint comes straight from this call.
    UpdateWindow(window);
    EXPECT_EQ(heard, (std::vector<std::string>{"PAINT", "ERASE"})) << "a newly shown window is erased";
    heard.clear();
    UpdateWindow(window);
    // Running the loop as well shows that no paint was left waiting in the queue.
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
        // Without erasing, the green drawn by hand stays; with it, the class background covers the
        // green again.
        COLORREF expected;
    } cases[] = {{FALSE, RGB(0, 200, 0)}, {TRUE, kGrey}};
    for (const Case& c : cases) {
        HDC dc = GetDC(window);
        HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
        const RECT all{0, 0, 240, 268};
        // Covers the whole client area, so the pixel at 100,100 shows whether the erase happened.
        // It lies outside the black mark, which each paint draws anew.
        FillRect(dc, &all, green);
        DeleteObject(green);
        ReleaseDC(window, dc);
        InvalidateRect(window, nullptr, c.erase);
        heard.clear();
        headless::RunUntilIdle();
        // Two messages are PAINT and ERASE, one is PAINT alone.
        EXPECT_EQ(heard.size(), c.erase ? 2u : 1u) << "erasing is asked for inside the paint";
        EXPECT_EQ(headless::WindowPixel(window, 100, 100), c.expected) << "erase " << c.erase;
    }
}

// WM_PAINT keeps coming for as long as a window is invalid, so a default answer that did not
// validate would be heard more than once.
TEST_F(WindowTest, DefaultPaintValidatesTheWindow) {
    paintWithBeginPaint = false;
    MakeWindow();
    headless::RunUntilIdle();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "PAINT"), 1);
}

TEST_F(WindowTest, CloseDestroysAndTheQuitMessageEndsTheLoop) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();
    // Drops the creation and first paint messages, so that the list compared below holds just what
    // closing causes.
    heard.clear();
    PostMessageW(window, WM_CLOSE, 0, 0);
    MSG msg;
    int dispatched = 0;
    // GetMessageW returns 0 for WM_QUIT but still fills in msg, which is why its message and exit
    // code can be read after the loop.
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

// Two ways to get no window: the class's procedure answers WM_CREATE with -1, or the class was
// never registered.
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

namespace {
// Pairs of timer id and virtual time, in the order of firing.
std::vector<std::pair<UINT_PTR, uint64_t>> fired;
void CALLBACK RecordTimer(HWND window, UINT, UINT_PTR id, DWORD) {
    fired.emplace_back(id, headless::Now());
    // The return value of a later KillTimer shows whether this took effect.
    if (id == 1) KillTimer(window, id);  // one-shot, as the game's selection timer is
}
}  // namespace

TEST_F(WindowTest, TimersFireInVirtualTimeOrder) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();
    fired.clear();
    SetTimer(window, 2, 30, RecordTimer);
    SetTimer(window, 1, 100, RecordTimer);
    SetTimer(window, 3, 50, RecordTimer);
    KillTimer(window, 3);
    // Steps through the due times in order: 30, 60, 90, 100, 120. The time left over still passes,
    // so the clock ends at 130 and not at the last firing.
    headless::AdvanceClock(130);
    const std::vector<std::pair<UINT_PTR, uint64_t>> expected = {{2, 30}, {2, 60}, {2, 90}, {1, 100}, {2, 120}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(headless::Now(), 130u);
    EXPECT_FALSE(KillTimer(window, 1)) << "the one-shot timer is gone";
}

TEST_F(WindowTest, SleepAdvancesTheClockAndLateTimersFireOnce) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();
    fired.clear();
    SetTimer(window, 5, 100, RecordTimer);
    // Moves the clock from 0 past the due times 100 and 200. The callback has to wait for the loop
    // to run.
    Sleep(250);
    EXPECT_EQ(headless::Now(), 250u);
    EXPECT_EQ(GetTickCount(), 250u);
    EXPECT_TRUE(fired.empty()) << "nothing runs during a sleep";
    headless::RunUntilIdle();
    EXPECT_EQ(fired.size(), 1u) << "a late timer fires once, not once per missed period";
}

TEST_F(WindowTest, DestroyingAWindowStopsItsTimers) {
    HWND window = MakeWindow();
    fired.clear();
    SetTimer(window, 9, 10, RecordTimer);
    // Nobody kills the timer by hand; destroying its window has to do it before the clock moves.
    DestroyWindow(window);
    headless::AdvanceClock(100);
    EXPECT_TRUE(fired.empty());
}

// Taps are given in screen coordinates and heard in client coordinates. The window starts below
// the bar, 26 pixels down, so a tap at y 126 arrives as 100.
TEST_F(WindowTest, ATapReachesTheWindowUnderItInClientCoordinates) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();
    heard.clear();
    headless::Tap(30, 126);
    headless::Tap(30, 10);  // the navigation bar: no window of the program there
    headless::RunUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"DOWN:30,100", "UP"}));
    EnableWindow(window, FALSE);
    // Cleared after disabling, so that a message about the change itself would not count as a tap.
    heard.clear();
    headless::Tap(30, 126);
    headless::RunUntilIdle();
    EXPECT_TRUE(heard.empty()) << "a disabled window ignores taps";
}

TEST_F(WindowTest, ActivationMovesToTheOwnerWhenAnOwnedWindowGoes) {
    HWND main = MakeWindow();
    // The ninth argument makes main the owner. Both windows share one class and so one list of
    // messages.
    HWND dialog = CreateWindowExW(0, u"Recorder", u"Dialog", WS_VISIBLE, 0, headless::kBarHeight, 240, 268, main, nullptr, nullptr,
                                  nullptr);
    EXPECT_EQ(GetActiveWindow(), dialog);
    heard.clear();
    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), main);
    // DESTROY is the dialog's and ACTIVATE:1 is main's. The quit message posted by the dialog's
    // procedure stays unread, as no loop runs here.
    EXPECT_EQ(heard, (std::vector<std::string>{"DESTROY", "ACTIVATE:1"}));
}

// Needs the loop to run first, as both the mark and the grey come from the first paint. With the
// bar 26 pixels high the window covers rows 26 to 293, which puts row 300 below it.
TEST_F(WindowTest, TheScreenShowsTheWindowBelowTheNavigationBar) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();
    EXPECT_EQ(headless::ScreenPixel(0, headless::kBarHeight), kBlack);     // the paint's mark at the client origin
    EXPECT_EQ(headless::ScreenPixel(120, 150), kGrey);   // erased client area
    EXPECT_NE(headless::ScreenPixel(120, 10), kGrey);    // navigation bar
    EXPECT_EQ(headless::ScreenPixel(120, 300), kWhite);  // below the window: nothing yet
    // Columns run from 0 to 239, so 240 is the first one outside, on the screen as in the window.
    EXPECT_EQ(headless::ScreenPixel(240, 0), CLR_INVALID);
    EXPECT_EQ(headless::WindowPixel(window, 240, 0), CLR_INVALID);

    const std::filesystem::path png = root / "screen.png";
    ASSERT_TRUE(headless::SaveScreen(png));
    std::ifstream file(png, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // A PNG file begins with one byte that is not text, followed by these three letters.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}
