// Fuzzes the state file: whatever a file holds, loading it (with its checks), resuming and
// drawing the game it holds, and saving it again must stay inside every table.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/board.h"
#include "engine/new_game.h"
#include "persistence/state_file.h"
#include "presentation/board_screen.h"
#include "presentation/bubble_set.h"
#include "presentation/score_bubble.h"
#include "device/headless.h"
#include "shell/handles.h"

namespace {

std::filesystem::path Root() {
    return std::filesystem::temp_directory_path() / ("globbolino-fuzz-" + std::to_string(getpid()));
}

// The main window and the surface behind the score bubble, made once as the shell makes them.
struct MainWindow {
    HWND window;
    HDC backSurface;
};

const MainWindow& MadeWindow() {
    static const MainWindow made = [] {
        headless::Start(Root());
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = u"Globbolino";
        RegisterClassW(&windowClass);
        HWND made = CreateWindowExW(0, u"Globbolino", u"Globbolino", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 240,
                                    268, nullptr, nullptr, nullptr, nullptr);
        HDC surface = GetDC(made);
        HDC back = CreateCompatibleDC(surface);
        SelectObject(back, CreateCompatibleBitmap(surface, 320, 320));
        ReleaseDC(made, surface);
        return MainWindow{made, back};
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MainWindow& made = MadeWindow();
    HWND window = made.window;
    {
        std::ofstream file(Root() / "Windows" / "Globbolino.dat", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // As at a start of the program: the bubble set is loaded afresh for the file's options, and
    // the window is there.
    if (bubbleBitmap) DeleteObject(bubbleBitmap);
    if (bubbleSurface) DeleteDC(bubbleSurface);
    ResetRuntimeState();
    mainWnd = window;
    backSurface = made.backSurface;
    firstStart = 0;
    LoadState();
    if (gameStatus.gameInProgress) ResumeGame();
    ComputeLayout(window);
    HasMove();
    PaintMainWindow(window);
    SaveState();
    return 0;
}
