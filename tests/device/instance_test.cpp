// A later copy of the program asking the running one for its window: the request is taken at
// once, without the running copy polling for it; the listening ends before the program's end;
// and what keeps a later copy from the running one is said, never a link followed or another
// user's lock or socket taken for this player's copy.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "device/src/instance.h"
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

class LaterCopies : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        alarms = 0;
        lockPath = root / "Windows" / ".globbolino.lock";
        socketPath = root / "Windows" / ".globbolino.socket";
    }
    void TearDown() override {
        device::StopLaterCopies();
        device::SetLaterCopyAlarm(nullptr);
        if (heldLock >= 0) close(heldLock);
        DeviceTest::TearDown();
    }

    // Holds the tree's lock as a running copy does, so that ClaimDevice finds it held.
    void HoldLock() {
        heldLock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(heldLock, 0);
        ASSERT_EQ(flock(heldLock, LOCK_EX | LOCK_NB), 0);
    }

    std::filesystem::path lockPath, socketPath;
    int heldLock = -1;
};

// A raise request wakes the program, and nothing else does. (Short names: the socket's path,
// in the test's tree, must fit a socket address.)
TEST_F(LaterCopies, RaiseWakes) {
    device::SetLaterCopyAlarm(CountAlarm);
    ASSERT_TRUE(device::ClaimDevice());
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
}

// Later copies asking without a pause while the program ends: once the listening has stopped
// (before the backend goes), no request rings the alarm any more.
std::atomic<bool> stopped{false};
std::atomic<int> alarmsAfterStop{0};
void AlarmAfterStop() {
    if (stopped) ++alarmsAfterStop;
    ++alarms;
}

TEST_F(LaterCopies, NoRingAfterStop) {
    stopped = false;
    alarmsAfterStop = 0;
    device::SetLaterCopyAlarm(AlarmAfterStop);
    ASSERT_TRUE(device::ClaimDevice());
    std::atomic<bool> flooding{true};
    std::thread laterCopies([&] {
        while (flooding) Ask(socketPath, "R");
    });
    ASSERT_TRUE(AlarmsReach(3));
    device::StopLaterCopies();
    stopped = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    flooding = false;
    laterCopies.join();
    EXPECT_EQ(alarmsAfterStop, 0);
    EXPECT_FALSE(std::filesystem::exists(socketPath)) << "later copies find no socket to ask";
}

// The lock and the socket are the owner's alone whatever the umask, and a link planted at the
// lock is not followed.
TEST_F(LaterCopies, OwnerOnlyNoLinks) {
    const mode_t before = umask(0);
    ASSERT_TRUE(device::ClaimDevice());
    umask(before);
    struct stat lock{}, socket{};
    ASSERT_EQ(stat(lockPath.c_str(), &lock), 0);
    ASSERT_EQ(stat(socketPath.c_str(), &socket), 0);
    EXPECT_EQ(lock.st_mode & 077, 0u) << std::oct << lock.st_mode;
    EXPECT_EQ(socket.st_mode & 077, 0u) << std::oct << socket.st_mode;

    // A fresh tree whose lock is a link to a file that does not exist yet.
    device::StopLaterCopies();
    headless::Start(root / "linked");
    const std::filesystem::path target = root / "elsewhere";
    std::filesystem::create_symlink(target, root / "linked" / "Windows" / ".globbolino.lock");
    testing::internal::CaptureStderr();
    device::ClaimDevice();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(target)) << "the link was followed";
    EXPECT_NE(said.find(".globbolino.lock"), std::string::npos) << said;
}

// A later copy that cannot reach the running one says why in one line, and fails.
TEST_F(LaterCopies, CannotAskSaysWhy) {
    HoldLock();
    int listener = -1;
    const struct {
        const char* what;
        std::function<void()> make;  // what is at the socket's path
        const char* said;
    } cases[] = {
        {"no socket", [] {}, "No such file"},
        {"a plain file", [&] { std::ofstream(socketPath) << "x"; }, "not this player's socket"},
        {"a socket nobody listens on",
         [&] {
             listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strcpy(address.sun_path, socketPath.c_str());
             ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         },
         "refused"},
        {"a copy that stopped answering, its queue full",
         [&] {
             ASSERT_EQ(listen(listener, 0), 0);
             for (int i = 0; i < 4; ++i) {
                 const int waiting = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                 sockaddr_un address{};
                 address.sun_family = AF_UNIX;
                 std::strcpy(address.sun_path, socketPath.c_str());
                 connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof address);
             }
         },
         "does not answer"},
    };
    for (const auto& c : cases) {
        c.make();
        ASSERT_FALSE(device::ClaimDevice()) << c.what;
        testing::internal::CaptureStderr();
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_FALSE(device::RaiseRemoteWindow()) << c.what;
        const auto took = std::chrono::steady_clock::now() - asked;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
        EXPECT_LT(took, std::chrono::seconds(3)) << c.what;
        EXPECT_TRUE(device::HandOverFailed()) << c.what;
        if (std::string(c.what) == "a plain file") std::filesystem::remove(socketPath);
    }
    if (listener >= 0) close(listener);
}

// A lock held in the player's tree by another user's program, or a socket of another user
// beside the player's held lock, is not this player's copy: it is not asked, and the player is
// told.
TEST_F(LaterCopies, ForeignLockIsNotOurs) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give the lock to another user";
    constexpr uid_t kOther = 65534;
    HoldLock();
    ASSERT_EQ(fchown(heldLock, kOther, kOther), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(device::ClaimDevice());
    EXPECT_FALSE(device::RaiseRemoteWindow());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("another user"), std::string::npos) << said;
    EXPECT_TRUE(device::HandOverFailed());

    ASSERT_EQ(fchown(heldLock, 0, 0), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(chown(socketPath.c_str(), kOther, kOther), 0);
    headless::Start(root);  // a fresh start on the same tree
    testing::internal::CaptureStderr();
    EXPECT_FALSE(device::ClaimDevice());
    EXPECT_FALSE(device::RaiseRemoteWindow());
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("not this player's socket"), std::string::npos) << said;
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "the other user's socket was asked";
    close(listener);
}

}  // namespace
