// The board's costs on the headless device: a tap that selects and outlines a group, a pop with
// the collapse that follows, and a full repaint, each on the handheld's 11 x 12 grid and on the
// largest, 22 x 22.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/bench_support.h"
#include "engine/collapse.h"
#include "engine/new_game.h"
#include "engine/tap.h"

namespace {

struct Grid {
    int columns, rows, width, height;
};

// The window holds the grid with its header and, in the continuous styles, the feed strip.
Grid GridOf(const benchmark::State& state) {
    return state.range(0) == 22 ? Grid{22, 22, 480, 640} : Grid{11, 12, 240, 288};
}

// A board without a pair: the colour of each cell differs from its four neighbours'.
int32_t Mixed(int c, int r) { return (c + 2 * r) % kColorCount; }

// The worst tap: the whole board is one group, every cell of it joins and gets its outline.
void TapSelectsTheWholeBoard(benchmark::State& state) {
    const Grid grid = GridOf(state);
    bench::Screen screen(grid.width, grid.height);
    screen.Lay(grid.columns, grid.rows, Standard, [](int, int) { return 0; });
    for (auto _ : state) {
        TapCell(grid.columns / 2, grid.rows / 2);
        benchmark::DoNotOptimize(selectedCount);
        ClearSelection();
    }
    state.counters["cells"] = grid.columns * grid.rows;
}
BENCHMARK(TapSelectsTheWholeBoard)->Arg(11)->Arg(22)->Unit(benchmark::kMicrosecond);

// A pop of the bottom row and the rightmost column of a full board: every column falls, every
// column moves right, the shifting styles slide their rows and the continuous styles refill.
void PopAndCollapse(benchmark::State& state) {
    const Grid grid = GridOf(state);
    const int32_t style = static_cast<int32_t>(state.range(1));
    bench::Screen screen(grid.width, grid.height);
    srand(7);
    const int bottom = grid.rows - 1, right = grid.columns - 1;
    auto color = [&](int c, int r) { return c == right || r == bottom ? 0 : 1 + Mixed(c, r) % 4; };
    for (auto _ : state) {
        state.PauseTiming();
        screen.Lay(grid.columns, grid.rows, style, color);
        if (IsContinuousStyle(style)) GenerateFeed();
        SelectGroup(screen.dc, right, bottom);
        state.ResumeTiming();
        RemoveSelected(screen.dc);
        CollapseBoard(screen.dc);
        benchmark::DoNotOptimize(board);
    }
    state.counters["popped"] = grid.columns + grid.rows - 1;
}
BENCHMARK(PopAndCollapse)
    ->ArgNames({"grid", "style"})
    ->ArgsProduct({{11, 22}, {Standard, Continuous, Shift, BigShift}})
    ->Unit(benchmark::kMicrosecond);

// The board screen painted whole, as after a dialog closes: header, every cell, the feed strip.
void RepaintBoardScreen(benchmark::State& state) {
    const Grid grid = GridOf(state);
    const int32_t style = static_cast<int32_t>(state.range(1));
    bench::Screen screen(grid.width, grid.height);
    screen.Lay(grid.columns, grid.rows, style, Mixed);
    if (IsContinuousStyle(style)) GenerateFeed();
    for (auto _ : state) {
        InvalidateRect(screen.window, nullptr, FALSE);
        PaintMainWindow(screen.window);
    }
}
BENCHMARK(RepaintBoardScreen)
    ->ArgNames({"grid", "style"})
    ->ArgsProduct({{11, 22}, {Standard, Continuous}})
    ->Unit(benchmark::kMicrosecond);

// The same with a selection of the whole board outlined and its score bubble up.
void RepaintWithSelection(benchmark::State& state) {
    const Grid grid = GridOf(state);
    bench::Screen screen(grid.width, grid.height);
    HDC surface = GetDC(screen.window);
    backSurface = CreateCompatibleDC(surface);
    HBITMAP back = CreateCompatibleBitmap(surface, 320, 320);
    HGDIOBJ previous = SelectObject(backSurface, back);
    screen.Lay(grid.columns, grid.rows, Standard, [](int, int) { return 0; });
    TapCell(0, 0);
    ShowScoreBubble(surface, 1);
    for (auto _ : state) {
        InvalidateRect(screen.window, nullptr, FALSE);
        PaintMainWindow(screen.window);
    }
    SelectObject(backSurface, previous);
    DeleteObject(back);
    DeleteDC(backSurface);
    backSurface = nullptr;
    ReleaseDC(screen.window, surface);
}
BENCHMARK(RepaintWithSelection)->ArgName("grid")->Arg(11)->Arg(22)->Unit(benchmark::kMicrosecond);

}  // namespace
