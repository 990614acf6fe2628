// The desktop backend's waiting loop, on SDL's display in memory: what wakes it from another
// thread, a later copy's request or the controllers' watch, is taken for what it is.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "device/src/backend.h"
#include "device/src/handheld.h"
#include "device/src/instance.h"
#include "device/src/sdl_controller.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

using namespace std::chrono_literals;

class DesktopWake : public DesktopTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDesktop("desktop")); }

    // The backend's loop waits once, for a second at most; how long it waited.
    static std::chrono::milliseconds WaitOnce() {
        const auto start = std::chrono::steady_clock::now();
        device::CurrentBackend().Wait(device::CurrentBackend().Now() + 1000);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
};

// A device file plugged in: the watch's wake reaches the controllers, which look for the new
// controller again over the next seconds (rather than being taken for a later copy's request).
TEST_F(DesktopWake, APlugWakesTheControllersToLookAgain) {
    const std::filesystem::path folder = root / "input";
    std::filesystem::create_directories(folder);
    device::StartControllers(folder);
    WaitOnce();  // the first screen is shown
    ASSERT_EQ(device::ControllersDueAt(), std::nullopt) << "nothing is due before the plug";
    std::ofstream(folder / "js0") << "";
    EXPECT_LT(WaitOnce(), 900ms) << "the plug woke the loop";
    EXPECT_NE(device::ControllersDueAt(), std::nullopt) << "the looks for the new controller are due";
}

// A later copy's request wakes the waiting loop at once.
TEST_F(DesktopWake, ALaterCopyWakesTheLoop) {
    ASSERT_TRUE(device::ClaimDevice());
    WaitOnce();
    std::thread laterCopy([this] {
        std::this_thread::sleep_for(100ms);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (root / "Windows" / ".globbolino.socket").c_str());
        const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            send(connection, "R", 1, MSG_NOSIGNAL);
        close(connection);
    });
    const std::chrono::milliseconds waited = WaitOnce();
    laterCopy.join();
    EXPECT_LT(waited, 900ms);
    EXPECT_GE(waited, 90ms) << "woken by the request, not before";
}

}  // namespace
