// The statistics dialog, its reset, and the About dialog.
#include <fstream>

#include "dialogs/statistics_dialog.h"
#include "resources/resource.h"
#include "tests/game/play_fixture.h"

namespace {

// Reads the dialog through its controls while it runs, so the tests compare the text on show and
// not the records behind it.
class Statistics : public PlayTest {
protected:
    // The twelve values of the open statistics dialog, style by style.
    static std::vector<std::u16string> Values(HWND dialog) {
        std::vector<std::u16string> values;
        // Relies on the control ids being consecutive, three to a style: games, average, high
        // score.
        for (int id = IDC_STANDARD_GAMES; id <= IDC_BIG_SHIFT_HIGH_SCORE; ++id)
            values.push_back(ControlText(dialog, id));
        return values;
    }

    std::vector<std::u16string> Shown() {
        std::vector<std::u16string> shown;
        // Queued before the dialog opens, because the call below returns only once the dialog has
        // closed; the callback reads the controls and then presses OK.
        headless::WhenIdle([&shown] {
            shown = Values(GetActiveWindow());
            SendMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
        });
        ShowStatisticsDialog(window, IDM_STATISTICS, nullptr, 0);
        return shown;
    }
};

}  // namespace

TEST_F(Statistics, EachStyleShowsGamesAverageAndHighScore) {
    // Three games with a total of 250 average 250 / 3 = 83.33, shown as 83; 140 is the high score.
    styleStats.styles[Standard] = {3, 140, 250, 42, 30, {}};
    styleStats.styles[BigShift] = {1, 77, 77, 12, 9, {}};
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"3", u"83", u"140", u"0", u"0", u"0", u"0", u"0", u"0", u"1",
                                                    u"77", u"77"}));
    // Only the averages gain two decimals, and a style without games shows 0.00.
    options.decimalAverage = 1;
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"3", u"83.33", u"140", u"0", u"0.00", u"0", u"0", u"0.00", u"0",
                                                    u"1", u"77.00", u"77"}));
}

TEST_F(Statistics, AResetAnsweredNoKeepsTheDialogAndTheNumbers) {
    styleStats.styles[Shift] = {2, 50, 90, 6, 4, {}};
    const StyleStats before = styleStats;
    bool stillOpen = false;
    std::u16string asked;
    // The three callbacks run in turn: the first presses Reset, the second answers the question
    // this brings up, and the third finds the statistics dialog active again and closes it.
    headless::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, IDC_RESET, 0); });
    headless::WhenIdle([&] {
        asked = ActiveTitle();
        SendMessageW(GetActiveWindow(), WM_COMMAND, IDNO, 0);
    });
    headless::WhenIdle([&] {
        stillOpen = ActiveTitle() == u"Globbolino 战况";
        SendMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
    ShowStatisticsDialog(window, IDM_STATISTICS, nullptr, 0);
    EXPECT_EQ(asked, u"重置战况?");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(std::memcmp(&styleStats, &before, sizeof before), 0);
}

TEST_F(Statistics, AResetAnsweredYesClearsEveryRecordSavesAndCloses) {
    // Nonzero values everywhere, so that a record or field the reset missed would show up in the
    // comparison.
    for (StyleRecord& record : styleStats.styles) record = {9, 9, 9, 9, 9, {}};
    headless::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, IDC_RESET, 0); });
    // No OK is queued after this answer: the dialog has to close by itself for the call below to
    // return.
    headless::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, IDYES, 0); });
    ShowStatisticsDialog(window, IDM_STATISTICS, nullptr, 0);
    const StyleStats empty{};
    EXPECT_EQ(std::memcmp(&styleStats, &empty, sizeof empty), 0) << "all 16 records, best moves and moves too";
    std::ifstream file(root / "Windows" / "Globbolino.dat", std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Stops the test before the iterator below could run past a shorter file; the range checked is
    // the last 13312 - 12672 = 640 bytes.
    ASSERT_EQ(bytes.size(), 13312u);
    EXPECT_TRUE(std::all_of(bytes.begin() + 12672, bytes.end(), [](char b) { return b == 0; })) << "saved at once";
    EXPECT_EQ(Shown(), std::vector<std::u16string>(12, u"0"));
}

TEST_F(Statistics, HelpOpensAtEachDialogsTopic) {
    struct Case {
        std::function<void()> open;
        std::u16string topic;
    } cases[] = {
        {[&] { ShowStatisticsDialog(window, IDM_STATISTICS, nullptr, 0); }, u"file:globbolino.htm#statistics"},
        {[&] { ShowAboutDialog(window, IDM_ABOUT, nullptr, 0); }, u"file:globbolino.htm"},
    };
    for (const Case& c : cases) {
        headless::WhenIdle([] {
            SendMessageW(GetActiveWindow(), WM_HELP, 0, 0);
            SendMessageW(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
        });
        c.open();
        // Guards the call of back() on the next line, which needs a nonempty list.
        ASSERT_FALSE(headless::ProgramsStarted().empty());
        EXPECT_EQ(headless::ProgramsStarted().back(), u"peghelp.exe " + c.topic);
        EXPECT_EQ(GetActiveWindow(), window) << "closed";
    }
}
