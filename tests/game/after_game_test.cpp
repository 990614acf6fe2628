// What the player sees once a game has ended and before the next one is dealt.
#include "dialogs/statistics_dialog.h"
#include "tests/game/options_fixture.h"
#include "tests/game/player_taps.h"

namespace {

class AfterTheGame : public OptionsDialog {
protected:
    // A game in the style whose last pop, of the bottom row, scores by the board's width.
    void PlayToTheEnd(int32_t style, int width) {
        Deal({std::string("BCBCB", width), std::string("DEDED", width), std::string(width, 'A')}, style);
        TapCellAt(0, 2);
        headless::WhenIdle([] { player::TapOk(); });
        TapCellAt(0, 2);
        ASSERT_EQ(gameStatus.gameInProgress, 0) << "style " << style;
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
    PlayToTheEnd(Standard, 2);
    const std::vector<COLORREF> standard = StyleNameArea();
    headless::WhenIdle([] { player::TapControl(GetActiveWindow(), IDC_STYLE); });
    headless::WhenIdle([] { player::TapListEntry(GetActiveWindow(), IDC_STYLE, BigShift); });
    headless::WhenIdle([] { player::TapOk(); });
    ShowOptionsDialog(window, IDM_OPTIONS, nullptr, 0);
    ASSERT_EQ(options.gameStyle, BigShift);
    EXPECT_NE(StyleNameArea(), standard) << "the next game's style is named";
    EXPECT_TRUE(ShowsTheRecords());
}

TEST_F(AfterTheGame, TheStatisticsShowEachGameInTheRowOfItsStyle) {
    // Two A and four bubbles left with their bonus of 20; then three, four and five A.
    for (int32_t style : {Standard, Continuous, Shift, BigShift}) PlayToTheEnd(style, 2 + style);
    std::vector<std::u16string> shown;
    headless::WhenIdle([&shown] {
        for (int id = IDC_STANDARD_GAMES; id <= IDC_BIG_SHIFT_HIGH_SCORE; ++id)
            shown.push_back(ControlText(GetActiveWindow(), id));
        player::TapOk();
    });
    ShowStatisticsDialog(window, IDM_STATISTICS, nullptr, 0);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"1", u"22", u"22", u"1", u"6", u"6", u"1", u"12", u"12", u"1",
                                                  u"20", u"20"}))
        << "games, average and high score of standard, continuous, shift and big shift";
}
