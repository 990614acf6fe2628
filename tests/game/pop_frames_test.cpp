// The pop's frames are those of the popped colour, small and large alike.
#include "tests/game/screen_fixture.h"

using PopFrames = ScreenTest;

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
