// Draws the board with each built-in bubble set, as the game shows it, for looking at a set
// while working on it (tools/art/make_bubble_sets.py): a board of the continuous style with a small
// group popping (the small frames) and a large one (the large frames), the feed preview below.
// The game's own code lays out and paints it all on the headless device.
//
//   cmake --build build --target globbolino_board_preview
//   build/globbolino_board_preview OUT-FOLDER
//
// writes color_board_1x.png and gray_board_1x.png, the screen as it is, and each zoomed three
// times (_3x); the grey set shows on a display of sixteen greys, where the game uses it. The
// sets are the ones built into the program: rebuild after changing one.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "device/headless.h"
#include "device/inspect.h"
#include "engine/board.h"
#include "engine/tap.h"
#include "persistence/state_file.h"
#include "presentation/bubble_set.h"
#include "shell/handles.h"

namespace {

namespace fs = std::filesystem;

// A letter a bubble: Blue, Magenta, Green, Red, Yellow. The five magentas at the top left are
// the small group, the eleven yellows at the bottom right the large one; a larger grid repeats
// the board.
constexpr std::string_view kColours = "BMGRY";
constexpr std::string_view kBoard[] = {
    "BGRYBGMRGBY",
    "GRBGRYBGRYG",
    "RMMMGBRYBGR",
    "BYMBRGYBRBG",
    "GRMYBRGRGYB",
    "YBGRGBRBYGR",
    "RGBGRGBRBRG",
    "BRGMGBYYYYB",
    "GBRBMRYYYGR",
    "RGBRGBRYYYG",
    "BRGBRGBYMBR",
    "GBRGBRGRBGB",
};
constexpr int kBoardRows = sizeof kBoard / sizeof kBoard[0];
constexpr int kSmallGroup[] = {1, 2};  // a cell of each group: column, row
constexpr int kLargeGroup[] = {7, 8};
constexpr int kZoom = 3;

void LayBoard() {
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r) {
            const std::string_view row = kBoard[r % kBoardRows];
            CellAt(c, r).color = static_cast<int32_t>(kColours.find(row[c % row.size()]));
        }
    InvalidateRect(mainWnd, nullptr, TRUE);
}

// A group's frames as the second tap on it shows them, left on the board.
void ShowPop(HDC surface, const int (&cell)[2]) {
    SelectGroup(surface, cell[0], cell[1]);
    RedrawSelectedCells(surface);
    AnimatePop(surface, CellAt(cell[0], cell[1]).color);
    ClearSelection();
}

bool SaveZoomedScreen(const fs::path& file) {
    const device::Bitmap& screen = device::ComposeScreen();
    device::Bitmap zoomed(screen.width * kZoom, screen.height * kZoom, 32);
    for (int y = 0; y < zoomed.height; ++y)
        for (int x = 0; x < zoomed.width; ++x) zoomed.At(x, y) = screen.At(x / kZoom, y / kZoom);
    return device::WritePng(file, zoomed);
}

// One run of the program on a fresh device: the board laid, painted, the two groups popped
// and the screen saved.
bool Preview(const fs::path& out, const std::string& name) {
    const fs::path root = fs::temp_directory_path() / ("globbolino-board-" + std::to_string(::getpid()));
    fs::remove_all(root);
    headless::Start(root);
    headless::SeedRandom(1);
    ClearAllRecords();
    LoadState();
    options.gameStyle = Continuous;
    options.showExplosion = 1;
    SaveState();

    bool saved = false;
    headless::WhenIdle(LayBoard);
    headless::WhenIdle([&] {
        HDC surface = GetDC(mainWnd);
        ShowPop(surface, kSmallGroup);
        ShowPop(surface, kLargeGroup);
        ReleaseDC(mainWnd, surface);
        const fs::path plain = out / (name + "_board_1x.png"), zoomed = out / (name + "_board_3x.png");
        saved = headless::SaveScreen(plain) && SaveZoomedScreen(zoomed);
        if (saved) std::printf("%s\n%s\n", plain.c_str(), zoomed.c_str());
    });
    WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW);
    fs::remove_all(root);
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT-FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    fs::create_directories(out);
    bool saved = Preview(out, "color");
    setenv("GLOBBOLINO_COLORS", "4", 1);
    saved = Preview(out, "gray") && saved;
    unsetenv("GLOBBOLINO_COLORS");
    return saved ? 0 : 1;
}
