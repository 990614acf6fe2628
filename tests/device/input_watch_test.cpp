// The watch over the controllers' device files, with pipes standing for the device files and a
// folder of the test's own for the folder of device files.
#include "device/src/input_watch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/device_fixture.h"

namespace {

using namespace std::chrono_literals;

class InputWatchTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        folder = root / "input";
        std::filesystem::create_directories(folder);
        watch = device::InputWatch::Start(folder, [this](bool plugged) {
            std::lock_guard lock(mutex);
            wakes.push_back(plugged);
            woken.notify_all();
        });
        ASSERT_TRUE(watch);
    }

    void TearDown() override {
        if (watch) watch->Stop();
        for (int end : writeEnds) close(end);
        DeviceTest::TearDown();
    }

    // A pipe whose reading end the watch takes as a device file; its writing end.
    int AddFile(int key) {
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
        watch->Add(key, ends[0]);
        writeEnds.push_back(ends[1]);
        return ends[1];
    }

    // The wakes that came within `within`, once one has come or the time is up; taken away.
    std::vector<bool> Wakes(std::chrono::milliseconds within = 2000ms) {
        std::unique_lock lock(mutex);
        woken.wait_for(lock, within, [this] { return !wakes.empty(); });
        lock.unlock();
        std::this_thread::sleep_for(100ms);  // a watch that spun would wake again meanwhile
        lock.lock();
        return std::exchange(wakes, {});
    }

    std::filesystem::path folder;
    std::shared_ptr<device::InputWatch> watch;
    std::vector<int> writeEnds;
    std::mutex mutex;
    std::condition_variable woken;
    std::vector<bool> wakes;
};

TEST_F(InputWatchTest, InputWakesOnceAndTheWatchSleepsAgain) {
    const int file = AddFile(1);
    EXPECT_EQ(Wakes(200ms), std::vector<bool>{}) << "nothing woke it";
    ASSERT_EQ(write(file, "input", 5), 5);
    EXPECT_EQ(Wakes(), std::vector<bool>{false}) << "one wake, its input read";
    ASSERT_EQ(write(file, "more", 4), 4);
    EXPECT_EQ(Wakes(), std::vector<bool>{false});
}

TEST_F(InputWatchTest, AFileThatFailsWakesOnceAndIsDropped) {
    const int file = AddFile(1);
    close(file);
    writeEnds.clear();
    EXPECT_EQ(Wakes(), std::vector<bool>{false}) << "its end is seen once, not for ever";
}

TEST_F(InputWatchTest, AFileForgottenOrAfterTheStopWakesNothing) {
    const int forgotten = AddFile(1);
    const int kept = AddFile(2);
    watch->Forget(1);
    ASSERT_EQ(write(forgotten, "x", 1), 1);
    EXPECT_EQ(Wakes(300ms), std::vector<bool>{});
    watch->Stop();
    ASSERT_EQ(write(kept, "x", 1), 1);
    EXPECT_EQ(Wakes(300ms), std::vector<bool>{});
    watch.reset();
}

TEST_F(InputWatchTest, AFileComingOrGoingInTheFolderIsAPlug) {
    std::ofstream(folder / "event7") << "";
    EXPECT_EQ(Wakes(), std::vector<bool>{true}) << "made";
    std::filesystem::remove(folder / "event7");
    EXPECT_EQ(Wakes(), std::vector<bool>{true}) << "removed";
}

// The folder of device files removed and made again, or made only after the start, is watched
// from then on: what is plugged in later is still seen.
TEST_F(InputWatchTest, AFolderMadeAgainOrLateIsWatched) {
    std::filesystem::remove(folder);
    Wakes();  // its going may wake it
    std::filesystem::create_directory(folder);
    EXPECT_EQ(Wakes(), std::vector<bool>{true}) << "made again";
    std::ofstream(folder / "event3") << "";
    EXPECT_EQ(Wakes(), std::vector<bool>{true}) << "a file in the folder made again";

    watch->Stop();
    const std::filesystem::path late = root / "late";
    watch = device::InputWatch::Start(late, [this](bool plugged) {
        std::lock_guard lock(mutex);
        wakes.push_back(plugged);
        woken.notify_all();
    });
    ASSERT_TRUE(watch);
    std::filesystem::create_directory(late);
    EXPECT_EQ(Wakes(), std::vector<bool>{true}) << "made after the start";
    std::ofstream(late / "event4") << "";
    EXPECT_EQ(Wakes(), std::vector<bool>{true}) << "a file in the folder made after the start";
}

// A watch that could not have the folder's notices would never see a controller plugged in:
// none is had then, and the caller looks for new controllers itself. (With one descriptor to
// spare, the watch has its notices or its bell, not both.)
TEST_F(InputWatchTest, NoWatchWithoutTheFoldersNotices) {
    // The fixture's own watch is running (its thread answers a touched file) before the limit
    // falls: a thread that starts while the process has no descriptor to spare trips the
    // sanitizers' own checks.
    const int end = AddFile(1);
    ASSERT_EQ(write(end, "x", 1), 1);
    ASSERT_FALSE(Wakes().empty());
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit spare = before;
    spare.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &spare), 0);
    const std::shared_ptr<device::InputWatch> starved = device::InputWatch::Start(folder, [](bool) {});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_FALSE(starved);
    if (starved) starved->Stop();
}

}  // namespace
