// What the desktop backend's tests share: a device tree of the test's own in the tests' folder
// (also the current folder, where SDL's display in memory keeps the pictures it shows), SDL on
// that display, and the desktop backend made afresh; all of it ended again after the test.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "device/src/backend.h"
#include "device/src/handheld.h"
#include "device/src/instance.h"
#include "device/src/sdl_controller.h"

class DesktopTest : public testing::Test {
protected:
    // Starts the desktop on a tree named for `name`, at the zoom `scale` when one is given; with
    // `savingFrames` the display in memory keeps every picture shown as a file. Call it through
    // ASSERT_NO_FATAL_FAILURE.
    void StartDesktop(const std::string& name, const char* scale = nullptr, bool savingFrames = false) {
        root = std::filesystem::path(testing::TempDir()) / ("globbolino-" + name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Windows");
        before = std::filesystem::current_path();
        std::filesystem::current_path(root);
        setenv("GLOBBOLINO_HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);  // the window's place is the test's
        if (scale) setenv("GLOBBOLINO_SCALE", scale, 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (savingFrames) setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the surface in memory, as the program has
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        device::ResetDevice();  // the desktop backend
    }

    void TearDown() override {
        unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
        device::StopLaterCopies();
        device::StopControllers();
        SDL_Quit();
        unsetenv("GLOBBOLINO_SCALE");
        std::error_code ignored;
        if (!before.empty()) std::filesystem::current_path(before, ignored);
        if (!HasFailure()) std::filesystem::remove_all(root, ignored);
    }

    // A key pressed and let go, as the host's keyboard sends it; the caller runs the loop.
    static void PushKey(SDL_Keycode key) {
        for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.key.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = key;
            SDL_PushEvent(&event);
        }
    }

    // The window's picture at one of its pixels (a surface of 32 bits a pixel).
    static SDL_Color WindowPixel(SDL_Window* window, int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        Uint32 pixel = 0;
        SDL_LockSurface(surface);
        std::memcpy(&pixel, static_cast<Uint8*>(surface->pixels) + y * surface->pitch + 4 * x, 4);
        SDL_UnlockSurface(surface);
        SDL_Color color{0, 0, 0, 255};
        SDL_GetRGB(pixel, surface->format, &color.r, &color.g, &color.b);
        return color;
    }

    // The pictures SDL's display in memory has kept (StartDesktop's `savingFrames`), in the order
    // they were shown.
    std::vector<std::filesystem::path> SavedFrames() const {
        std::vector<std::filesystem::path> frames;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            if (entry.path().extension() == ".bmp") frames.push_back(entry.path());
        // SDL numbers them without leading zeros: ordered by number
        const auto number = [](const std::filesystem::path& p) {
            const std::string name = p.stem().string();
            return std::atoi(name.substr(name.find_last_of('-') + 1).c_str());
        };
        std::sort(frames.begin(), frames.end(), [&](const auto& a, const auto& b) { return number(a) < number(b); });
        return frames;
    }

    std::filesystem::path root, before;
};
