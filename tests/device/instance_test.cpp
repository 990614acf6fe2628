// A later copy of the program asking the running one for its window: the request is taken at
// once, without the running copy polling for it.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "device/src/internal.h"
#include "tests/support/device_fixture.h"

namespace {

std::atomic<int> alarms{0};

void CountAlarm() { ++alarms; }

// Connects to the running copy's socket as a later copy does and sends the bytes.
bool Ask(const std::filesystem::path& socketPath, const std::string& bytes) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool sent = connection >= 0 && connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    if (connection >= 0) close(connection);
    return sent;
}

bool AlarmsReach(int count) {
    for (int wait = 0; wait < 200 && alarms < count; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return alarms >= count;
}

class LaterCopies : public DeviceTest {};

// A raise request wakes the program, and nothing else does. (A short name: the socket's path,
// in the test's tree, must fit a socket address.)
TEST_F(LaterCopies, RaiseWakes) {
    device::SetLaterCopyAlarm(CountAlarm);
    ASSERT_TRUE(device::ClaimDevice());
    const std::filesystem::path socketPath = root / "Windows" / ".globbolino.socket";
    ASSERT_TRUE(Ask(socketPath, "R"));
    EXPECT_TRUE(AlarmsReach(1)) << "the request rang the alarm while the program did nothing";
    device::ServeLaterCopies();
    // A peer that says something else, or nothing, is no later copy.
    ASSERT_TRUE(Ask(socketPath, "x"));
    ASSERT_TRUE(Ask(socketPath, ""));
    ASSERT_TRUE(Ask(socketPath, "R"));
    EXPECT_TRUE(AlarmsReach(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(alarms, 2);
    device::SetLaterCopyAlarm(nullptr);
}

}  // namespace
