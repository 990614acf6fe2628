// The colours of the header: the score's label and the style's name in blue, the score itself
// in black.
#include <algorithm>

#include "tests/game/play_fixture.h"

namespace {

using HeaderColours = PlayTest;

enum class Ink { None, Blue, Black };

// Text drawn smooth on white: blue ink keeps its blue above the other two, black ink is grey.
Ink InkOf(COLORREF pixel) {
    const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
    if (b - std::max(r, g) > 60) return Ink::Blue;
    if (std::max({r, g, b}) < 100 && b - std::max(r, g) < 30) return Ink::Black;
    return Ink::None;
}

}  // namespace

TEST_F(HeaderColours, TheLabelAndTheStyleAreBlueAndTheScoreBlack) {
    Deal({"AAB", "CDE", "CDE"});
    TapCellAt(0, 0);
    TapCellAt(0, 0);
    ASSERT_EQ(CurrentScore(), 2);
    // Across the score's part of the header the blue label comes first, then the black score.
    int lastBlue = -1, firstBlack = 106, blues = 0, blacks = 0;
    for (int x = 0; x < 106; ++x) {
        for (int y = 0; y < 20; ++y) {
            const Ink ink = InkOf(Pixel(x, y));
            if (ink == Ink::Blue) lastBlue = x, ++blues;
            if (ink == Ink::Black) firstBlack = std::min(firstBlack, x), ++blacks;
        }
    }
    EXPECT_GT(blues, 0) << "the label is blue";
    EXPECT_GT(blacks, 0) << "the score is black";
    EXPECT_LT(lastBlue, firstBlack) << "the label before the score";
    int nameBlues = 0, nameBlacks = 0;
    for (int x = 112; x < 240; ++x) {
        for (int y = 0; y < 20; ++y) {
            nameBlues += InkOf(Pixel(x, y)) == Ink::Blue;
            nameBlacks += InkOf(Pixel(x, y)) == Ink::Black;
        }
    }
    EXPECT_GT(nameBlues, 0) << "the style's name is blue";
    EXPECT_EQ(nameBlacks, 0) << "the style's name is blue";
}
