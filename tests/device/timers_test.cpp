// Timers in the device's virtual time, and a sleep that lets them fall behind.
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/device/recording_window.h"

namespace {
// Lives as long as the program, so each test here empties it before setting its timers.
std::vector<std::pair<UINT_PTR, uint64_t>> fired;
void CALLBACK RecordTimer(HWND window, UINT, UINT_PTR id, DWORD) {
    fired.emplace_back(id, headless::Now());
    // For the 100 ms timer the second firing would be due at 200, past the 130 that the first test
    // advances. Its list of firings would therefore look the same without this kill.
    if (id == 1) KillTimer(window, id);  // one-shot, as the game's selection timer is
}
}  // namespace

// The clock stands at 0 when the timers are set, so a period of 30 fires at 30, 60, 90 and 120,
// with the 100 ms timer in between.
TEST_F(WindowTest, TimersFireInVirtualTimeOrder) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();
    fired.clear();
    SetTimer(window, 2, 30, RecordTimer);
    SetTimer(window, 1, 100, RecordTimer);
    SetTimer(window, 3, 50, RecordTimer);
    // Killed before any time passes; it would otherwise show up at 50 and 100.
    KillTimer(window, 3);
    headless::AdvanceClock(130);
    const std::vector<std::pair<UINT_PTR, uint64_t>> expected = {{2, 30}, {2, 60}, {2, 90}, {1, 100}, {2, 120}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(headless::Now(), 130u);
    // Only this check notices a one-shot that failed to kill itself in its callback.
    EXPECT_FALSE(KillTimer(window, 1)) << "the one-shot timer is gone";
}

TEST_F(WindowTest, SleepAdvancesTheClockAndLateTimersFireOnce) {
    HWND window = MakeWindow();
    headless::RunUntilIdle();
    fired.clear();
    SetTimer(window, 5, 100, RecordTimer);
    // Passes two due times, 100 and 200, without handling messages.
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
    // Would fire ten times in the 100 ms below if it outlived its window.
    SetTimer(window, 9, 10, RecordTimer);
    DestroyWindow(window);
    headless::AdvanceClock(100);
    EXPECT_TRUE(fired.empty());
}
