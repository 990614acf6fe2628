// What the player sees once a game has ended and before the next one is dealt.
#include "tests/game/options_fixture.h"
#include "tests/game/player_taps.h"

namespace {

class AfterTheGame : public OptionsDialog {
protected:
    // The last pair goes; the result dialog's OK leaves the finished board showing.
    void FinishAGame(int32_t style) {
        Deal({"AB", "CD", "AA"}, style);
        TapCellAt(0, 2);
        headless::WhenIdle([] { player::TapOk(); });
        TapCellAt(0, 2);
        ASSERT_EQ(gameStatus.gameInProgress, 0);
    }

    // The header's right part, where the style's name stands.
    std::vector<COLORREF> StyleNameArea() const {
        std::vector<COLORREF> pixels;
        for (int y = 3; y < 18; ++y)
            for (int x = 112; x < 240; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    }
};

}  // namespace

TEST_F(AfterTheGame, ANewStyleChosenInTheOptionsIsNamedInTheHeader) {
    FinishAGame(Standard);
    const std::vector<COLORREF> standard = StyleNameArea();
    headless::WhenIdle([] { player::TapControl(GetActiveWindow(), IDC_STYLE); });
    headless::WhenIdle([] { player::TapListEntry(GetActiveWindow(), IDC_STYLE, BigShift); });
    headless::WhenIdle([] { player::TapOk(); });
    ShowOptionsDialog(window, IDM_OPTIONS, nullptr, 0);
    ASSERT_EQ(options.gameStyle, BigShift);
    EXPECT_NE(StyleNameArea(), standard) << "the next game's style is named";
    EXPECT_TRUE(ShowsTheRecords());
}
