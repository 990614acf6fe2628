// The pop's frames are those of the popped colour, small and large alike.
#include "tests/game/play_fixture.h"

using PopFrames = PlayTest;

// Row 20 of the set holds the small frames, expected for a pair, and row 40 the large ones,
// expected for ten bubbles. Colour picks the column, so colour 3 popped as a pair must match the
// 20 x 20 area at (60, 20).
TEST_F(PopFrames, ShowThePoppedColour) {
    struct Case {
        int bubbles, frameRow;
    } cases[] = {{2, 20}, {10, 40}};
    for (int color = 0; color < kColorCount; ++color) {
        for (const Case& c : cases) {
            ClearSelection();
            LayBoard({std::string(c.bubbles, static_cast<char>('A' + color))});
            SelectAt(0, 0);
            PrepareBubbleSet();
            AnimatePop(dc, color);
            const Cell& cell = CellAt(0, 0);
            EXPECT_TRUE(ShowsSetArea(cell.x, cell.y, 20 * color, c.frameRow, 20, 20))
                << "colour " << color << ", " << c.bubbles << " bubbles";
        }
    }
}

// The modulo keeps the neighbours' colours different from the pair's: the last colour wraps round
// to A beside it and B below, so exactly two bubbles pop.
TEST_F(PopFrames, ATappedGroupShowsTheFramesOfItsColourWhileItPops) {
    for (int color = 0; color < kColorCount; ++color) {
        const std::string pair(2, static_cast<char>('A' + color));
        const char other = static_cast<char>('A' + (color + 1) % kColorCount);
        Deal({pair + other, std::string(3, static_cast<char>('A' + (color + 2) % kColorCount))});
        bool shown = false;
        // Queued before the taps because the pause falls inside the second one, before that tap
        // returns.
        headless::WhenSleeping([this, color, &shown] {
            shown = ShowsSetArea(CellAt(0, 0).x, CellAt(0, 0).y, 20 * color, 20, 20, 20) &&
                    ShowsSetArea(CellAt(1, 0).x, CellAt(1, 0).y, 20 * color, 20, 20, 20);
        });
        TapCellAt(0, 0);
        TapCellAt(0, 0);
        ASSERT_EQ(CurrentScore(), 2) << "colour " << color << " popped";
        EXPECT_TRUE(shown) << "the small frames of colour " << color << " during the pause";
    }
}
