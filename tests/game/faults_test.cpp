// Faults of the device around a game being played: a folder that turns read-only or runs full,
// no fonts at all. The game plays on, says nothing, loses nothing it saved, and saves again
// once the fault is gone.
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>

#include "device/inspect.h"
#include "tests/game/play_fixture.h"

namespace {

// The device's \Windows folder on a small file system of its own, which a test can make
// read-only or full. Needs root; the tests skip without it.
class SmallFolder {
public:
    explicit SmallFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        mounted_ = geteuid() == 0 && mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallFolder() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    bool Remount(const char* options, unsigned long flags = 0) {
        return mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | flags, options) == 0;
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

class Faults : public PlayTest {
protected:
    std::vector<char> SavedFile() const {
        std::ifstream in(root / "Windows" / "Globbolino.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    int32_t SavedScore() const {
        const std::vector<char> bytes = SavedFile();
        int32_t score = -1;
        if (bytes.size() == 13312) std::memcpy(&score, bytes.data() + 9700, 4);
        return score;
    }

    // Two pops to make: the pairs in the left column and in the right one.
    void DealTwoPops() {
        Deal({"ABCDA", "ACDBA", "BDCBC", "CBDCD"});
        SaveState();
    }
};

}  // namespace

TEST_F(Faults, AReadOnlyFolderKeepsTheLastSaveUntilItIsWritableAgain) {
    SmallFolder windows(root / "Windows");
    if (!windows.Mounted()) GTEST_SKIP() << "needs root to mount a folder of its own";
    DealTwoPops();
    ASSERT_EQ(SavedScore(), 0);
    ASSERT_TRUE(windows.Remount("size=64k", MS_RDONLY));
    TapCellAt(0, 0);
    TapCellAt(0, 0);
    EXPECT_EQ(CurrentScore(), 2) << "the game plays on";
    EXPECT_EQ(SavedScore(), 0) << "the last save is kept whole";
    ASSERT_TRUE(windows.Remount("size=64k"));
    TapCellAt(4, 0);
    TapCellAt(4, 0);
    EXPECT_EQ(SavedScore(), 4) << "saved again once the folder is writable";
}

TEST_F(Faults, AFullFolderKeepsTheLastSaveUntilThereIsRoomAgain) {
    SmallFolder windows(root / "Windows");
    if (!windows.Mounted()) GTEST_SKIP() << "needs root to mount a folder of its own";
    DealTwoPops();
    ASSERT_EQ(SavedScore(), 0);
    // Room for the state file and not one more copy of it.
    ASSERT_TRUE(windows.Remount("size=20k"));
    TapCellAt(0, 0);
    TapCellAt(0, 0);
    EXPECT_EQ(CurrentScore(), 2);
    EXPECT_EQ(SavedScore(), 0);
    EXPECT_FALSE(std::filesystem::exists(root / "Windows" / "Globbolino.dat.new")) << "the half save is gone";
    ASSERT_TRUE(windows.Remount("size=64k"));
    TapCellAt(4, 0);
    TapCellAt(4, 0);
    EXPECT_EQ(SavedScore(), 4);
}

TEST_F(Faults, WithoutAnyFontTheGamePlaysOnAndSaves) {
    const std::filesystem::path config = root / "no-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    device::ResetTextService();
    DealTwoPops();
    TapCellAt(0, 0);
    headless::AdvanceClock(100);
    EXPECT_EQ(scoreBubbleShown, 1);
    TapCellAt(0, 0);
    PaintMainWindow(window);
    EXPECT_EQ(SavedScore(), 2);
    unsetenv("FONTCONFIG_FILE");
    device::ResetTextService();
}
