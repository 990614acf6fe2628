// What the player sees after each kind of move: the screen the game drew along the way is the
// screen a repaint of the records draws, with nothing stale left on it and nothing missing.
#include "tests/game/play_fixture.h"

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

// A game played by taps, its steps open to the table of moves below.
class Play : public PlayTest {
public:
    using PlayTest::Deal;
    using PlayTest::TapCellAt;
    using PlayTest::TapScreen;
    HWND Window() const { return window; }

    // A selection of the pair at the top left, with its score bubble showing.
    void SelectTopLeftPair() {
        TapCellAt(0, 0);
        headless::AdvanceClock(kSelectionTimerDelay);
        ASSERT_EQ(scoreBubbleShown, 1);
    }
};

struct Move {
    const char* name;
    void (*play)(Play&);
};

void PrintTo(const Move& move, std::ostream* out) { *out << move.name; }

class ScreenAfter : public Play, public testing::WithParamInterface<Move> {};

// A board of the full size, its colours shifted by `shift`, with pairs only at the top left
// and the bottom right.
std::vector<std::string> FullBoard(int shift) {
    std::vector<std::string> rows(12, std::string(11, '.'));
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 11; ++c) rows[r][c] = static_cast<char>('A' + (c + 2 * r + shift) % 5);
    rows[0][1] = rows[0][0];
    rows[11][10] = rows[10][10];
    return rows;
}

// The tap beside the board: the middle of the header.
void TapTheHeader(Play& test) { test.TapScreen(120, 10 + headless::kBarHeight); }

const Move kMoves[] = {
    {"APopWithTheBubbleShowing",
     [](Play& test) {
         test.Deal(FullBoard(0));
         test.SelectTopLeftPair();
         test.TapCellAt(0, 0);
         ASSERT_EQ(CurrentScore(), 2);
     }},
    {"APopThatRefillsFromTheFeed",
     [](Play& test) {
         test.Deal({"CAB.", "CDBC", "CDEC"}, Continuous);
         for (int k = 0; k < kFeedColumns; ++k)
             for (int e = 0; e < 3; ++e) gameState.feed.columns[k][e] = e <= k % 3 ? (k + e) % 5 : kNoColor;
         InvalidateRect(test.Window(), nullptr, FALSE);
         headless::RunUntilIdle();
         test.TapCellAt(0, 1);
         test.TapCellAt(0, 1);
         ASSERT_EQ(gameState.feedIndex, 1);
     }},
    {"ATapBesideTheSelection",
     [](Play& test) {
         test.Deal(FullBoard(0));
         test.SelectTopLeftPair();
         TapTheHeader(test);
         ASSERT_EQ(selectionActive, 0);
     }},
    {"ASettingsChangeWithTheBubbleShowing",
     [](Play& test) {
         testWindowProc = MainWndProc;
         test.Deal(FullBoard(0));
         test.SelectTopLeftPair();
         SendMessageW(test.Window(), WM_SETTINGCHANGE, 0, 0);
         headless::RunUntilIdle();
         ASSERT_EQ(selectionActive, 0);
     }},
    {"TheLastPop",
     [](Play& test) {
         test.Deal({"ABC", "AED"});
         test.TapCellAt(0, 0);
         headless::AdvanceClock(kSelectionTimerDelay);
         headless::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
         test.TapCellAt(0, 0);
         ASSERT_EQ(gameStatus.gameInProgress, 0);
     }},
    // The bubble of the abandoned game is gone with it: taking away the next game's selection
    // before its bubble shows puts nothing of the old board back.
    {"ANewGameOverAShowingBubble",
     [](Play& test) {
         test.Deal(FullBoard(0));
         test.SelectTopLeftPair();
         SendMessageW(test.Window(), WM_COMMAND, IDM_NEW_GAME, 0);
         headless::RunUntilIdle();
         test.Deal(FullBoard(1));
         test.TapCellAt(0, 0);
         TapTheHeader(test);
     }},
};

}  // namespace

TEST_P(ScreenAfter, ShowsTheRecords) {
    GetParam().play(*this);
    EXPECT_TRUE(ShowsTheRecords());
}

INSTANTIATE_TEST_SUITE_P(Moves, ScreenAfter, testing::ValuesIn(kMoves),
                         [](const testing::TestParamInfo<Move>& info) { return std::string(info.param.name); });

using NewGameScreen = PlayTest;

TEST_F(NewGameScreen, EachSeedShowsABoardOfItsOwn) {
    auto dealt = [&](uint64_t seed) {
        headless::SeedRandom(seed);
        SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
        headless::RunUntilIdle();
        return Shown();
    };
    const std::vector<COLORREF> first = dealt(1);
    EXPECT_TRUE(SameScreen(first, dealt(1))) << "the same seed, the same board";
    for (uint64_t seed : {2, 3}) EXPECT_FALSE(SameScreen(first, dealt(seed))) << "seed " << seed;
}

using DeclinedNewGame = Play;

TEST_F(DeclinedNewGame, LeavesTheSelectionAndItsBubbleShowing) {
    Deal(FullBoard(0));
    SelectTopLeftPair();
    const std::vector<COLORREF> selected = Shown();
    options.confirmNewGame = 1;
    std::u16string asked;
    headless::WhenIdle([&] {
        asked = ActiveTitle();
        SendMessageW(GetActiveWindow(), WM_COMMAND, IDNO, 0);
    });
    SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
    headless::RunUntilIdle();
    ASSERT_FALSE(asked.empty()) << "the question opened";
    EXPECT_TRUE(SameScreen(selected, Shown())) << "the board repainted under the question";
}
