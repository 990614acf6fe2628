// Cells, pop frames and minis drawn from the bubble set.
#include <algorithm>
#include <fstream>

#include "resources/resource.h"
#include "tests/game/screen_fixture.h"

using BubbleSet = ScreenTest;

namespace {
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
}  // namespace

// The scan takes in one pixel beyond each side of the 20 x 20 cell, 22 x 22 in all, so a blank
// that is too large or shifted by one fails as surely as one that is too small.
TEST_F(BubbleSet, ABlankCellFillsExactlyItsSquare) {
    LayBoard({"AAA", "AAA", "AAA"});
    Fill(kRed);
    PrepareBubbleSet();
    DrawCell(dc, 1, 1, kindBlank);
    const Cell& cell = CellAt(1, 1);
    for (int y = cell.y - 1; y <= cell.y + 20; ++y) {
        for (int x = cell.x - 1; x <= cell.x + 20; ++x) {
            const bool inside = x >= cell.x && x < cell.x + 20 && y >= cell.y && y < cell.y + 20;
            ASSERT_EQ(Pixel(x, y), inside ? kWhite : kRed) << x << "," << y;
        }
    }
}

// The set holds the 20 x 20 bubbles side by side from the top and the 14 x 14 minis in a row from
// y = 60. Colour 3, for instance, is taken from (60, 0) and its mini from (42, 60).
TEST_F(BubbleSet, EachColourComesFromItsArea) {
    LayBoard({"ABCDE"});
    PrepareBubbleSet();
    for (int color = 0; color < kColorCount; ++color) {
        DrawCell(dc, color, 0, color);
        EXPECT_TRUE(ShowsSetArea(CellAt(color, 0).x, CellAt(color, 0).y, 20 * color, 0, 20, 20)) << color;
        DrawMiniBubble(dc, color, 100, 200);
        EXPECT_TRUE(ShowsSetArea(100, 200, 14 * color, 60, 14, 14)) << color;
    }
    // Were the bubbles alike, the checks above would pass even for the wrong area. The two points
    // are the centres of the fifth bubble and the first.
    EXPECT_NE(SetPixelAt(90, 10), SetPixelAt(10, 10)) << "the colour set has five different bubbles";
}

TEST_F(BubbleSet, APopShowsTheSmallFrameUpToNineAndTheLargeOneFromTen) {
    struct Case {
        std::vector<std::string> rows;
        int frameRow;
        std::string sound;
    } cases[] = {
        {{"AAAAAAAAAB"}, 20, "resource wav_pop"},     // 9 bubbles
        {{"AAAAAAAAAA"}, 40, "resource wav_woopop"},  // 10
    };
    for (const Case& c : cases) {
        ClearSelection();  // the count of the last case's group goes with it
        LayBoard(c.rows);
        SelectAt(0, 0);
        // The frame and the sound depend on this count, so a wrong selection must stop the test
        // here. The B in the first case ends the group at nine.
        ASSERT_EQ(selectedCount, static_cast<int>(std::count(c.rows[0].begin(), c.rows[0].end(), 'A')));
        PrepareBubbleSet();
        const uint64_t before = headless::Now();
        AnimatePop(dc, 0);
        EXPECT_EQ(headless::Now() - before, 200u) << "the frames stay a moment";
        // The group is colour 0, so its frame is at the left edge of the set and only the frame's
        // row changes: 20 for the small one, 40 for the large.
        EXPECT_TRUE(ShowsSetArea(CellAt(0, 0).x, CellAt(0, 0).y, 0, c.frameRow, 20, 20)) << c.frameRow;
        EXPECT_EQ(headless::SoundsPlayed().back(), c.sound);
    }
}

TEST_F(BubbleSet, WithoutExplosionsAPopOnlySounds) {
    options.showExplosion = 0;
    LayBoard({"AA"});
    SelectAt(0, 0);
    // Painted after the selection, so that red covers whatever was drawn before and only
    // AnimatePop could change the pixel.
    Fill(kRed);
    PrepareBubbleSet();
    const uint64_t before = headless::Now();
    AnimatePop(dc, 0);
    EXPECT_EQ(headless::Now(), before);
    EXPECT_EQ(Pixel(CellAt(0, 0).x + 10, CellAt(0, 0).y + 10), kRed);
    EXPECT_EQ(headless::SoundsPlayed().back(), "resource wav_pop");
}

TEST_F(BubbleSet, RedrawingTheSelectionDrawsOnlySelectedCells) {
    LayBoard({"AAB"});
    Fill(kRed);
    RedrawSelectedCells(dc);
    EXPECT_EQ(Pixel(CellAt(0, 0).x + 10, CellAt(0, 0).y + 10), kRed) << "nothing selected, nothing drawn";
    // Selecting one A takes in its equal neighbour, so the second cell must be redrawn while the B
    // stays red.
    SelectAt(0, 0);
    RedrawSelectedCells(dc);
    EXPECT_TRUE(ShowsSetArea(CellAt(1, 0).x, CellAt(1, 0).y, 0, 0, 20, 20));
    EXPECT_EQ(Pixel(CellAt(2, 0).x + 10, CellAt(2, 0).y + 10), kRed);
}

// Index 0 is the colour set, 1 the grey one and 2 the player's file. An index of -1, or 2 with no
// file at the path, ends up with the colour set.
TEST_F(BubbleSet, TheIndexChoosesTheSetAndAMissingFileFallsBackToColour) {
    struct Case {
        int32_t index;
        const char* file;  // in \My Documents, or none
        bool grey;
    } cases[] = {{0, nullptr, false}, {-1, nullptr, false}, {1, nullptr, true}, {2, nullptr, false},
                 {2, "tiles.bmp", true}};
    // A player's own set: a copy of the grey one as a file.
    HRSRC grey = FindResourceW(nullptr, BUBBLESET_GRAY, RT_BITMAP);
    ASSERT_NE(grey, nullptr);
    const auto* dib = static_cast<const char*>(LockResource(LoadResource(nullptr, grey)));
    const DWORD size = SizeofResource(nullptr, grey);
    {
        // The inner block closes the file, so its bytes are written out before LoadBubbleSet reads
        // it.
        std::ofstream file(root / "My Documents" / "tiles.bmp", std::ios::binary);
        const uint32_t fileSize = 14 + size;
        // A bitmap resource lacks the 14-byte file header, which is written here. The pixels start
        // after that header, the 40-byte info header and 256 palette entries of 4 bytes: 14 + 40 +
        // 1024 = 1078.
        const uint32_t bits = 14 + 40 + 256 * 4;
        file.write("BM", 2);
        file.write(reinterpret_cast<const char*>(&fileSize), 4);
        file.write("\0\0\0\0", 4);
        file.write(reinterpret_cast<const char*>(&bits), 4);
        file.write(dib, size);
    }
    for (const Case& c : cases) {
        bubbleBitmap = nullptr;  // the set is loaded afresh
        options.bubbleSetIndex = c.index;
        StringCchCopyW(options.customSetPath, MAX_PATH, c.file ? u"\\My Documents\\tiles.bmp" : u"\\My Documents\\gone.bmp");
        LoadBubbleSet();
        BITMAP info{};
        ASSERT_NE(GetObjectW(bubbleBitmap, sizeof info, &info), 0) << c.index;
        EXPECT_EQ(info.bmWidth, 100);
        EXPECT_EQ(info.bmHeight, 74);
        // Both sets measure 100 x 74, so the depth is what tells them apart: 8 bits for grey, 24
        // for colour.
        EXPECT_EQ(info.bmBitsPixel, c.grey ? 8 : 24) << "index " << c.index;
    }
}
