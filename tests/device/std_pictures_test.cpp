// The device's standard small colour pictures, as the command bars load them.
#include <memory>

#include "device/inspect.h"
#include "tests/support/device_fixture.h"

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr int kCount = 15;
constexpr int kSide = 16;

// Owns the bitmap handle for one test and deletes it at the end. Copying is disabled because a
// second copy would delete the same handle again.
struct Pictures {
    Pictures() : handle(LoadBitmapW(HINST_COMMCTRL, u"STD_SMALL_COLOR")), pixels(device::BitmapOf(handle)) {}
    ~Pictures() { DeleteObject(handle); }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // The pictures lie side by side in one strip, so picture 2 at x 3 is column 2 * 16 + 3 = 35.
    // An x outside 0 to 15 would land in a neighbouring picture.
    COLORREF At(int picture, int x, int y) const { return pixels->At(picture * kSide + x, y); }

    // Must stay declared before pixels: members are initialised in this order, and pixels is
    // looked up from the handle.
    HBITMAP handle;
    std::shared_ptr<device::Bitmap> pixels;
};

}  // namespace

using StdPictures = DeviceTest;

TEST_F(StdPictures, FifteenPicturesOfSixteenPixelsInTwentyFourBits) {
    Pictures pictures;
    ASSERT_NE(pictures.handle, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(pictures.handle, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, kCount * kSide);
    EXPECT_EQ(info.bmHeight, kSide);
    EXPECT_EQ(info.bmBitsPixel, 24);
}

TEST_F(StdPictures, EachShowsSomethingOnTheTransparentKeyAndNoTwoAreAlike) {
    Pictures pictures;
    ASSERT_TRUE(pictures.pixels);
    for (int p = 0; p < kCount; ++p) {
        int key = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) key += pictures.At(p, x, y) == kKey;
        EXPECT_GT(key, 0) << "picture " << p << " leaves nothing of the bar showing";
        // Of 256 pixels fewer than 216 may be the key, so at least 41 must be drawn.
        EXPECT_LT(key, kSide * kSide - 40) << "picture " << p << " is (almost) empty";
        // Comparing only with earlier pictures covers each pair once.
        for (int q = 0; q < p; ++q) {
            bool same = true;
            for (int y = 0; y < kSide && same; ++y)
                for (int x = 0; x < kSide && same; ++x) same = pictures.At(p, x, y) == pictures.At(q, x, y);
            EXPECT_FALSE(same) << "pictures " << q << " and " << p;
        }
    }
}

TEST_F(StdPictures, UndoPointsLeftAndRedoIsItsMirrorImage) {
    Pictures pictures;
    ASSERT_TRUE(pictures.pixels);
    const int undo = STD_UNDO, redo = STD_UNDO + 1;
    // The arrow's head is its leftmost ink, in the upper half.
    int leftmost = kSide, leftmostRow = -1;
    // Rows run from the top and only a smaller x replaces the find, so a tie keeps the uppermost
    // row. Without ink leftmost stays 16 and fails the first check below.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (pictures.At(undo, x, y) != kKey && x < leftmost) leftmost = x, leftmostRow = y;
    EXPECT_LE(leftmost, 1);
    EXPECT_LT(leftmostRow, kSide / 2);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            ASSERT_EQ(pictures.At(redo, x, y), pictures.At(undo, kSide - 1 - x, y)) << x << "," << y;
}
