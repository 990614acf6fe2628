// The watch over the game controllers' device files (see input_watch.h).
#include "device/src/host.h"
#include "device/src/input_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>


namespace device {
namespace {

// Reads a file that does not block until it has nothing more to give.
void Drain(int file) {
    char buffer[4096];
    // Ends at 0 (end of file) or -1 (nothing left, or an error); on a blocking file it would hang
    // the thread.
    while (read(file, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

std::shared_ptr<InputWatch> InputWatch::Start(const std::filesystem::path& folder, Wake wake) {
    const int notices = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (notices < 0) return nullptr;
    const int bell = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (bell < 0) {
        close(notices);
        return nullptr;
    }
    std::shared_ptr<InputWatch> watch(new InputWatch(bell, notices, folder, std::move(wake)));
    // The parent is watched first, so that a folder made between the two calls is found by
    // WatchFolder and one made later is announced by a notice.
    watch->parentWatch = inotify_add_watch(notices, folder.parent_path().c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    watch->WatchFolder();
    // The thread holds the watch while it runs.
    if (!StartSilentThread([watch] { watch->Run(); })) return nullptr;
    return watch;
}

InputWatch::InputWatch(int bell, int notices, std::filesystem::path folder, Wake wake)
    : bell(bell), notices(notices), folder(std::move(folder)), wake(std::move(wake)) {}

void InputWatch::WatchFolder() {
    folderWatch = inotify_add_watch(notices, folder.c_str(),
                                    IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR);
}

bool InputWatch::ReadNotices() {
    alignas(inotify_event) char buffer[4096];
    bool plugged = false;
    for (;;) {
        const ssize_t got = read(notices, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
            // Notices vary in length: a 16-byte header with a name field of 16 bytes puts the next
            // one 32 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
            // A queue overflow comes with wd -1, which would match a missing folder's -1 without
            // the second test.
            if (notice->wd == folderWatch && folderWatch >= 0) {
                plugged = true;
                // The folder went (removed or moved away): it is watched again once it is back.
                if (notice->mask & IN_IGNORED) folderWatch = -1;
            } else if (notice->wd == parentWatch && notice->len && folder.filename() == notice->name &&
                       folderWatch < 0) {
                WatchFolder();
                plugged = true;  // what it holds may be new
            }
        }
    }
    // Made again between its removal and the notice of it.
    std::error_code unknown;
    if (folderWatch < 0 && std::filesystem::is_directory(folder, unknown)) {
        WatchFolder();
        plugged = plugged || folderWatch >= 0;
    }
    return plugged;
}

// The thread's function holds a share of the watch, so this runs after Run has ended or when no
// thread started, and needs no lock.
InputWatch::~InputWatch() {
    for (const auto& [key, file] : files) close(file);
    for (int file : closing) close(file);
    close(notices);
    close(bell);
}

void InputWatch::Ring() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(bell, &one, sizeof one);
}

void InputWatch::Add(int key, int file) {
    {
        std::lock_guard lock(mutex);
        // Not closed here: the thread may be in poll on that number, which a newly opened file
        // could then be given.
        if (const auto it = files.find(key); it != files.end()) closing.push_back(it->second);
        files[key] = file;
    }
    Ring();
}

void InputWatch::Forget(int key) {
    {
        std::lock_guard lock(mutex);
        const auto it = files.find(key);
        if (it == files.end()) return;
        closing.push_back(it->second);
        files.erase(it);
    }
    Ring();
}

// The wait lets go of the mutex so that Run can see `stopping`. Called from `wake`, this would
// never return, as the same thread sets `done`.
void InputWatch::Stop() {
    std::unique_lock lock(mutex);
    stopping = true;
    Ring();
    ended.wait(lock, [this] { return done; });
}

void InputWatch::Run() {
    std::vector<pollfd> waits;
    std::vector<int> keys;
    for (;;) {
        waits.clear();
        keys.clear();
        {
            std::lock_guard lock(mutex);
            for (int file : closing) close(file);
            closing.clear();
            // Leaves the block too, which frees the mutex before it is locked again after the
            // loop.
            if (stopping) break;
            waits.push_back({bell, POLLIN, 0});
            waits.push_back({notices, POLLIN, 0});
            for (const auto& [key, file] : files) {
                waits.push_back({file, POLLIN, 0});
                // Runs two places behind `waits`, whose first two are the bell and the notices:
                // waits[3] is the file of keys[1].
                keys.push_back(key);
            }
        }
        if (poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Emptied before the next round reads the lists: a ring swallowed here belongs to a change
        // already made, which that round sees.
        if (waits[0].revents) Drain(bell);
        const size_t first = 2;
        const bool plugged = waits[1].revents && ReadNotices();
        bool touched = false;
        for (size_t i = first; i < waits.size(); ++i) {
            if (!waits[i].revents) continue;
            std::lock_guard lock(mutex);
            const auto it = files.find(keys[i - first]);
            // Forgotten while the thread waited on it: its input is no one's.
            if (it == files.end() || it->second != waits[i].fd) continue;
            touched = true;
            // Input left unread would make the next poll return at once.
            if (waits[i].revents & POLLIN) Drain(waits[i].fd);
            if (waits[i].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                // Gone: it is not waited on again.
                closing.push_back(it->second);
                files.erase(it);
            }
        }
        // Called at most once a round and without the mutex, so `wake` may call Add or Forget; a
        // ring alone does not lead to it.
        if (plugged || touched) wake(plugged);
    }
    // Reached after a failed poll too, so that Stop is not left waiting.
    std::lock_guard lock(mutex);
    done = true;
    ended.notify_all();
}

}  // namespace device
