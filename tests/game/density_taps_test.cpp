// Taps land on the same things at every density: the whole program played by taps at 1, 2 and
// 3 pixels per handheld pixel selects and pops the same cells (tapped in their middle and at
// their edges), opens the same pop-ups and dialogs from the menu bar, works a dialog's controls,
// its ok and a question's buttons alike, and leaves the same state file, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "device/headless.h"
#include "engine/board.h"
#include "engine/game_state.h"
#include "persistence/state_file.h"
#include "resources/resource.h"
#include "shell/handles.h"
#include "tests/game/player_taps.h"
#include "tests/support/device_fixture.h"

namespace {

namespace fs = std::filesystem;

// What the player meets after a tap: the window on top and any pop-up, the sound option, and
// the board a row of letters at a time (a..e the colours, upper case when selected, . empty).
std::string Seen() {
    WCHAR title[64] = {};
    GetWindowTextW(GetActiveWindow(), title, 64);
    std::string seen = "top: " + device::ToUtf8(title);
    if (FindWindowW(u"PopupMenu", nullptr)) seen += " with a pop-up";
    if (FindWindowW(u"DropDownList", nullptr)) seen += " with a list";
    seen += "\nsound " + std::to_string(options.soundOn) + ", score " + std::to_string(CurrentScore()) + "\n";
    for (int r = 0; r < gameState.rows; ++r) {
        for (int c = 0; c < gameState.columns; ++c) {
            const Cell& cell = CellAt(c, r);
            seen += !cell.present ? '.' : static_cast<char>((cell.selected ? 'A' : 'a') + cell.color);
        }
        seen += '\n';
    }
    return seen;
}

// A cell's pixel (dx, dy) from its top-left corner, on the screen.
void TapInCell(int column, int row, int dx, int dy) {
    headless::Tap(CellAt(column, row).x + dx, CellAt(column, row).y + dy + headless::kBarHeight);
}

// The cells of the pair the first scenes pop: (0, 0) with its right neighbour.
void LayAPair() {
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r) CellAt(c, r).color = (c + 2 * r) % 5;
    CellAt(1, 0).color = CellAt(0, 0).color;
    CellAt(5, 7).color = CellAt(5, 8).color;
    InvalidateRect(mainWnd, nullptr, TRUE);
}

struct Tap {
    const char* what;
    std::function<void()> tap;
};

const std::vector<Tap>& Taps() {
    static const std::vector<Tap> taps = {
        {"the pair laid", LayAPair},
        {"a lone cell's middle", [] { TapInCell(3, 3, 10, 10); }},
        {"a pair's cell at its last pixel", [] { TapInCell(1, 0, kCellSize - 1, kCellSize - 1); }},
        {"the selection at its first pixel, popping it", [] { TapInCell(0, 0, 0, 0); }},
        {"the lower pair's upper cell at its bottom edge", [] { TapInCell(5, 7, 10, kCellSize - 1); }},
        {"the cell below, at its top edge, popping the pair", [] { TapInCell(5, 8, 10, 0); }},
        {"Undo on the menu bar", [] { player::TapMenuButton(IDM_UNDO); }},
        {"the Game menu's button", [] { player::TapMenuButton(IDM_GAME_MENU); }},
        {"its lower item, Options", [] { player::TapPopupItem(player::Item::Lower); }},
        {"the sound check box", [] { player::TapControl(GetActiveWindow(), IDC_SOUND); }},
        {"the bubble sets' box", [] { player::TapControl(GetActiveWindow(), IDC_BUBBLE_SET); }},
        {"the list's second entry", [] { player::TapListEntry(GetActiveWindow(), IDC_BUBBLE_SET, 1); }},
        {"the dialog's ok", [] { player::TapOk(); }},
        {"the Info menu's button", [] { player::TapMenuButton(IDM_INFO_MENU); }},
        {"its upper item, Statistics", [] { player::TapPopupItem(player::Item::Upper); }},
        {"the dialog's ok", [] { player::TapOk(); }},
        {"the Game menu's button", [] { player::TapMenuButton(IDM_GAME_MENU); }},
        {"its upper item, New Game", [] { player::TapPopupItem(player::Item::Upper); }},
        {"the question's No", [] { player::TapControl(GetActiveWindow(), IDNO); }},
        {"the Game menu's button", [] { player::TapMenuButton(IDM_GAME_MENU); }},
        {"its upper item, New Game", [] { player::TapPopupItem(player::Item::Upper); }},
        {"the question's Yes", [] { player::TapControl(GetActiveWindow(), IDYES); }},
        {"the Game menu's button", [] { player::TapMenuButton(IDM_GAME_MENU); }},
        {"beside the pop-up, closing it", [] { headless::Tap(200, 100); }},
    };
    return taps;
}

struct Played {
    std::vector<std::string> seen;  // after each tap
    std::string state;              // the state file at the end
};

class DensityTaps : public DeviceTest {
protected:
    // The program on a fresh device drawing at `density`, given every tap of the table.
    Played Play(int density) {
        const fs::path device = root / std::to_string(density);
        fs::remove_all(device);
        headless::Start(device);
        headless::SetDrawingDensity(density);
        headless::SeedRandom(1234);
        ClearAllRecords();
        LoadState();
        options.soundOn = 0;
        options.confirmNewGame = 1;
        SaveState();

        Played played;
        size_t next = 0;
        std::function<void()> idle = [&] {
            if (next > 0) played.seen.push_back(Seen());
            if (next == Taps().size()) return;
            headless::WhenIdle(idle);
            Taps()[next++].tap();
        };
        headless::WhenIdle(idle);
        ClearAllRecords();
        WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW);
        std::ifstream file(device / "Windows" / "Globbolino.dat", std::ios::binary);
        played.state.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return played;
    }
};

TEST_F(DensityTaps, EveryTapDoesAtTwoAndThreeWhatItDoesAtOne) {
    const Played one = Play(1);
    ASSERT_EQ(one.seen.size(), Taps().size());
    // At 1 the taps do what the table says, so the densities are held to something that works.
    const std::string& board = one.seen[0];
    const auto seen = [&](size_t tap) { return one.seen[tap]; };
    const auto top = [&](size_t tap) { return one.seen[tap].substr(0, one.seen[tap].find('\n')); };
    EXPECT_EQ(seen(1), board) << "a lone cell selects nothing";
    EXPECT_NE(seen(2).find("\nAA"), std::string::npos) << seen(2);
    EXPECT_EQ(seen(3).find_first_of("ABCDE"), std::string::npos) << seen(3);
    EXPECT_NE(seen(3), board);
    EXPECT_EQ(seen(5).substr(seen(5).find("\n", 20)).find_first_of("ABCDE"), std::string::npos) << seen(5);
    EXPECT_NE(seen(5), seen(3));
    EXPECT_EQ(seen(6), seen(3)) << "undo takes back the second pop";
    EXPECT_NE(seen(7).find("with a pop-up"), std::string::npos);
    EXPECT_NE(top(8), top(0)) << "Options opened";
    EXPECT_NE(seen(10).find("with a list"), std::string::npos) << seen(10);
    EXPECT_EQ(seen(11).find("with a list"), std::string::npos) << seen(11);
    EXPECT_EQ(top(12), top(0)) << "ok closed Options";
    EXPECT_NE(seen(12).find("sound 1"), std::string::npos) << "the check box turned the sound on";
    EXPECT_NE(top(14), top(0)) << "Statistics opened";
    EXPECT_NE(top(14), top(8));
    EXPECT_EQ(top(15), top(0)) << "ok closed Statistics";
    EXPECT_NE(top(17), top(0)) << "the new game is asked about";
    EXPECT_EQ(seen(18), seen(15)) << "No keeps the game";
    EXPECT_EQ(top(21), top(0));
    EXPECT_NE(seen(21).substr(seen(21).find('\n', 20)), seen(15).substr(seen(15).find('\n', 20))) << "Yes deals anew";
    EXPECT_EQ(seen(23), seen(21)) << "a tap beside the pop-up only closes it";
    EXPECT_EQ(one.state.size(), 13312u);

    for (int density : {2, 3}) {
        const Played dense = Play(density);
        ASSERT_EQ(dense.seen.size(), Taps().size());
        for (size_t tap = 0; tap < Taps().size(); ++tap)
            EXPECT_EQ(dense.seen[tap], one.seen[tap]) << "after " << Taps()[tap].what << " at " << density;
        EXPECT_TRUE(dense.state == one.state) << "the state file differs at " << density;
    }
}

}  // namespace
