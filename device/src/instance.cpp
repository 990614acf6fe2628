// One running copy of the program per device tree. The copy that starts first holds a lock
// in the tree for as long as it runs and listens on a local socket beside it; a later copy
// finds the lock held, sees that copy's main window through FindWindowW, and asks it through
// the socket to bring its desktop window forward. The lock is taken before the program reads
// anything, so two copies racing to start never both run on one tree.
//
// A thread of its own waits on the socket, so that a waiting program sleeps until something
// happens: it takes a later copy's request at once, notes it and wakes the program's thread
// through the backend's alarm; the window is raised on the program's thread.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "device/src/internal.h"

namespace device {
namespace {

// A handle no window of this copy ever has: our handles are multiples of four.
HWND const kRemoteMainWindow = reinterpret_cast<HWND>(uintptr_t{0x7FFF0000});
constexpr char kRaise = 'R';

// The process's, not a device's: a fresh device keeps the tree this copy holds.
struct InstanceState {
    int lock = -1;        // held by this copy
    int listener = -1;    // this copy's socket, for later copies
    bool heldElsewhere = false;
    std::atomic<bool> raiseAsked{false};    // set by the listening thread
    std::atomic<void (*)()> alarm{nullptr};  // wakes the program's thread
};

InstanceState& State() {
    static InstanceState state;
    return state;
}

std::filesystem::path LockPath() { return DeviceSettings().deviceRoot / "Windows" / ".globbolino.lock"; }
std::filesystem::path SocketPath() { return DeviceSettings().deviceRoot / "Windows" / ".globbolino.socket"; }

bool SocketAddress(sockaddr_un& address) {
    const std::string path = SocketPath().string();
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// The listening thread: blocked in accept until a later copy connects.
void AnswerLaterCopies(int listener) {
    for (;;) {
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            // Out of descriptors or memory for a moment: try again a little later.
            if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(std::chrono::seconds(1));
            continue;
        }
        char request = 0;
        // A later copy writes its one byte at once; a silent peer is not waited for.
        timeval patience{0, 200000};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        const bool raise = recv(connection, &request, 1, 0) == 1 && request == kRaise;
        close(connection);
        if (!raise) continue;
        State().raiseAsked = true;
        if (void (*alarm)() = State().alarm.load()) alarm();
    }
}

void Listen() {
    sockaddr_un address;
    if (!SocketAddress(address)) return;
    unlink(address.sun_path);  // left by a copy that was killed; the lock says it is gone
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0) {
        close(listener);
        return;
    }
    State().listener = listener;
    // Without a thread later copies still find this one, but cannot raise its window.
    StartSilentThread([listener] { AnswerLaterCopies(listener); });
}

}  // namespace

bool ClaimDevice() {
    InstanceState& instance = State();
    if (instance.lock >= 0) return true;
    const int lock = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) return true;  // a tree we cannot lock at all is no one else's either
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        close(lock);
        instance.heldElsewhere = true;
        return false;
    }
    instance.lock = lock;
    Listen();
    return true;
}

bool DeviceHeldElsewhere() { return State().heldElsewhere; }

HWND RemoteMainWindow() { return State().heldElsewhere ? kRemoteMainWindow : nullptr; }

bool RaiseRemoteWindow() {
    sockaddr_un address;
    if (!State().heldElsewhere || !SocketAddress(address)) return false;
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return false;
    const bool sent = connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      send(connection, &kRaise, 1, MSG_NOSIGNAL) == 1;
    close(connection);
    return sent;
}

void SetLaterCopyAlarm(void (*alarm)()) { State().alarm = alarm; }

void ServeLaterCopies() {
    if (State().raiseAsked.exchange(false)) CurrentBackend().Raise();
}

}  // namespace device
