// The desktop window's input and picture on SDL's display in memory: a finger's tap is one tap of
// the stylus where the screen shows, a tap on the border around it is nothing, and a
// controller's Back fills the window between whole zooms.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "device/src/backend.h"
#include "device/src/handheld.h"
#include "device/src/instance.h"
#include "device/src/sdl_controller.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

std::vector<std::string> heard;

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) heard.push_back(std::to_string(LOWORD(lParam)) + "," + std::to_string(HIWORD(lParam)));
    return DefWindowProcW(window, message, wParam, lParam);
}

constexpr int kBar = 26;  // the device's window lies below its navigation bar

class DesktopWindow : public DesktopTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDesktop("window", "2"));
        heard.clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Recorder;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = u"Recorder";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        ASSERT_NE(CreateWindowExW(0, u"Recorder", u"Recorder", WS_VISIBLE, 0, kBar, 240, 268, nullptr, nullptr,
                                  nullptr, nullptr),
                  nullptr);
        Loop();  // the first screen is shown
        for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
    }

    // The backend's loop takes what SDL has, and the device's windows get their messages.
    static void Loop() {
        device::CurrentBackend().Wait(device::CurrentBackend().Now() + 50);
        PostQuitMessage(0);  // ends the loop below once the queue is empty
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    }

    // A finger's tap as SDL gives it: the finger's own events, and the mouse's it makes of them.
    static void FingerTap(int x, int y) {
        SDL_Event event{};
        event.type = SDL_FINGERDOWN;
        SDL_PushEvent(&event);
        event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button = {SDL_MOUSEBUTTONDOWN, 0, 1, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, x, y};
        SDL_PushEvent(&event);
        event = {};
        event.type = SDL_FINGERUP;
        SDL_PushEvent(&event);
        event = {};
        event.button = {SDL_MOUSEBUTTONUP, 0, 1, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, SDL_RELEASED, 1, 0, x, y};
        SDL_PushEvent(&event);
        Loop();
    }

    void Resize(int width, int height) {
        SDL_SetWindowSize(window, width, height);
        Loop();
    }

    Uint8 GreenAt(int x, int y) const { return WindowPixel(window, x, y).g; }

    SDL_Window* window = nullptr;
};

// Window 600 x 800: at zoom 2 the screen is 480 x 640 from (60, 80); filled, 600 x 800 from (0, 0).
TEST_F(DesktopWindow, AFingerTapsOnceWhereTheScreenShowsAndNotOnTheBorder) {
    Resize(600, 800);
    const struct {
        int x, y;
        std::vector<std::string> heard;
    } cases[] = {
        {60 + 2 * 100, 80 + 2 * (kBar + 50), {"100,50"}},
        {60 + 479, 80 + 2 * (kBar + 267) + 1, {"239,267"}},  // the window's last pixel, at the screen's edge
        {59, 400, {}},                       // the border left of it
        {300, 80 + 640, {}},                 // and below it
    };
    for (const auto& c : cases) {
        heard.clear();
        FingerTap(c.x, c.y);
        EXPECT_EQ(heard, c.heard) << c.x << "," << c.y;
    }
}

TEST_F(DesktopWindow, AControllersBackFillsTheWindowAndTapsFollow) {
    Resize(600, 800);
    EXPECT_EQ(GreenAt(20, 400), 0x30) << "the border grey beside the screen at zoom 2";
    SDL_Event back{};
    back.cbutton = {SDL_CONTROLLERBUTTONDOWN, 0, 0, SDL_CONTROLLER_BUTTON_BACK, SDL_PRESSED, 0, 0};
    SDL_PushEvent(&back);
    Loop();
    EXPECT_EQ(GreenAt(20, 400), 0xFF) << "the screen's white fills the window";
    FingerTap(250, 5 * (kBar + 50) / 2);  // 2.5 times
    EXPECT_EQ(heard, std::vector<std::string>{"100,50"});
    SDL_PushEvent(&back);
    Loop();
    EXPECT_EQ(GreenAt(20, 400), 0x30) << "Back again: the whole zoom";
}

}  // namespace

namespace {

// The window opened early, while the program starts, shows nothing of its own: the first
// picture it shows is the device's screen, not the border grey. SDL's display in memory keeps
// every picture shown as a file.
class DesktopFirstPicture : public DesktopTest {};

TEST_F(DesktopFirstPicture, IsTheScreen) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop("first", "1", true));
    device::CurrentBackend().OpenEarly();
    device::CurrentBackend().Wait(device::CurrentBackend().Now() + 20);  // the first screen
    unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");

    std::vector<std::filesystem::path> frames;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.path().extension() == ".bmp") frames.push_back(entry.path());
    std::sort(frames.begin(), frames.end());
    ASSERT_FALSE(frames.empty());
    SDL_Surface* first = SDL_LoadBMP(frames.front().c_str());
    ASSERT_NE(first, nullptr);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(first, SDL_PIXELFORMAT_RGB888, 0);
    Uint32 pixel = 0;
    std::memcpy(&pixel, static_cast<Uint8*>(rgb->pixels) + 160 * rgb->pitch + 4 * 120, 4);
    EXPECT_NE(pixel & 0xFFFFFF, 0x303030u) << "the first picture is the border grey";
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(first);
}

}  // namespace
