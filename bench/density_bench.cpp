// The cost of drawing at a density of k pixels per handheld pixel, in the whole program on the
// headless device: a full repaint of the board screen and a pop's frames at k = 1, 2, 3, 4 and 6,
// with the memory the device holds at each k. A frame must stay within 16 ms at 4.
//
// A pop's frames are those the desktop shows while the collapse plays: one at each of the
// game's pauses and one for each 16 ms of paced drawing between them (a drawing call is paced to
// 1.2 ms, so one for every 13 calls). Each frame composes the screen; the desktop's own copy of
// the composed screen to its window is not counted (it is a copy at the window's zoom).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "bench/bench_support.h"
#include "device/headless.h"
#include "device/inspect.h"
#include "engine/board.h"
#include "engine/game_state.h"
#include "engine/tap.h"
#include "persistence/state_file.h"
#include "presentation/bubble_set.h"
#include "presentation/score_bubble.h"
#include "shell/handles.h"

namespace {

// The desktop shows a frame for each 16 ms of drawing calls paced to 1.2 ms each.
constexpr uint64_t kDrawsPerFrame = 13;

// `body` run inside the whole program drawing at `density`, on a fresh device with a standard
// game dealt, at the program's first idle moment; the program ends after it.
void InProgram(int density, const std::function<void()>& body) {
    std::filesystem::remove_all(bench::Root());
    headless::Start(bench::Root());
    headless::SetDrawingDensity(density);
    headless::SeedRandom(1234);
    ClearAllRecords();
    LoadState();
    options.gameStyle = Standard;
    options.soundOn = 0;
    options.showExplosion = 1;
    options.confirmNewGame = 0;
    SaveState();
    headless::WhenIdle(body);
    ClearAllRecords();
    WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW);
}

double Kibibytes(const device::Bitmap& bitmap) { return 4.0 * static_cast<double>(bitmap.pixels.size()) / 1024; }

// The bitmap selected into a memory DC.
double SelectedKibibytes(HDC dc) {
    if (!dc) return 0;
    HBITMAP probe = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ selected = SelectObject(dc, probe);
    const std::shared_ptr<device::Bitmap> bitmap = device::BitmapOf(selected);
    SelectObject(dc, selected);
    DeleteObject(probe);
    return bitmap ? Kibibytes(*bitmap) : 0;
}

// The memory of the device's pictures at the density, in KiB of 4-byte pixels: the window
// surfaces (the main window's and the menu bar's, each its size times k in both directions),
// the composed screen, and the game's bitmaps (its bubble set and the score bubble's back
// surface).
void CountMemory(benchmark::State& state, int density) {
    double surfaces = 0;
    for (HWND window : {mainWnd, menuBar}) {
        RECT rect{};
        if (!window || !GetWindowRect(window, &rect)) continue;
        surfaces += 4.0 * (rect.right - rect.left) * density * (rect.bottom - rect.top) * density / 1024;
    }
    const double screen = Kibibytes(device::ComposeScreen());
    const std::shared_ptr<device::Bitmap> set = device::BitmapOf(bubbleBitmap);
    const double bitmaps = (set ? Kibibytes(*set) : 0) + SelectedKibibytes(backSurface);
    state.counters["surfaces_KiB"] = surfaces;
    state.counters["screen_KiB"] = screen;
    state.counters["bitmaps_KiB"] = bitmaps;
    state.counters["memory_KiB"] = surfaces + screen + bitmaps;
}

// The board screen painted whole and the screen composed, as after a dialog closes.
void RepaintBoardScreenAtDensity(benchmark::State& state) {
    const int density = static_cast<int>(state.range(0));
    InProgram(density, [&] {
        for (auto _ : state) {
            InvalidateRect(mainWnd, nullptr, TRUE);
            UpdateWindow(mainWnd);
            benchmark::DoNotOptimize(device::ComposeScreen().pixels.data());
        }
        CountMemory(state, density);
    });
}
BENCHMARK(RepaintBoardScreenAtDensity)->ArgName("k")->DenseRange(1, 4)->Arg(6)->Unit(benchmark::kMillisecond);

// The screen composed alone: what each frame costs beyond its drawing.
void ComposeScreenAtDensity(benchmark::State& state) {
    InProgram(static_cast<int>(state.range(0)), [&] {
        for (auto _ : state) benchmark::DoNotOptimize(device::ComposeScreen().pixels.data());
    });
}
BENCHMARK(ComposeScreenAtDensity)->ArgName("k")->DenseRange(1, 4)->Arg(6)->Unit(benchmark::kMillisecond);

// A change of density and the screen shown anew: what a window given a new zoom in crisp waits
// for before its picture comes (every bitmap and surface brought to the density, the pictures
// made afresh from their artwork, every window painted).
void ChangeDensity(benchmark::State& state) {
    const int from = static_cast<int>(state.range(0)), to = static_cast<int>(state.range(1));
    InProgram(from, [&] {
        for (auto _ : state) {
            headless::SetDrawingDensity(to);
            UpdateWindow(mainWnd);
            UpdateWindow(menuBar);
            benchmark::DoNotOptimize(device::ComposeScreen().pixels.data());
            state.PauseTiming();
            headless::SetDrawingDensity(from);
            UpdateWindow(mainWnd);
            UpdateWindow(menuBar);
            state.ResumeTiming();
        }
    });
}
BENCHMARK(ChangeDensity)
    ->ArgNames({"from", "to"})
    ->Args({1, 2})->Args({2, 1})->Args({2, 3})->Args({3, 2})->Args({3, 4})->Args({1, 4})->Args({4, 6})->Args({6, 1})
    ->Unit(benchmark::kMillisecond);

// Composes the screen at each of the game's pauses while `active`.
struct Pauses {
    bool active = false;
    uint64_t frames = 0;
    void Watch() {
        headless::WhenSleeping([this] {
            if (active) {
                benchmark::DoNotOptimize(device::ComposeScreen().pixels.data());
                ++frames;
            }
            Watch();
        });
    }
};
Pauses pauses;  // outlives every program: the watch stays queued until the next device

// A pop of the bottom row and the rightmost column of the board: its bubbles burst, every
// column falls by a row and moves right by one. A pair at the top left keeps the game going.
void PopFramesAtDensity(benchmark::State& state) {
    InProgram(static_cast<int>(state.range(0)), [&] {
        const int right = gameState.columns - 1, bottom = gameState.rows - 1;
        for (int c = 0; c < gameState.columns; ++c)
            for (int r = 0; r < gameState.rows; ++r) {
                Cell& cell = CellAt(c, r);
                cell.color = c == right || r == bottom ? 0 : 1 + (c + 2 * r) % 4;
                cell.present = 1;
                cell.selected = 0;
            }
        CellAt(1, 0).color = CellAt(0, 0).color;
        const Board dealt = board;
        uint64_t frames = 0, draws = 0;
        pauses.Watch();
        for (auto _ : state) {
            state.PauseTiming();
            board = dealt;
            ClearSelection();
            InvalidateRect(mainWnd, nullptr, TRUE);
            UpdateWindow(mainWnd);
            TapCell(right, bottom);  // selects
            KillTimer(mainWnd, kSelectionTimer);
            const uint64_t drawsBefore = headless::PacedDraws();
            pauses.frames = 0;
            pauses.active = true;
            state.ResumeTiming();

            TapCell(right, bottom);  // pops, with a frame at each pause
            pauses.active = false;
            const uint64_t drawn = headless::PacedDraws() - drawsBefore;
            for (uint64_t i = 0; i < drawn / kDrawsPerFrame; ++i)
                benchmark::DoNotOptimize(device::ComposeScreen().pixels.data());

            frames += pauses.frames + drawn / kDrawsPerFrame;
            draws += drawn;
        }
        const auto perPop = benchmark::Counter::kAvgIterations;
        state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), perPop);
        state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), perPop);
        state.counters["frame_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    });
}
BENCHMARK(PopFramesAtDensity)->ArgName("k")->DenseRange(1, 4)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
