// Takes the screenshots of the store entry (docs/screenshots/store/): the whole program on the
// headless device, each scene on a fresh device with the same dealt game, one picture at the
// scene's end, in the interface language asked for, en or zh-CN:
//
//   build/globbolino_store_screens LANGUAGE OUT-FOLDER
//
// writes OUT-FOLDER/board.LANGUAGE.png, selection..., continuous... and options... at the
// screen's own size; tools/store_screenshots.sh zooms them for the store and commits them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "device/headless.h"
#include "engine/board.h"
#include "engine/game_state.h"
#include "persistence/state_file.h"
#include "resources/resource.h"
#include "shell/handles.h"

namespace {

namespace fs = std::filesystem;

// The number of bubbles of the group at a cell, and the cell of the largest group.
int GroupSize(int column, int row) {
    std::vector<bool> seen(static_cast<size_t>(gameState.columns * gameState.rows));
    std::vector<std::pair<int, int>> todo{{column, row}};
    const int color = CellAt(column, row).color;
    int size = 0;
    while (!todo.empty()) {
        const auto [c, r] = todo.back();
        todo.pop_back();
        if (c < 0 || r < 0 || c >= gameState.columns || r >= gameState.rows) continue;
        if (seen[c * gameState.rows + r] || !CellAt(c, r).present || CellAt(c, r).color != color) continue;
        seen[c * gameState.rows + r] = true;
        ++size;
        todo.insert(todo.end(), {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}});
    }
    return size;
}

void TapLargestGroup() {
    int best = 1, bestColumn = 0, bestRow = 0;
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r)
            if (CellAt(c, r).present && GroupSize(c, r) > best) {
                best = GroupSize(c, r);
                bestColumn = c;
                bestRow = r;
            }
    if (best > 1) headless::Tap(CellAt(bestColumn, bestRow).x + 10, CellAt(bestColumn, bestRow).y + 10 + headless::kBarHeight);
}

// The score bubble shows once the selection's timer has run.
void WaitForScoreBubble() { headless::AdvanceClock(150); }

// The program started on a fresh device in `language` and `style`; the steps run one per idle
// moment, then the screen is saved as `file`.
void Scene(const fs::path& device, LANGID language, const fs::path& file, int32_t style,
           const std::vector<std::function<void()>>& steps) {
    fs::remove_all(device);
    headless::Start(device);
    headless::SetLanguage(language);
    headless::SeedRandom(1234);
    ClearAllRecords();
    LoadState();
    options.gameStyle = style;
    SaveState();
    for (const std::function<void()>& step : steps) headless::WhenIdle(step);
    headless::WhenIdle([file] {
        if (!headless::SaveScreen(file)) std::fprintf(stderr, "could not write %s\n", file.c_str());
    });
    ClearAllRecords();
    WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW);
}

// The Game menu's name in a language; the interface has the language when it differs from the
// Chinese one (a resource missing in a language is taken from the Chinese ones).
std::u16string GameMenuName(const fs::path& device, LANGID language) {
    headless::Start(device);
    headless::SetLanguage(language);
    WCHAR name[64] = {};
    LoadStringW(GetModuleHandleW(nullptr), IDS_GAME_MENU, name, 64);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LANGUAGE OUT-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    if (name != "en" && name != "zh-CN") {
        std::fprintf(stderr, "%s: the languages are en and zh-CN, not %s\n", argv[0], name.c_str());
        return 2;
    }
    const LANGID language = name == "en" ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                                         : MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    const fs::path out = fs::absolute(argv[2]);
    fs::create_directories(out);
    const fs::path device = out / "device";
    const LANGID chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    if (language != chinese && GameMenuName(device, language) == GameMenuName(device, chinese)) {
        std::fprintf(stderr, "%s: the interface has no %s resources yet\n", argv[0], name.c_str());
        return 1;
    }
    const auto file = [&](const std::string& shot) { return out / (shot + "." + name + ".png"); };

    Scene(device, language, file("board"), Standard, {});
    Scene(device, language, file("selection"), Standard, {TapLargestGroup, WaitForScoreBubble});
    Scene(device, language, file("continuous"), Continuous, std::vector<std::function<void()>>(6, TapLargestGroup));
    Scene(device, language, file("options"), Standard, {[] { PostMessageW(mainWnd, WM_COMMAND, IDM_OPTIONS, 0); }});

    fs::remove_all(device);
    return 0;
}
