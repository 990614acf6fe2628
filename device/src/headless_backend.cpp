// The headless backend: no display, a virtual clock, and the hooks the tests drive it with.
// Sounds and programs are only noted, for the tests to read.
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "device/headless.h"
#include "device/inspect.h"
#include "device/src/backend.h"
#include "device/src/bars.h"
#include "device/src/density.h"
#include "device/src/gdi.h"
#include "device/src/handheld.h"
#include "device/src/host.h"
#include "device/src/kernel.h"
#include "device/src/windowing.h"

namespace device {
namespace {

class HeadlessBackend final : public Backend {
public:
    uint64_t Now() override { return now; }
    void Sleep(uint32_t milliseconds) override {
        sleeping = true;  // a key a sleep action gives comes while the program is busy
        RunFirst(sleepActions);
        sleeping = false;
        now += milliseconds;
    }
    void Drew() override { ++pacedDraws; }


    // Whatever the locale of the machine the tests run on, the device speaks as the handheld
    // did until a test sets another language.
    LANGID Language(LANGID) override { return language; }
    LANGID language = kChinese;

    void PlayWave(const uint8_t*, size_t, const std::string& what, std::shared_ptr<const void>) override {
        if (sounds.size() == kSoundsKept) sounds.erase(sounds.begin());
        sounds.push_back(what);
    }
    void StopSound() override {}

    void ReadPicture(const std::u16string& devicePath) override {
        if (pictures.size() == kPicturesKept) pictures.erase(pictures.begin());
        pictures.push_back(devicePath);
    }

    bool StartProgram(const std::u16string& image, const std::u16string& commandLine) override {
        programs.push_back(image + u" " + commandLine);
        return IsDeviceProgram(image);
    }

    // A loop with nothing to do: the test's next idle action acts, or virtual time runs on to
    // the next timer; with neither, the desktop window is closed, which ends every loop.
    void Wait(std::optional<uint64_t> deadline) override {
        if (RunFirst(idleActions)) return;
        if (deadline) {
            now = std::max(now, *deadline);
            return;
        }
        if (++closesWithoutProgress > 10) {
            std::fprintf(stderr, "headless device: the program waits for input that no test gives\n");
            std::abort();
        }
        CloseDesktop();
    }

    // Takes the first action queued and runs it; false with none queued.
    static bool RunFirst(std::deque<std::function<void()>>& actions) {
        if (actions.empty()) return false;
        const std::function<void()> action = std::move(actions.front());
        actions.pop_front();
        action();
        return true;
    }

    static constexpr size_t kSoundsKept = 256;
    static constexpr size_t kPicturesKept = 4096;

    uint64_t now = 0;
    bool sleeping = false;
    uint64_t pacedDraws = 0;
    std::deque<std::function<void()>> idleActions;
    std::deque<std::function<void()>> sleepActions;
    std::vector<std::string> drawing;
    std::vector<std::string> sounds;
    std::vector<std::u16string> pictures;
    std::vector<std::u16string> programs;
    int closesWithoutProgress = 0;
};

HeadlessBackend& Headless() { return static_cast<HeadlessBackend&>(CurrentBackend()); }

}  // namespace

std::unique_ptr<Backend> MakeBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace device

namespace headless {

void Start(const std::filesystem::path& root) {
    setenv("GLOBBOLINO_HOME", root.c_str(), 1);
    device::ResetDevice();
}

void SetLanguage(LANGID language) { device::Headless().language = language; }

void SeedRandom(uint64_t seed) { device::SeedRandom(seed); }

void SetDrawingDensity(int density) { device::SetDrawingDensity(density); }

uint64_t Now() { return device::Headless().now; }

uint64_t PacedDraws() { return device::Headless().pacedDraws; }

void Tap(int x, int y) { device::InputTap(x, y); }

void Key(UINT vk, bool down, int hostKey) {
    // A key pressed again while it is held is the host's repeat.
    device::InputDeviceKey(vk, down, down && device::KeyIsHeld(vk, hostKey), hostKey, device::Headless().sleeping);
}

void RunUntilIdle() {
    while (device::DispatchOnePending()) {
    }
}

void AdvanceClock(uint32_t milliseconds) {
    device::HeadlessBackend& backend = device::Headless();
    const uint64_t target = backend.now + milliseconds;
    for (;;) {
        RunUntilIdle();
        const std::optional<uint64_t> due = device::NextTimerDue();
        if (!due || *due > target) break;
        backend.now = std::max(backend.now, *due);
    }
    backend.now = target;
    RunUntilIdle();
}

void WhenIdle(std::function<void()> action) { device::Headless().idleActions.push_back(std::move(action)); }

void WhenSleeping(std::function<void()> action) { device::Headless().sleepActions.push_back(std::move(action)); }

const std::vector<std::string>& SoundsPlayed() { return device::Headless().sounds; }

std::vector<std::u16string> ProgramsStarted() { return device::Headless().programs; }

const std::vector<std::u16string>& PicturesRead() { return device::Headless().pictures; }

const std::vector<std::string>& OrdinalCalls() { return device::NotedOrdinalCalls(); }

void RecordDrawing() {
    device::Headless().drawing.clear();
    device::RecordWindowDrawing(&device::Headless().drawing);
}

std::vector<std::string> TakeDrawingRecord() {
    device::RecordWindowDrawing(nullptr);
    return std::move(device::Headless().drawing);
}

RECT MenuBarButton(UINT command) {
    const auto button = device::MenuBarButtonOnScreen(command);
    return button ? button->rect : RECT{};
}

bool MenuBarButtonEnabled(UINT command) {
    const auto button = device::MenuBarButtonOnScreen(command);
    return button && button->enabled;
}

// At a density above 1 the own pixel nearest the middle of the handheld pixel stands for it.
COLORREF ScreenPixel(int x, int y) {
    const device::Bitmap& screen = device::ComposeScreen();
    const int k = screen.density;
    if (x < 0 || y < 0 || x >= screen.HandheldWidth() || y >= screen.HandheldHeight()) return CLR_INVALID;
    return screen.At(x * k + k / 2, y * k + k / 2);
}

COLORREF WindowPixel(HWND window, int x, int y) {
    const std::optional<device::WindowSurface> surface = device::SurfaceOfWindow(window);
    if (!surface) return CLR_INVALID;
    const int bx = surface->origin.x + x, by = surface->origin.y + y;
    const RECT& clip = surface->clip;
    if (bx < clip.left || by < clip.top || bx >= clip.right || by >= clip.bottom) return CLR_INVALID;
    const int k = surface->bitmap->density;
    return surface->bitmap->Contains(bx * k, by * k) ? surface->bitmap->At(bx * k + k / 2, by * k + k / 2) : CLR_INVALID;
}

bool SaveScreen(const std::filesystem::path& file) { return device::WritePng(file, device::ComposeScreen()); }

}  // namespace headless
