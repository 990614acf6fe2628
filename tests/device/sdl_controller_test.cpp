// A game controller through SDL, end to end: a virtual controller of SDL's own is attached, its
// controls pressed, and SDL's events handed over as the desktop backend does; the device's keys
// reach the active window.
#include "device/src/sdl_controller.h"

#include "device/src/pad_keys.h"

#include <SDL.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/device_fixture.h"

namespace {

std::vector<std::string> heard;

LRESULT CALLBACK KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        heard.push_back(std::to_string(wParam) + (message == WM_KEYUP ? " up" : (lParam >> 30 & 1) ? " again" : " down"));
    return DefWindowProcW(window, message, wParam, lParam);
}

std::string Key(UINT vk, const char* what) { return std::to_string(vk) + " " + what; }

class SdlController : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        heard.clear();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        MakeMainWindow(KeyProc, u"Keys");
        device::StartControllers();
    }

    void TearDown() override {
        device::StopControllers();
        SDL_Quit();
        DeviceTest::TearDown();
    }

    // A controller of SDL's own with every button and axis a controller has; its joystick, to
    // press its controls with.
    SDL_Joystick* Attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Controller";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index < 0 ? nullptr : SDL_JoystickOpen(index);
    }

    // What the desktop backend does when it wakes: the controllers served, SDL's events handed
    // to them, then the device's loop.
    static void Deliver() {
        device::ServeControllers();
        SDL_Event event;
        while (SDL_PollEvent(&event)) device::ControllerEvent(event, false);
        headless::RunUntilIdle();
    }
};

TEST_F(SdlController, TheDpadTheStickAndAGiveTheirKeysAndRemovalLetsGo) {
    SDL_Joystick* pad = Attach();
    ASSERT_NE(pad, nullptr);
    Deliver();  // the controller is announced and opened
    const struct {
        const char* what;
        std::function<void()> press;
        std::vector<std::string> keys;
    } steps[] = {
        {"D-pad left", [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1); },
         {Key(VK_LEFT, "down")}},
        {"D-pad let go", [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0); },
         {Key(VK_LEFT, "up")}},
        {"stick down", [&] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000); },
         {Key(VK_DOWN, "down")}},
        {"stick back", [&] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0); }, {Key(VK_DOWN, "up")}},
        {"A", [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1); }, {Key(VK_RETURN, "down")}},
        {"unplugged with A held", [&] { SDL_JoystickDetachVirtual(0); }, {Key(VK_RETURN, "up")}},
    };
    for (const auto& step : steps) {
        heard.clear();
        step.press();
        Deliver();
        EXPECT_EQ(heard, step.keys) << step.what;
    }
    SDL_JoystickClose(pad);
}

TEST_F(SdlController, AControllerAttachedBeforeTheStartIsOpenedAndItsDirectionsRepeat) {
    device::StopControllers();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    SDL_Joystick* pad = Attach();
    ASSERT_NE(pad, nullptr);
    device::StartControllers();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // no announcement is needed
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
    Deliver();
    EXPECT_EQ(heard, std::vector<std::string>{Key(VK_ESCAPE, "down")});

    heard.clear();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    const Uint64 pressed = SDL_GetTicks64();
    // The backend's loop, waiting until what the controllers have due, for half a second.
    while (SDL_GetTicks64() < pressed + 500) {
        const std::optional<uint64_t> due = device::ControllersDueAt();
        ASSERT_TRUE(due.has_value()) << "an attached controller that cannot be watched is read";
        if (*due > SDL_GetTicks64()) SDL_Delay(static_cast<Uint32>(*due - SDL_GetTicks64()));
        const size_t before = heard.size();
        Deliver();
        if (heard.size() > before && heard.back() == Key(VK_UP, "again")) {
            EXPECT_GE(SDL_GetTicks64() - pressed, device::kRepeatDelay);
            break;
        }
    }
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], Key(VK_UP, "down"));
    EXPECT_EQ(heard[1], Key(VK_UP, "again"));
    SDL_JoystickClose(pad);
}

TEST_F(SdlController, WithoutAControllerNothingIsDue) {
    EXPECT_EQ(device::ControllersDueAt(), std::nullopt);
    SDL_Joystick* pad = Attach();
    ASSERT_NE(pad, nullptr);
    Deliver();
    EXPECT_TRUE(device::ControllersDueAt().has_value());
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(0);
    Deliver();
    EXPECT_EQ(device::ControllersDueAt(), std::nullopt) << "the program sleeps again once it is gone";
}

// An event file that is no device (a FIFO, which SDL would open and wait on for ever) leaves the
// controllers unused, and says so; the program starts.
TEST_F(SdlController, AFolderWithAnEventFileThatIsNoDeviceLeavesThemUnused) {
    device::StopControllers();
    const std::filesystem::path folder = root / "input";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(mkfifo((folder / "event9").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    device::StartControllers(folder);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("event9 is no device file"), std::string::npos) << said;
    SDL_Joystick* pad = Attach();
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    Deliver();
    EXPECT_EQ(heard, std::vector<std::string>{});
    EXPECT_EQ(device::ControllersDueAt(), std::nullopt);
    SDL_JoystickClose(pad);
}

}  // namespace
