// One running copy of the program per device tree. The copy that starts first holds a lock
// in the tree for as long as it runs and listens on a local socket beside it; a later copy
// finds the lock held, sees that copy's main window through FindWindowW, and asks it through
// the socket to bring its desktop window forward. The lock is taken before the program reads
// anything, so two copies racing to start never both run on one tree.
//
// A thread of its own waits on the socket, so that a waiting program sleeps until something
// happens: it takes a later copy's request at once, notes it and wakes the program's thread
// through the backend's alarm; the window is raised on the program's thread. The thread is
// stopped and joined before the program's end takes the backend away (StopLaterCopies).
//
// Only the player's own files and processes count: the lock and the socket are opened without
// following a link and made for their owner alone, and a lock, a socket or a peer of another
// user is never taken for this player's copy. What keeps the copies from finding each other is
// said in one line on standard error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "device/src/handheld.h"
#include "device/src/backend.h"
#include "device/src/instance.h"

namespace device {
namespace {

// A handle no window of this copy ever has: our handles are multiples of four.
HWND const kRemoteMainWindow = reinterpret_cast<HWND>(uintptr_t{0x7FFF0000});
constexpr char kRaise = 'R';
// How long a connected peer may take to say its byte, and a later copy to be let in.
constexpr int kPatienceMs = 200;
constexpr timeval kConnectPatience{1, 0};
// How long a later copy waits for the socket of a copy that is starting.
constexpr int kStartingMs = 500;

// The process's, not a device's: a fresh device keeps the tree this copy holds.
struct InstanceState {
    std::filesystem::path tree;        // the device tree whose lock is held
    int lock = -1;                     // held by this copy
    int listener = -1;                 // this copy's socket, for later copies
    std::filesystem::path socketPath;  // where it is
    int bell = -1;                     // ends the listening thread's wait
    std::thread listening;
    bool heldElsewhere = false;
    bool handOverFailed = false;             // a later copy that could not reach the running one
    std::atomic<bool> raiseAsked{false};     // set by the listening thread
    std::atomic<void (*)()> alarm{nullptr};  // wakes the program's thread

    // Stops answering later copies: the thread is woken, joined, and the socket removed.
    void StopListening() {
        if (listening.joinable()) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t rung = write(bell, &one, sizeof one);
            listening.join();
        }
        if (bell >= 0) close(bell);
        bell = -1;
        if (listener >= 0) {
            close(listener);
            unlink(socketPath.c_str());
        }
        listener = -1;
    }

    ~InstanceState() { StopListening(); }  // a process that ends without the program's end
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

void Say(const std::string& line) { std::fprintf(stderr, "globbolino: %s\n", line.c_str()); }

std::string Reason(int error) { return std::strerror(error); }

// Whether the peer of a connection runs as this player.
bool PeerIsThisUser(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Whether `file` is readable within the patience, or the bell rang (then false).
bool ReadableSoon(int file, int bell) {
    pollfd waits[] = {{file, POLLIN, 0}, {bell, POLLIN, 0}};
    while (poll(waits, 2, kPatienceMs) < 0)
        if (errno != EINTR) return false;
    return waits[0].revents && !waits[1].revents;
}

// The listening thread: asleep until a later copy connects or the bell rings.
void AnswerLaterCopies(int listener, int bell) {
    for (;;) {
        pollfd waits[] = {{listener, POLLIN, 0}, {bell, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waits[1].revents) return;
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            // Out of descriptors or memory for a moment: try again a little later, unless told to end.
            if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) {
                pollfd bellOnly{bell, POLLIN, 0};
                if (poll(&bellOnly, 1, 1000) > 0) return;
            }
            continue;
        }
        char request = 0;
        // A later copy writes its one byte at once; a silent peer is not waited for.
        const bool raise = PeerIsThisUser(connection) && ReadableSoon(connection, bell) &&
                           recv(connection, &request, 1, MSG_DONTWAIT) == 1 && request == kRaise;
        close(connection);
        if (!raise) continue;
        State().raiseAsked = true;
        if (void (*alarm)() = State().alarm.load()) alarm();
    }
}

// Starts the listening thread with every signal blocked: SIGTERM and SIGINT must reach the
// program's thread, whose wait they end.
bool StartListening(InstanceState& instance) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = true;
    try {
        instance.listening = std::thread(AnswerLaterCopies, instance.listener, instance.bell);
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

void Listen(InstanceState& instance) {
    sockaddr_un address;
    if (!SocketAddress(address)) {
        Say("later copies cannot ask this one for its window: the path " + SocketPath().string() +
            " is too long for a socket");
        return;
    }
    unlink(address.sun_path);  // left by a copy that was killed; the lock says it is gone
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) return;
    // Made for the owner alone whatever the umask: nobody can connect before listen(), and
    // nobody else once it is the owner's.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || listen(listener, 4) != 0) {
        Say("later copies cannot ask this one for its window: " + Reason(errno) + " at " + SocketPath().string());
        close(listener);
        return;
    }
    instance.listener = listener;
    instance.socketPath = SocketPath();
    instance.bell = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without a thread later copies still find this one, but cannot raise its window.
    if (instance.bell >= 0 && StartListening(instance)) return;
    if (instance.bell >= 0) close(instance.bell);
    instance.bell = -1;
}

// Lets go of the tree a previous device held (only tests change trees within a process).
void Release(InstanceState& instance) {
    instance.StopListening();
    if (instance.lock >= 0) close(instance.lock);
    instance.lock = -1;
    instance.tree.clear();
}

}  // namespace

bool ClaimDevice() {
    InstanceState& instance = State();
    const std::filesystem::path& tree = DeviceSettings().deviceRoot;
    if (instance.lock >= 0 && instance.tree == tree) return true;
    Release(instance);
    instance.heldElsewhere = false;
    instance.handOverFailed = false;
    const std::string path = LockPath().string();
    const int flags = O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int lock = open(path.c_str(), O_RDWR | flags, S_IRUSR | S_IWUSR);
    // A lock needs no writing.
    if (lock < 0 && errno == EACCES) lock = open(path.c_str(), O_RDONLY | flags, S_IRUSR | S_IWUSR);
    if (lock < 0) {
        // A tree we cannot lock at all is no one else's either.
        if (errno != ENOENT) Say("the lock " + path + " cannot be opened (" + Reason(errno) + "); playing without it");
        return true;
    }
    struct stat file{};
    const bool foreign = fstat(lock, &file) == 0 && file.st_uid != geteuid();
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        close(lock);
        instance.heldElsewhere = true;
        if (foreign) {
            // Not this player's copy: it is not asked for its window, and this one does not start.
            instance.handOverFailed = true;
            Say("the device tree " + tree.string() + " is in use by a program of another user (the lock " + path +
                " is theirs)");
        }
        return false;
    }
    instance.lock = lock;
    instance.tree = tree;
    Listen(instance);
    return true;
}

void StopLaterCopies() { State().StopListening(); }

bool DeviceHeldElsewhere() { return State().heldElsewhere; }

HWND RemoteMainWindow() { return State().heldElsewhere ? kRemoteMainWindow : nullptr; }

bool RaiseRemoteWindow() {
    InstanceState& instance = State();
    if (!instance.heldElsewhere) return false;
    if (instance.handOverFailed) return false;  // already said why
    const std::string running = "another copy of the game runs on " + DeviceSettings().deviceRoot.string();
    const auto failed = [&instance, &running](const std::string& why) {
        instance.handOverFailed = true;
        Say(running + ", but it cannot be asked for its window: " + why);
        return false;
    };
    sockaddr_un address;
    if (!SocketAddress(address)) return failed("the path " + SocketPath().string() + " is too long for a socket");
    // A copy that has just taken the lock makes its socket a moment later: it is given that moment.
    const auto givenUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartingMs);
    for (;;) {
        int error = 0;
        struct stat file{};
        if (lstat(address.sun_path, &file) != 0) {
            error = errno;
        } else {
            if (!S_ISSOCK(file.st_mode) || file.st_uid != geteuid())
                return failed(SocketPath().string() + " is not this player's socket");
            const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (connection < 0) return failed(Reason(errno));
            // A copy that stopped answering, its queue full, is not waited for (connect waits up
            // to the sending timeout).
            setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &kConnectPatience, sizeof kConnectPatience);
            const bool sent = connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                              send(connection, &kRaise, 1, MSG_NOSIGNAL) == 1;
            error = errno;
            close(connection);
            if (sent) return true;
            if (error == EAGAIN || error == EINPROGRESS) return failed("it does not answer (" + SocketPath().string() + ")");
        }
        const bool starting = error == ENOENT || error == ECONNREFUSED;
        if (!starting || std::chrono::steady_clock::now() >= givenUp)
            return failed(Reason(error) + " at " + SocketPath().string());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool HandOverFailed() { return State().handOverFailed; }

void SetLaterCopyAlarm(void (*alarm)()) { State().alarm = alarm; }

void ServeLaterCopies() {
    if (State().raiseAsked.exchange(false)) CurrentBackend().Raise();
}

}  // namespace device
