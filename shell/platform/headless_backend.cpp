// The headless backend: no display, a virtual clock, and the hooks the tests drive it with.
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "shell/platform/headless.h"
#include "shell/platform/internal.h"

namespace layer {
namespace {

// Runs the device without a display: time is a counter that sleeping, waiting and AdvanceClock
// move, so no real time has to pass. A test sends taps and queues idle actions through the
// headless functions, then lets the program's own loop come to Wait, or dispatches messages itself
// with RunUntilIdle. Clock, idle actions and recorded drawing live in this one object, reached
// through Headless().
class HeadlessBackend final : public Backend {
public:
    uint64_t Now() override { return now; }
    void Sleep(uint32_t milliseconds) override { now += milliseconds; }
    void Drew() override {}
    bool UsesHost() const override { return false; }

    // A loop with nothing to do: the test's next idle action acts, or virtual time runs on to
    // the next timer; with neither, the desktop window is closed, which ends every loop.
    void Wait(std::optional<uint64_t> deadline) override {
        // The action leaves the queue before it runs, so one that queues another or waits again
        // does not run itself twice.
        if (!idleActions.empty()) {
            const std::function<void()> action = std::move(idleActions.front());
            idleActions.pop_front();
            action();
            return;
        }
        // A deadline already past leaves the clock alone: at 500, a deadline of 300 keeps 500.
        if (deadline) {
            now = std::max(now, *deadline);
            return;
        }
        // Ten closes go through; the eleventh wait of this kind aborts, so a loop that outlives
        // them cannot hang the run.
        if (++closesWithoutProgress > 10) {
            std::fprintf(stderr, "headless device: the program waits for input that no test gives\n");
            std::abort();
        }
        CloseDesktop();
    }

    uint64_t now = 0;
    std::deque<std::function<void()>> idleActions;
    std::vector<std::string> drawing;
    int closesWithoutProgress = 0;
};

// The cast is unchecked: it holds only while the current backend is the one MakeBackend makes
// here.
HeadlessBackend& Headless() { return static_cast<HeadlessBackend&>(CurrentBackend()); }

}  // namespace

std::unique_ptr<Backend> MakeBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace layer

namespace headless {

void Start(const std::filesystem::path& root) {
    std::filesystem::create_directories(root);
    setenv("GLOBBOLINO_HOME", root.c_str(), 1);
    layer::ResetDevice();
}

void SeedRandom(uint64_t seed) { layer::SeedRandom(seed); }

uint64_t Now() { return layer::Headless().now; }

void Tap(int x, int y) { layer::InputTap(x, y); }

void RunUntilIdle() {
    while (layer::DispatchOnePending()) {
    }
}

void AdvanceClock(uint32_t milliseconds) {
    layer::HeadlessBackend& device = layer::Headless();
    // The clock steps from timer to timer, so a handler runs at its due time and not at the end.
    // From 100 by 50, a timer due at 120 runs at 120; one due at exactly 150 still runs, one at
    // 151 does not.
    const uint64_t target = device.now + milliseconds;
    for (;;) {
        RunUntilIdle();
        const std::optional<uint64_t> due = layer::NextTimerDue();
        if (!due || *due > target) break;
        device.now = std::max(device.now, *due);
    }
    device.now = target;
    RunUntilIdle();
}

void WhenIdle(std::function<void()> action) { layer::Headless().idleActions.push_back(std::move(action)); }

const std::vector<std::string>& SoundsPlayed() { return layer::SoundsPlayed(); }

std::vector<std::u16string> ProgramsStarted() {
    std::vector<std::u16string> started;
    for (const layer::ProcessRequest& request : layer::ProcessesRequested())
        started.push_back(request.image + u" " + request.commandLine);
    return started;
}

const std::vector<std::string>& ShellCalls() { return layer::NotedShellCalls(); }

void RecordDrawing() {
    layer::Headless().drawing.clear();
    layer::RecordWindowDrawing(&layer::Headless().drawing);
}

std::vector<std::string> TakeDrawingRecord() {
    // Recording stops before the list is moved out, so no later drawing lands in it.
    layer::RecordWindowDrawing(nullptr);
    return std::move(layer::Headless().drawing);
}

RECT MenuBarButton(UINT command) {
    const auto button = layer::MenuBarButtonOnScreen(command);
    return button ? button->rect : RECT{};
}

bool MenuBarButtonEnabled(UINT command) {
    const auto button = layer::MenuBarButtonOnScreen(command);
    return button && button->enabled;
}

COLORREF ScreenPixel(int x, int y) {
    const layer::Bitmap& screen = layer::ComposeScreen();
    return screen.Contains(x, y) ? screen.At(x, y) : CLR_INVALID;
}

COLORREF WindowPixel(HWND window, int x, int y) {
    const std::optional<layer::WindowSurface> surface = layer::SurfaceOfWindow(window);
    if (!surface) return CLR_INVALID;
    // From window to bitmap coordinates: with the origin at (0, 26), the point (5, 10) reads (5,
    // 36). The clip's right and bottom edges lie outside.
    const int bx = surface->origin.x + x, by = surface->origin.y + y;
    const RECT& clip = surface->clip;
    if (bx < clip.left || by < clip.top || bx >= clip.right || by >= clip.bottom) return CLR_INVALID;
    return surface->bitmap->Contains(bx, by) ? surface->bitmap->At(bx, by) : CLR_INVALID;
}

bool SaveScreen(const std::filesystem::path& file) { return layer::WritePng(file, layer::ComposeScreen()); }

}  // namespace headless
