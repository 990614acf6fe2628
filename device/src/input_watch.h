// A watch over the game controllers' device files, so that a waiting program with controllers
// attached sleeps until one is touched. SDL reads the controllers only when it is asked to
// (sdl_controller.cpp); asking it at a fixed rate would wake the program hundreds of times a
// second. The watch sleeps on a thread of its own until a controller's file has input, or fails
// (it was unplugged), or a file comes, goes or changes in the folder of device files (one was
// plugged in), and then calls `wake` from that thread.
//
// Each open file of an input device gets its own copy of the device's input: the watch reads its
// copy and throws it away, so a burst of input wakes the program once, and SDL's own copy is
// left for SDL.
//
// The folder's parent is watched too, so that a folder made after the start, or removed and
// made again, is watched from then on (a plug then).
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace device {

class InputWatch {
public:
    // `plugged`: a file came, went or changed in the folder, rather than a watched file waking.
    using Wake = std::function<void(bool plugged)>;

    // Nothing when the watch cannot be had: without a thread, or without notices of the folder's
    // changes (no inotify), when the caller must look for new devices itself.
    static std::shared_ptr<InputWatch> Start(const std::filesystem::path& folder, Wake wake);
    ~InputWatch();
    InputWatch(const InputWatch&) = delete;
    InputWatch& operator=(const InputWatch&) = delete;

    // Watches a file open for reading without blocking, under a key of the caller's; the watch
    // owns it from now on and closes it when it is forgotten, when it fails or at the end.
    void Add(int key, int file);
    void Forget(int key);
    // Ends the watch: once this returns, `wake` is not called again.
    void Stop();

private:
    InputWatch(int bell, int notices, std::filesystem::path folder, Wake wake);
    void Run();
    void Ring();
    // Reads the notices that came; whether the folder's files came, went or changed.
    bool ReadNotices();
    void WatchFolder();

    const int bell;     // an event counter that interrupts the thread's wait
    const int notices;  // the notices of the folder and its parent
    const std::filesystem::path folder;
    const Wake wake;
    int folderWatch = -1;  // the thread's, as the one below: -1 while there is no folder
    int parentWatch = -1;
    std::mutex mutex;
    std::condition_variable ended;
    std::map<int, int> files;  // key -> file
    std::vector<int> closing;  // files forgotten, for the thread to close once it no longer waits on them
    bool stopping = false;
    bool done = false;
};

}  // namespace device
