// What the desktop remembers of its window: whatever the settings file holds, only the parts
// it states well are taken, and a file that cannot be read or written is no trouble.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "device/src/sdl_window.h"

namespace {

using device::WindowPlace;

// Each expected place lists x, y, width, height, maximized, fullscreen, filled and crisp in that
// order, and {} stands for a part with no usable line. A number must be the whole value and fit:
// 1e3, a leading space and 2147483648, one past the largest 32-bit int, all leave their part
// unset. A bad later line also undoes a good earlier one, so width=500 then width=junk gives no
// width.
TEST(WindowPlace, TakesOnlyTheLinesItUnderstands) {
    const struct {
        std::string text;
        WindowPlace place;
    } cases[] = {
        {"x=10\ny=-20\nwidth=500\nheight=660\nmaximized=0\nfullscreen=1\nfit=fill\ndrawing=crisp\n",
         {10, -20, 500, 660, false, true, true, true}},
        {"width=500\r\nheight=660\r\nmaximized=1\r\nfit=whole\r\ndrawing=pixels\r\n", {{}, {}, 500, 660, true, false, false, false}},
        {"", {}},
        {std::string("\0", 1) + "\xff\x89PNG\r\n==\nwidth=\nheight=-\nx=1e3\ny= 5\n", {}},
        {"width=99999999999999999999\nheight=4000000000\nx=-99999999999\ny=2147483648\n", {}},
        {"width=0\nheight=-3\nfullscreen=yes\nmaximized=2\nfit=both\ndrawing=sharp\nDrawing=crisp\ndrawing=\n", {}},
        {"width=500\nwidth=junk\n", {}},  // the last line of a name counts
        {"drawing=crisp\nsmoothing=8\n", {{}, {}, {}, {}, false, false, {}, true}},  // an unknown line is ignored
    };
    for (const auto& c : cases) EXPECT_EQ(device::ParseWindowPlace(c.text), c.place) << c.text;
}

TEST(WindowPlace, FileRoundTripsAndBadFilesAreNothing) {
    const std::filesystem::path root =
        std::filesystem::path(testing::TempDir()) / ("globbolino-place-" + std::to_string(getpid()));
    // A folder left by an earlier run with the same process id would break the check that no file
    // gives an empty place.
    std::filesystem::remove_all(root);
    const std::filesystem::path file = root / "globbolino" / "window";
    EXPECT_EQ(device::ReadWindowPlace(file), WindowPlace{}) << "no file";

    const WindowPlace place{100, 50, 500, 660, true, false, true, true};
    ASSERT_TRUE(device::WriteWindowPlace(file, place)) << "the folder is made";
    EXPECT_EQ(device::ReadWindowPlace(file), place);

    // The width line is well formed, so an empty result shows that the length rules out the whole
    // file. The temporary stream closes at the semicolon, before the read.
    std::ofstream(file, std::ios::trunc) << std::string(5000, 'x') << "\nwidth=500\n";
    EXPECT_EQ(device::ReadWindowPlace(file), WindowPlace{}) << "a file far too long for settings";

    std::filesystem::remove(file);
    // The inner folder keeps the one at the file's path from being empty, so a plain remove or
    // rename cannot replace it.
    std::filesystem::create_directories(file / "inside");
    EXPECT_EQ(device::ReadWindowPlace(file), WindowPlace{}) << "a folder in its place";
    EXPECT_FALSE(device::WriteWindowPlace(file, place));
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside")) << "the folder is left alone";
    std::filesystem::remove_all(root);
}

}  // namespace
