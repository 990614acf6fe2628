// Every picture the desktop window shows, on SDL's display in memory (which keeps each one as a
// file): a window resized, made full screen and back shows the screen in each picture, never a
// picture of one colour (the border grey, or black) between two.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "device/src/backend.h"
#include "device/src/handheld.h"
#include "device/src/instance.h"
#include "device/src/sdl_controller.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

class DesktopFrames : public DesktopTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDesktop("frames", "2", true));
        device::CurrentBackend().OpenEarly();
        Loop();  // the first screen
        for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
    }

    static void Loop() { device::CurrentBackend().Wait(device::CurrentBackend().Now() + 50); }

    static void Key(SDL_Keycode key) {
        PushKey(key);
        Loop();
    }

    // The pictures shown so far, in order, each as "frame NAME WxH" when it is of one colour.
    std::vector<std::string> OneColourFrames(size_t& count) const {
        const std::vector<std::filesystem::path> frames = SavedFrames();
        count = frames.size();
        std::vector<std::string> blank;
        for (const std::filesystem::path& frame : frames) {
            SDL_Surface* loaded = SDL_LoadBMP(frame.c_str());
            if (!loaded) {
                blank.push_back("unreadable " + frame.filename().string());
                continue;
            }
            SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
            bool one = true;
            Uint32 first = 0;
            for (int y = 0; y < rgb->h && one; y += 3) {
                for (int x = 0; x < rgb->w && one; x += 3) {
                    Uint32 pixel = 0;
                    std::memcpy(&pixel, static_cast<Uint8*>(rgb->pixels) + y * rgb->pitch + 4 * x, 4);
                    pixel &= 0xFFFFFF;
                    if (x == 0 && y == 0) first = pixel;
                    one = pixel == first;
                }
            }
            if (one)
                blank.push_back(frame.filename().string() + " " + std::to_string(rgb->w) + "x" + std::to_string(rgb->h));
            SDL_FreeSurface(rgb);
            SDL_FreeSurface(loaded);
        }
        return blank;
    }

    SDL_Window* window = nullptr;
};

TEST_F(DesktopFrames, ResizingAndFullScreenShowTheScreenInEveryPicture) {
    SDL_SetWindowSize(window, 600, 800);
    Loop();
    SDL_SetWindowSize(window, 300, 400);
    Loop();
    Key(SDLK_F11);  // full screen
    Key(SDLK_F12);  // filled
    Key(SDLK_F11);  // and back
    SDL_MaximizeWindow(window);
    Loop();
    size_t count = 0;
    const std::vector<std::string> blank = OneColourFrames(count);
    EXPECT_GE(count, 4u) << "a picture for each size";
    EXPECT_EQ(blank, std::vector<std::string>{});
}

}  // namespace
