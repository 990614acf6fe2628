// The desktop backend: the emulated screen in a window of the host's desktop, through SDL.
//
// The composed screen is zoomed by a whole number onto SDL's window surface: no renderer and
// no OpenGL driver is loaded, which keeps start-up quick and the process small. The window is
// opened as soon as the program holds its device tree, while the fonts are still being found,
// and shows nothing of its own until the game's first screen is drawn; a later copy that only
// hands over to the running one never opens a window.
//
// The screen is shown when the message loop waits, before and during Sleep, and while a long
// run of drawing goes on, at display rate. Drawing on the game's windows is paced: each drawing
// call costs at least kDrawCost of real time, as drawing did on the handheld, so the moves of a
// collapse are seen one after the other instead of all at once. The device's own bars, menus,
// dialogs and message boxes are drawn at once and never shown half painted: their drawing is
// not reported here, and the screen shows it whole once the program waits or sleeps. A move is two calls (the
// bubble at its new place, the blank it left), so about seven moves show per frame; a typical
// pop draws 30 to 80 times, the largest collapses 250 to 450 times, which takes a quarter to
// half a second on top of the game's own pauses. The first screen is drawn unpaced.
// GLOBBOLINO_PACING=0 turns the pacing off: drawing then runs at full speed and is shown at
// display rate.
//
// Input: a left mouse press is a stylus tap at that point of the screen; F1 asks for help;
// the other keys are the device's (see DeviceKey), and so are a game controller's
// (sdl_controller.cpp);
// closing the window (or SIGTERM/SIGINT, which SDL turns into a quit request) closes the
// desktop. While the program is busy (sleeping or drawing) taps are dropped, as the game
// ignores input while it pauses; the keys and a controller's buttons are kept, in order, for
// the moment the program's loop waits again, and then handed on as they came: those that came
// while it slept as keys of a busy program (input.cpp drops their presses but for Shift and
// Control), those that came while it drew as any other, so that no key pressed between two
// moves of the cursor is lost. A close request is kept and delivered as soon as the loop waits.
//
// Sounds play on the host's audio output (sdl_audio.cpp), the device's programs start on the
// host (process.cpp: the help viewer opens the browser), and a later copy of the program brings
// this window forward.
//
// The window can be resized, maximised and made full screen (F11, Alt+Enter: the desktop's full
// screen, no change of mode); the screen is shown at the largest whole zoom that fits, centred
// on the border grey, or filling the window between whole zooms (F12; by default in full screen
// only, GLOBBOLINO_FIT for a run). GLOBBOLINO_SCALE sets the zoom (a whole number from 1 to kMaxScale) of the
// window for a run; by default it opens as the player left it (sdl_window.cpp), else at the
// largest zoom that fits the usable area of the desktop.
//
// The screen is drawn in one of two ways (F9 toggles, remembered with the window;
// GLOBBOLINO_DRAWING=crisp or pixels for a run). "Pixels", the default: the device draws at the
// handheld's own pixels and the window zooms them, each a block. "Crisp": the device draws at the
// density the window shows the screen at (density.h), the whole zoom, or when filled the whole
// number at or above the fill's scale, and the window shows those pixels 1:1 (or made smaller
// smoothly when filled); a change of zoom brings the device to the new density while the program
// waits, and until then the screen is resampled to the window. Taps are the same in both.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <tuple>

#include "device/inspect.h"
#include "device/src/backend.h"
#include "device/src/bars.h"
#include "device/src/density.h"
#include "device/src/dib.h"
#include "device/src/handheld.h"
#include "device/src/host.h"
#include "device/src/instance.h"
#include "device/src/sdl_controller.h"
#include "device/src/sdl_window.h"
#include "device/src/sdl_x11_frames.h"
#include "device/src/windowing.h"

namespace device {
namespace {

using Clock = std::chrono::steady_clock;
using Microseconds = std::chrono::microseconds;

constexpr int kMaxScale = 16;
// Room left for the window's frame when the zoom is chosen to fit the desktop: its title bar,
// and its sides when a remembered size is cut to the desktop.
constexpr int kFrameAllowance = 48;
constexpr int kFrameSides = 16;
// How often the screen is shown while drawing goes on, and the longest nap of a sleep, so
// that the window stays responsive.
constexpr Microseconds kFrameInterval{16000};
constexpr Microseconds kSlice{8000};
// The least real time one drawing call on a window takes.
constexpr Microseconds kDrawCost{1200};
// How many events kept while the program is busy leave no room for more of a held key's repeats.
constexpr size_t kKeptRepeats = 256;
// What the window shows around the screen when it is larger than the zoomed screen.
constexpr Uint8 kBorderGrey = 0x30;
constexpr int kIconGroup = 21;
constexpr int kDesktopIconGroup = 22;  // a larger icon beside the program's, for the desktop
constexpr int kLargestIcon = 256;

// ----- settings of the desktop window -----

// GLOBBOLINO_SCALE: 0 stands for "the largest zoom that fits".
int ScaleSetting() {
    const char* value = std::getenv("GLOBBOLINO_SCALE");
    if (!value || !*value) return 0;
    if (const std::optional<int> scale = WholeNumberIn(value, 1, kMaxScale)) return *scale;
    ComplainAboutSetting("GLOBBOLINO_SCALE", value, "a whole number from 1 to " + std::to_string(kMaxScale));
    return 0;
}

// A choice of the window's for the run, over what the window remembers: the variable's value
// as `named` reads it; a wrong value is told in one line and leaves the choice as remembered.
std::optional<bool> ChoiceForRun(const char* variable, std::optional<bool> (*named)(std::string_view),
                                 const char* expected) {
    const char* value = std::getenv(variable);
    if (!value || !*value) return std::nullopt;
    if (const std::optional<bool> choice = named(value)) return choice;
    ComplainAboutSetting(variable, value, expected);
    return std::nullopt;
}

// GLOBBOLINO_FULLSCREEN: 1 opens the window full screen, 0 not, over what it remembers.
std::optional<bool> FullScreenSetting() {
    const char* value = std::getenv("GLOBBOLINO_FULLSCREEN");
    if (!value || !*value) return std::nullopt;
    if (std::strcmp(value, "1") == 0) return true;
    if (std::strcmp(value, "0") == 0) return false;
    ComplainAboutSetting("GLOBBOLINO_FULLSCREEN", value, "1 or 0");
    return std::nullopt;
}

// GLOBBOLINO_PACING=0 turns the pacing of drawing off; anything else leaves it on.
bool PacingSetting() {
    const char* value = std::getenv("GLOBBOLINO_PACING");
    return !(value && std::strcmp(value, "0") == 0);
}

// The largest zoom at which the window fits the desktop's usable area (below its panels where
// the desktop tells them), at least 1; 0 when the desktop does not tell its size.
int FittingScale(int width, int height) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
    const int across = usable.w / width;
    const int down = (usable.h - kFrameAllowance) / height;
    return std::max(1, std::min(across, down));
}

// Whether a window at `place` would show its top left corner and its title on a display.
bool OnSomeDisplay(const SDL_Rect& place) {
    const SDL_Rect corner{place.x, place.y, std::min(place.w, kFrameAllowance * 2), kFrameAllowance};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect usable, shared;
        if (SDL_GetDisplayUsableBounds(i, &usable) == 0 && SDL_IntersectRect(&corner, &usable, &shared) &&
            shared.w == corner.w && shared.h == corner.h)
            return true;
    }
    return false;
}

// ----- the window's icon, from the program's icon group -----

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }
int32_t S32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// The bytes of a resource of the program, or an empty span.
std::pair<const uint8_t*, size_t> ProgramResource(int id, LPCWSTR type) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (!resource) return {nullptr, 0};
    const void* data = LockResource(LoadResource(nullptr, resource));
    const DWORD size = SizeofResource(nullptr, resource);
    if (!data || size == 0) return {nullptr, 0};
    return {static_cast<const uint8_t*>(data), size};
}

// The id of the largest image of an icon group, of those the most colours; 0 for none.
int IconImageOf(const uint8_t* group, size_t size) {
    constexpr size_t kHeader = 6, kEntry = 14;
    if (size < kHeader || U16(group + 2) != 1) return 0;
    const size_t count = U16(group + 4);
    if (size < kHeader + count * kEntry) return 0;
    int best = 0, bestSize = 0, bestBits = -1;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = group + kHeader + i * kEntry;
        const int width = entry[0] ? entry[0] : 256, bits = U16(entry + 6);
        if (entry[0] != entry[1] || width > kLargestIcon) continue;
        if (width > bestSize || (width == bestSize && bits > bestBits)) {
            bestSize = width;
            bestBits = bits;
            best = U16(entry + 12);
        }
    }
    return best;
}

// An icon image: a DIB of twice the icon's height, the colours (bottom-up) followed by the
// transparency mask, one bit a pixel, set where the icon is transparent. A 32-bit image may
// carry its transparency in its alpha bytes instead.
SDL_Surface* DecodeIconImage(const uint8_t* data, size_t size) {
    constexpr size_t kInfoHeader = 40;
    if (size < kInfoHeader || U32(data) < kInfoHeader) return nullptr;
    const size_t headerSize = U32(data);
    const int32_t width = S32(data + 4), doubledHeight = S32(data + 8);
    const int bits = U16(data + 14);
    const uint32_t compression = U32(data + 16), colorsUsed = U32(data + 32);
    if (width <= 0 || width > 256 || doubledHeight <= 0 || doubledHeight % 2 != 0 || doubledHeight / 2 > 256 ||
        compression != 0 || headerSize > size)
        return nullptr;
    const int height = doubledHeight / 2;
    const size_t paletteBytes = 4 * static_cast<size_t>(colorsUsed ? colorsUsed : (bits <= 8 ? 1u << bits : 0u));
    const size_t colorStride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t colorsAt = headerSize + paletteBytes;
    const size_t maskAt = colorsAt + colorStride * height;
    if (maskAt > size) return nullptr;
    const bool hasMask = maskAt + maskStride * height <= size;

    // The colour part alone is an ordinary DIB of the icon's height.
    std::vector<uint8_t> colorPart(data, data + maskAt);
    const uint32_t h = static_cast<uint32_t>(height);
    for (int b = 0; b < 4; ++b) colorPart[8 + b] = static_cast<uint8_t>(h >> (8 * b));
    const std::shared_ptr<Bitmap> colors = DecodeDib(colorPart.data(), colorPart.size());
    if (!colors || colors->width != width || colors->height != height) return nullptr;

    bool alphaBytes = false;
    if (bits == 32)
        for (int y = 0; y < height && !alphaBytes; ++y)
            for (int x = 0; x < width && !alphaBytes; ++x) alphaBytes = data[colorsAt + y * colorStride + 4 * x + 3] != 0;

    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return nullptr;
    for (int y = 0; y < height; ++y) {
        const int fileRow = height - 1 - y;  // rows are stored from the bottom
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < width; ++x) {
            uint32_t alpha = 0xFF;
            if (alphaBytes)
                alpha = data[colorsAt + fileRow * colorStride + 4 * x + 3];
            else if (hasMask && (data[maskAt + fileRow * maskStride + x / 8] >> (7 - x % 8) & 1))
                alpha = 0;
            const COLORREF c = colors->At(x, y);
            out[x] = alpha << 24 | uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c);
        }
    }
    return icon;
}

// The program's icon, when it has one: its desktop window's icon, else its own.
SDL_Surface* ProgramIcon() {
    auto [group, groupSize] = ProgramResource(kDesktopIconGroup, RT_GROUP_ICON);
    if (!group) std::tie(group, groupSize) = ProgramResource(kIconGroup, RT_GROUP_ICON);
    if (!group) return nullptr;
    const int image = IconImageOf(group, groupSize);
    if (!image) return nullptr;
    const auto [data, size] = ProgramResource(image, RT_ICON);
    return data ? DecodeIconImage(data, size) : nullptr;
}

// ----- the backend -----

// What outlives a backend: whether the process is ending. The window is then left to SDL_Quit,
// or to the end of the process: when the display went away and Xlib ends the program,
// destroying the window would wait for an answer from the display for ever.
struct DesktopState {
    bool processEnding = false;
};

DesktopState& State() {
    static DesktopState state;
    return state;
}

// The window while it is open, and its place as the player left it, for the next run.
SDL_Window*& Opened() {
    static SDL_Window* window = nullptr;
    return window;
}

WindowPlace& Place() {
    static WindowPlace place;
    return place;
}

// Notes the window's place and size while it is neither maximised nor full screen, and which
// of the two it is.
void NotePlace() {
    SDL_Window* window = Opened();
    if (!window) return;
    const Uint32 flags = SDL_GetWindowFlags(window);
    WindowPlace& place = Place();
    place.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    place.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    if (place.fullscreen || place.maximized) return;
    // The place is the frame's, where the desktop puts a window it is asked to open at a place.
    int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    place.x = x - left;
    place.y = y - top;
    place.width = w;
    place.height = h;
}

// Why the window could not be opened or shown.
std::optional<std::string>& Failure() {
    static std::optional<std::string> failure;
    return failure;
}

// The event that wakes a waiting loop when a later copy of the program asks for this one: a
// type of its own, registered with SDL as the controllers' wake is (sdl_controller.cpp).
std::atomic<Uint32> laterCopyEvent{0};

// Called on the thread that listens for later copies; SDL_PushEvent may be called from any.
void WakeForLaterCopy() {
    SDL_Event event{};
    event.type = laterCopyEvent;
    SDL_PushEvent(&event);
}

class SdlBackend final : public Backend {
public:
    SdlBackend() : start(SDL_GetTicks64()), scale(ScaleSetting()), pacing(PacingSetting()) {
        // Registered after the device's own statics were made, so it runs before they go.
        static const bool registered = std::atexit([] { State().processEnding = true; }) == 0;
        (void)registered;
        // Only the mouse, keys and the window's own events matter; the rest never wakes the loop.
        for (Uint32 type : {SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_FINGERMOTION})
            SDL_EventState(type, SDL_IGNORE);
        SDL_StopTextInput();
        if (laterCopyEvent == 0) laterCopyEvent = SDL_RegisterEvents(1);
        // Without an event of its own a request is served at the program's next wake.
        SetLaterCopyAlarm(laterCopyEvent != static_cast<Uint32>(-1) ? WakeForLaterCopy : nullptr);
    }

    ~SdlBackend() override {
        if (window && !State().processEnding) {
            RememberWindowPlace();
            SDL_DestroyWindow(window);
        }
        if (Opened() == window) Opened() = nullptr;
    }

    uint64_t Now() override { return SDL_GetTicks64() - start; }

    void PlayWave(const uint8_t* data, size_t size, const std::string&, std::shared_ptr<const void> keep) override {
        PlayWaveOnHost(data, size, std::move(keep));
    }
    void StopSound() override { StopHostSound(); }

    bool StartProgram(const std::u16string& image, const std::u16string& commandLine) override {
        return StartProgramOnHost(image, commandLine);
    }

    void Raise() override {
        if (!window) return;
        SDL_RestoreWindow(window);
        SDL_RaiseWindow(window);
    }

    void Sleep(uint32_t milliseconds) override {
        Present(false);
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
        SleepUntil(until, true);
        pacedUntil = Clock::now();  // a pause pays off any drawing debt
    }

    void Wait(std::optional<uint64_t> deadline) override {
        waited = true;
        if (closePending) {
            closePending = false;
            CloseDesktop();
            return;
        }
        // A new density repaints every window: the loop paints them before the screen is shown.
        if (FollowDensity()) {
            repaintingAtDensity = true;
            return;
        }
        repaintingAtDensity = false;
        Present(false);
        ServeLaterCopies();
        if (!kept.empty()) {  // what came while the program was busy comes first, without waiting
            HandleKept();
            return;
        }
        // Started once the first screen is up, as starting SDL's controllers takes milliseconds.
        StartControllers();
        // Nothing wakes the program but an event, a later copy's request (laterCopyEvent), the
        // deadline, the time to close the quiet audio device or what the controllers have due
        // (sdl_controller.cpp): a waiting game sleeps.
        int timeout = -1;
        if (deadline) timeout = MillisecondsUntil(*deadline, Now());
        for (const std::optional<uint64_t> at : {HostAudioQuietAt(), ControllersDueAt()}) {
            if (!at) continue;
            const int until = MillisecondsUntil(*at, SDL_GetTicks64());
            if (timeout < 0 || until < timeout) timeout = until;
        }
        SDL_Event event;
        const bool woken = SDL_WaitEventTimeout(&event, timeout);
        CloseQuietHostAudio();
        ServeControllers();
        if (woken || SDL_PollEvent(&event)) HandleBatch(event);
    }

    void OpenEarly() override {
        if (!EnsureWindow()) return;
        // Making the surface and its memory ready takes a few milliseconds; it is done here rather
        // than with the game's first screen. Nothing is shown yet: the first picture is the game's.
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kBorderGrey, kBorderGrey, kBorderGrey));
    }

    void Drew() override {
        if (repaintingAtDensity) return;
        const Clock::time_point now = Clock::now();
        // The first screen is drawn at full speed; pacing starts once the program has shown it.
        if (pacing && waited) {
            pacedUntil = std::max(pacedUntil, now) + kDrawCost;
            if (pacedUntil - now >= kSlice) {
                SleepUntil(pacedUntil, false);
                return;
            }
        }
        // Until the program first waits or sleeps, its first screen is still being drawn.
        if (screenShown && now - lastPresent >= kFrameInterval) {
            Present(false);
            PumpWhileBusy(false);
        }
    }

private:
    // ----- the window -----

    bool EnsureWindow() {
        if (window) return true;
        if (windowFailed) return false;
        const Settings& s = DeviceSettings();
        const WindowPlace remembered = ReadWindowPlace(WindowPlaceFile());
        Place().fit = remembered.fit;
        Place().crisp = remembered.crisp;
        int width = 0, height = 0;
        if (scale == 0 && remembered.width && remembered.height) {
            width = *remembered.width;
            height = *remembered.height;
        } else {
            const int fitting = FittingScale(s.screenWidth, s.screenHeight);
            if (fitting && scale > fitting) {
                std::fprintf(stderr, "globbolino: GLOBBOLINO_SCALE=%d does not fit the desktop; the zoom is %d\n", scale,
                             fitting);
                scale = fitting;
            }
            if (scale == 0) scale = std::max(1, fitting);
            width = s.screenWidth * scale;
            height = s.screenHeight * scale;
        }
        SDL_Rect usable{0, 0, width, height};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            // The frame is left room; a window never smaller than the screen at zoom 1.
            width = std::max(s.screenWidth, std::min(width, usable.w - kFrameSides));
            height = std::max(s.screenHeight, std::min(height, usable.h - kFrameAllowance));
        }
        int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
        if (remembered.x && remembered.y && OnSomeDisplay({*remembered.x, *remembered.y, width, height})) {
            x = *remembered.x;
            y = *remembered.y;
        }
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
        if (remembered.maximized) flags |= SDL_WINDOW_MAXIMIZED;
        if (FullScreenSetting().value_or(remembered.fullscreen)) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow("Globbolino", x, y, width, height, flags);
        if (window) {
            SDL_SetWindowMinimumSize(window, s.screenWidth, s.screenHeight);
            Opened() = window;
            NotePlace();
        }
        if (!window) return Fail(std::string("no window could be opened: ") + SDL_GetError());
        // A window whose picture cannot be drawn would stay empty: SDL gives a surface in memory
        // where the desktop lends one, else draws it through its renderer (sdl_main.cpp).
        SDL_ClearError();
        if (!SDL_GetWindowSurface(window)) {
            const std::string why = *SDL_GetError() ? SDL_GetError() : "the desktop lends it no picture";
            SDL_DestroyWindow(window);
            window = nullptr;
            return Fail("the window could not be drawn on: " + why);
        }
        if (SDL_Surface* icon = ProgramIcon()) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
        PrepareWindowFrames(window, kBorderGrey);
        FollowDensity();  // the game's first screen is drawn at the density it is shown at
        return true;
    }

    bool Fail(const std::string& why) {
        std::fprintf(stderr, "globbolino: %s\n", why.c_str());
        Failure() = why;
        windowFailed = true;
        closePending = true;  // nothing can be seen or closed: the program ends
        return false;
    }

    // Where and how large the window shows a screen of `across` x `down` handheld pixels: at
    // the largest whole zoom that fits, centred, or filling the window between whole zooms at
    // `scale` (only on a 32-bit surface, which PresentFilled writes).
    struct Layout {
        bool fill = false;
        int zoom = 1;
        double scale = 1;
        int left = 0, top = 0, width = 0, height = 0;
    };

    Layout LayoutFor(const SDL_Surface* surface, int across, int down) const {
        Layout layout;
        layout.zoom = std::max(1, std::min(surface->w / across, surface->h / down));
        layout.scale = layout.zoom;
        layout.width = across * layout.zoom;
        layout.height = down * layout.zoom;
        layout.left = std::max(0, (surface->w - layout.width) / 2);
        layout.top = std::max(0, (surface->h - layout.height) / 2);
        if (surface->format->BytesPerPixel == 4 && Filling()) {
            // The largest size of the screen's shape that fits, when it is more than the zoom.
            const double fits = std::min(static_cast<double>(surface->w) / across, static_cast<double>(surface->h) / down);
            const int width = std::min(surface->w, static_cast<int>(across * fits + 0.5));
            const int height = std::min(surface->h, static_cast<int>(down * fits + 0.5));
            if (width > layout.width && height > layout.height)
                layout = {true, layout.zoom, fits, (surface->w - width) / 2, (surface->h - height) / 2, width, height};
        }
        return layout;
    }

    // ----- the drawing density -----

    // Whether the device draws at the screen's density: as the player chose (F9), else as
    // GLOBBOLINO_DRAWING says for the run, else as the window remembers; pixels by default.
    bool Crisp() const {
        if (drawingForRun) return *drawingForRun;
        return Place().crisp.value_or(false);
    }

    // Crisp: the density the window shows the screen at, the whole zoom, or when filled the whole
    // number at or above the fill's scale (the screen is then made smaller smoothly); pixels: 1.
    int WantedDensity(const Layout& layout) const {
        if (!Crisp()) return 1;
        const int k = layout.fill ? static_cast<int>(std::ceil(layout.scale - 1e-9)) : layout.zoom;
        return std::clamp(k, 1, kMaxDrawingDensity);
    }

    // Brings the device to the density the window wants; whether it changed (every window of the
    // device is then to be painted anew before the screen is shown).
    bool FollowDensity() {
        if (!window) return false;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return false;
        const Settings& s = DeviceSettings();
        // Never smaller than the screen at zoom 1 but while minimised: the density is kept.
        if (surface->w < s.screenWidth || surface->h < s.screenHeight) return false;
        const int wanted = WantedDensity(LayoutFor(surface, s.screenWidth, s.screenHeight));
        if (wanted == DrawingDensity()) return false;
        SetDrawingDensity(wanted);
        return true;
    }

    void ToggleDrawing() {
        Place().crisp = !Crisp();
        drawingForRun.reset();
        // The density follows when the loop next waits (FollowDensity).
    }

    // Shows the composed screen. Only the rows that differ from what the window shows are sent,
    // unless `whole` asks for everything (the window was exposed or changed its size). The screen
    // is composed at the drawing density k: at a whole zoom that is a multiple of k its pixels
    // are repeated (copied 1:1 when k is the zoom); otherwise it is resampled smoothly.
    void Present(bool whole) {
        if (!EnsureWindow()) return;
        lastPresent = Clock::now();
        screenShown = true;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return;
        const Bitmap& screen = ComposeScreen();
        const int k = std::max(1, screen.density);
        const Layout layout = LayoutFor(surface, screen.HandheldWidth(), screen.HandheldHeight());
        // The window surface itself remembers what is shown, but only a 32-bit one is read back.
        const bool readable = surface->format->BytesPerPixel == 4;
        if (readable && (layout.fill || layout.zoom % k != 0)) {
            PresentFilled(screen, surface, layout, whole);
            return;
        }
        if (ShowAnew({surface, false, surface->w, surface->h, screen.width, screen.height, layout.left, layout.top,
                      layout.width, layout.height}) ||
            !readable)
            whole = true;

        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kBorderGrey, kBorderGrey, kBorderGrey));
        const int repeat = std::max(1, layout.zoom / k);  // each of the screen's pixels, across and down
        Rows changed{0, screen.height};
        if (readable)
            changed = Zoom32(screen, surface, repeat, layout.left, layout.top, !whole);
        else
            ZoomByBlit(screen, surface, layout);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

        if (whole) {
            SDL_UpdateWindowSurface(window);
        } else if (changed.first < changed.end) {
            const SDL_Rect band{layout.left, layout.top + changed.first * repeat, layout.width,
                                (changed.end - changed.first) * repeat};
            const SDL_Rect all{0, 0, surface->w, surface->h};
            SDL_Rect visible;
            if (SDL_IntersectRect(&band, &all, &visible)) SDL_UpdateWindowSurfaceRects(window, &visible, 1);
        }
    }

    // Whether the screen fills the window between whole zooms: as the player chose (F12, the
    // controller's Back), else as GLOBBOLINO_FIT says, else in full screen only.
    bool Filling() const {
        if (fitForRun) return *fitForRun;
        if (Place().fit) return *Place().fit;
        return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    }

    void ToggleFit() {
        Place().fit = !Filling();
        fitForRun.reset();
        Present(true);
    }

    // The screen at the layout's size, its pixels' edges kept sharp: each pixel of the window is
    // the mean of the screen's pixels under it, as if the screen were zoomed by a large whole
    // number and then made smaller smoothly. Between two whole zooms a pixel of the window covers
    // at most two of a screen drawn at density 1, across and down; a screen drawn at a density
    // above the fill's scale is made smaller so, a window pixel covering up to three of its pixels.
    // Only the rows over screen rows that changed are drawn again, unless `whole`. A window
    // smaller than the screen at zoom 1 (which a desktop may make it, whatever the least size
    // asked) shows the part of it that fits.
    void PresentFilled(const Bitmap& screen, SDL_Surface* surface, const Layout& layout, bool whole) {
        const int left = layout.left, top = layout.top, width = layout.width, height = layout.height;
        const int shownWidth = std::min(width, surface->w - left), shownHeight = std::min(height, surface->h - top);
        if (shownWidth <= 0 || shownHeight <= 0) return;
        if (ShowAnew({surface, true, surface->w, surface->h, screen.width, screen.height, left, top, width, height}) ||
            filledFrom.size() != screen.pixels.size())
            whole = true;

        Rows changed{0, screen.height};
        if (!whole) {
            changed = {screen.height, 0};
            for (int y = 0; y < screen.height; ++y) {
                const size_t at = static_cast<size_t>(y) * screen.width;
                if (std::memcmp(&screen.pixels[at], &filledFrom[at], sizeof(COLORREF) * screen.width) == 0) continue;
                changed.first = std::min(changed.first, y);
                changed.end = y + 1;
            }
            if (changed.first >= changed.end) return;
        }
        filledFrom = screen.pixels;
        const std::vector<Cover> across = Covers(screen.width, width), down = Covers(screen.height, height);

        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kBorderGrey, kBorderGrey, kBorderGrey));
        const SDL_PixelFormat* f = surface->format;
        int firstRow = shownHeight, endRow = 0;
        for (int y = 0; y < shownHeight; ++y) {
            const Cover& row = down[y];
            if (row.first + row.count - 1 < changed.first || row.first >= changed.end) continue;
            firstRow = std::min(firstRow, y);
            endRow = y + 1;
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                    static_cast<size_t>(top + y) * surface->pitch) + left;
            for (int x = 0; x < shownWidth; ++x) {
                const Cover& column = across[x];
                uint32_t red = 0x8000, green = 0x8000, blue = 0x8000;
                for (int j = 0; j < row.count; ++j) {
                    const COLORREF* in = &screen.pixels[static_cast<size_t>(row.first + j) * screen.width + column.first];
                    for (int i = 0; i < column.count; ++i) {
                        const uint32_t w = column.weight[i] * row.weight[j];
                        const COLORREF c = in[i];
                        red += (c & 0xFF) * w;
                        green += ((c >> 8) & 0xFF) * w;
                        blue += ((c >> 16) & 0xFF) * w;
                    }
                }
                out[x] = ((red >> 16) >> f->Rloss << f->Rshift) | ((green >> 16) >> f->Gloss << f->Gshift) |
                         ((blue >> 16) >> f->Bloss << f->Bshift) | f->Amask;
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (whole) {
            SDL_UpdateWindowSurface(window);
        } else if (firstRow < endRow) {
            const SDL_Rect band{left, top + firstRow, shownWidth, endRow - firstRow};
            SDL_UpdateWindowSurfaceRects(window, &band, 1);
        }
    }

    // The screen's pixels under one pixel of the window, along one side: `count` of them from
    // `first`, each with its share out of 256 (the shares add up to 256).
    static constexpr int kMostCovered = kMaxDrawingDensity + 1;
    struct Cover {
        int first = 0, count = 1;
        std::array<uint32_t, kMostCovered> weight{};
    };

    static std::vector<Cover> Covers(int from, int to) {
        std::vector<Cover> covers(static_cast<size_t>(to));
        for (int i = 0; i < to; ++i) {
            const double start = static_cast<double>(i) * from / to, end = static_cast<double>(i + 1) * from / to;
            Cover& cover = covers[i];
            cover.first = std::min(from - 1, static_cast<int>(start));
            int last = cover.first;
            while (last + 1 < from && end > last + 1 && last + 1 - cover.first < kMostCovered) ++last;
            cover.count = last - cover.first + 1;
            uint32_t given = 0;
            for (int j = 0; j + 1 < cover.count; ++j) {
                const int at = cover.first + j;
                const double share = (std::min<double>(end, at + 1) - std::max<double>(start, at)) / (end - start);
                cover.weight[j] = std::min<uint32_t>(256 - given, static_cast<uint32_t>(share * 256 + 0.5));
                given += cover.weight[j];
            }
            cover.weight[cover.count - 1] = 256 - given;
        }
        return covers;
    }

    // A band of the screen's rows, [first, end).
    struct Rows {
        int first, end;
    };

    // The common case: a 32-bit window surface, each pixel repacked and repeated. With `onlyChanged`
    // the rows the surface shows already are left alone; the rows written are returned.
    Rows Zoom32(const Bitmap& screen, SDL_Surface* surface, int zoom, int left, int top, bool onlyChanged) {
        const SDL_PixelFormat* f = surface->format;
        const int width = std::min(screen.width, (surface->w - left) / zoom);
        const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(width) * zoom;
        zoomedRow.resize(static_cast<size_t>(width) * zoom);
        const bool xrgb = f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0 && f->Rloss == 0 && f->Gloss == 0 &&
                          f->Bloss == 0;
        Rows written{screen.height, 0};
        for (int y = 0; y < screen.height; ++y) {
            if (top + (y + 1) * zoom > surface->h) break;
            const COLORREF* in = &screen.pixels[static_cast<size_t>(y) * screen.width];
            uint32_t* out = zoomedRow.data();
            if (zoom == 1 && xrgb) {
                // The screen's own pixels (crisp at the zoom), on the usual surface: red and blue
                // swapped, in a loop the compiler makes wide.
                const uint32_t alpha = f->Amask;
                for (int x = 0; x < width; ++x) {
                    const uint32_t c = in[x];
                    out[x] = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF) | alpha;
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    const uint32_t c = in[x];
                    const uint32_t pixel = ((c & 0xFF) >> f->Rloss << f->Rshift) |
                                           (((c >> 8) & 0xFF) >> f->Gloss << f->Gshift) |
                                           (((c >> 16) & 0xFF) >> f->Bloss << f->Bshift) | f->Amask;
                    for (int k = 0; k < zoom; ++k) *out++ = pixel;
                }
            }
            uint8_t* line = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(top + y * zoom) * surface->pitch +
                            sizeof(uint32_t) * left;
            if (onlyChanged && std::memcmp(line, zoomedRow.data(), bytes) == 0) continue;
            for (int k = 0; k < zoom; ++k) std::memcpy(line + static_cast<size_t>(k) * surface->pitch, zoomedRow.data(), bytes);
            written.first = std::min(written.first, y);
            written.end = y + 1;
        }
        return written;
    }

    // Any other surface: SDL converts and zooms (nearest neighbour) the screen's rows.
    static void ZoomByBlit(const Bitmap& screen, SDL_Surface* surface, const Layout& layout) {
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<COLORREF*>(screen.pixels.data()), screen.width, screen.height, 32,
            static_cast<int>(sizeof(COLORREF)) * screen.width, SDL_PIXELFORMAT_XBGR8888);
        if (!source) return;
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_Rect to{layout.left, layout.top, layout.width, layout.height};
        SDL_BlitScaled(source, nullptr, surface, &to);
        SDL_FreeSurface(source);
    }

    // ----- events -----

    static int MillisecondsUntil(uint64_t then, uint64_t now) {
        return static_cast<int>(std::min<uint64_t>(then > now ? then - now : 0, INT_MAX));
    }

    // While the program is busy, the window stays responsive: it is shown again when exposed,
    // a close request is kept for the loop, the stylus is dropped, and everything else is kept
    // for the loop, noted as come while the program slept or while it drew.
    void PumpWhileBusy(bool sleeping) {
        SDL_Event event;
        bool exposed = false;
        while (SDL_PollEvent(&event)) {
            if (IsCloseRequest(event)) {
                closePending = true;
            } else if (IsExposure(event)) {
                exposed = true;
            } else if (!IsStylus(event)) {
                // A key held down through a long spell repeats; its repeats are not all needed.
                if (event.type == SDL_KEYDOWN && event.key.repeat && kept.size() >= kKeptRepeats) continue;
                kept.push_back({event, sleeping});
            }
        }
        if (exposed) Present(true);
    }

    void SleepUntil(Clock::time_point until, bool sleeping) {
        ServeLaterCopies();
        for (;;) {
            PumpWhileBusy(sleeping);
            const Clock::time_point now = Clock::now();
            if (now >= until) return;
            if (now - lastPresent >= kFrameInterval) Present(false);
            std::this_thread::sleep_for(std::min<Clock::duration>(until - now, kSlice));
        }
    }

    // The events that woke a waiting loop, and every one that came with them.
    void HandleBatch(const SDL_Event& first) {
        bool close = false, exposed = false;
        SDL_Event event = first;
        do {
            if (IsCloseRequest(event)) {
                close = true;
            } else if (IsExposure(event)) {
                exposed = true;
            } else {
                Handle(event, false);
            }
        } while (SDL_PollEvent(&event));
        if (exposed) Present(true);
        if (close) CloseDesktop();
    }

    // What came while the program was busy, in order.
    void HandleKept() {
        const std::vector<KeptEvent> events = std::move(kept);
        kept.clear();
        for (const KeptEvent& k : events) Handle(k.event, k.busy);
    }

    // An event of input; `busy`: it came while the program slept.
    void Handle(const SDL_Event& event, bool busy) {
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            Tap(event.button.x, event.button.y);
        } else if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK)) {
            ToScreen(event.motion.x, event.motion.y, InputDrag);
        } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
            InputLift();
        } else if (event.type == SDL_MOUSEWHEEL) {
            InputWheel(event.wheel.y);
        } else if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && IsFullScreenKey(event.key)) {
            // F11 and Alt+Enter are the desktop's: they toggle the window's full screen.
            if (event.type == SDL_KEYDOWN && !event.key.repeat) ToggleFullScreen();
        } else if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == SDLK_F12) {
            // F12 is the desktop's too: the whole zoom or the filled window.
            if (event.type == SDL_KEYDOWN && !event.key.repeat) ToggleFit();
        } else if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == SDLK_F9) {
            // F9 too: crisp drawing at the screen's density, or the handheld's pixels zoomed.
            if (event.type == SDL_KEYDOWN && !event.key.repeat) ToggleDrawing();
        } else if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == SDLK_F1) {
            // F1 stays the desktop's help key and never reaches the device.
            if (event.type == SDL_KEYDOWN && !event.key.repeat && !busy) AskForHelp();
        } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            Key(event.key, busy);
        } else if (event.type == laterCopyEvent) {
            ServeLaterCopies();
        } else {
            // A controller's Back (Select) gives the device nothing: it toggles the fill, as F12.
            if (event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) ToggleFit();
            ControllerEvent(event, busy);
        }
    }

    void Tap(int x, int y) { ToScreen(x, y, InputTap); }

    static bool IsFullScreenKey(const SDL_KeyboardEvent& key) {
        const SDL_Keycode sym = key.keysym.sym;
        return sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT));
    }

    // The desktop's full screen (no change of the display's mode), and back.
    void ToggleFullScreen() {
        if (!window) return;
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        NotePlace();
        Present(true);
    }

    // Host keys as the device's: the arrows are its direction pad, Return its action button,
    // Escape its back key; Space (which also acts on the board and presses a dialog's buttons),
    // letters, digits, Tab, Backspace, Shift, Control, Home, End, Page Up, Page Down and F1-F12
    // are themselves.
    static UINT DeviceKey(SDL_Keycode key) {
        if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
        if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
        if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<UINT>(VK_F1 + (key - SDLK_F1));
        switch (key) {
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_TAB: return VK_TAB;
        case SDLK_BACKSPACE: return VK_BACK;
        default: return 0;
        }
    }

    // Each physical key is a host key of its own, so that left and right Shift hold VK_SHIFT
    // down together.
    static void Key(const SDL_KeyboardEvent& key, bool busy) {
        if (const UINT vk = DeviceKey(key.keysym.sym))
            InputDeviceKey(vk, key.type == SDL_KEYDOWN, key.repeat != 0, static_cast<int>(key.keysym.scancode), busy);
    }

    // Hands a point of the desktop window to `input` as a point of the unzoomed screen.
    void ToScreen(int x, int y, void (*input)(int, int)) {
        if (shown.width < 1 || shown.height < 1) return;
        const int sx = x - shown.left, sy = y - shown.top;
        if (sx < 0 || sy < 0 || sx >= shown.width || sy >= shown.height) return;  // the border
        const Settings& s = DeviceSettings();
        const int screenX = static_cast<int>(static_cast<int64_t>(sx) * s.screenWidth / shown.width);
        const int screenY = static_cast<int>(static_cast<int64_t>(sy) * s.screenHeight / shown.height);
        input(screenX, screenY);
    }

    static bool IsCloseRequest(const SDL_Event& event) {
        return event.type == SDL_QUIT ||
               (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    }

    static bool IsStylus(const SDL_Event& event) {
        return event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEMOTION ||
               event.type == SDL_MOUSEWHEEL;
    }

    static bool IsExposure(const SDL_Event& event) {
        if (event.type != SDL_WINDOWEVENT) return false;
        if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_MAXIMIZED || event.window.event == SDL_WINDOWEVENT_RESTORED)
            NotePlace();
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            return true;
        default:
            return false;
        }
    }

    const uint64_t start;
    int scale;  // 0 until the window is made, when no zoom was set
    const bool pacing;
    SDL_Window* window = nullptr;
    bool windowFailed = false;
    bool closePending = false;
    bool waited = false;  // the program's loop has waited once: its first screen is up
    bool screenShown = false;  // the screen has been shown in the window once
    // The density changed and every window is being painted anew: drawn at full speed and shown
    // whole when the loop next waits, never as a board filled cell by cell.
    bool repaintingAtDensity = false;
    Clock::time_point lastPresent{};
    Clock::time_point pacedUntil{};

    // How the window shows the screen now: on which surface of which size, the screen of which
    // size drawn where and how large, at a whole zoom or filled between two (PresentFilled).
    struct Shown {
        SDL_Surface* on = nullptr;
        bool filled = false;
        int surfaceWidth = 0, surfaceHeight = 0, screenWidth = 0, screenHeight = 0;
        int left = 0, top = 0, width = 0, height = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown shown;

    // Notes how the screen is shown from now on; whether that differs from how it was.
    bool ShowAnew(const Shown& now) {
        const bool differs = !(now == shown);
        shown = now;
        return differs;
    }
    // Filled, and crisp, for the run.
    std::optional<bool> fitForRun = ChoiceForRun("GLOBBOLINO_FIT", FitNamed, "whole or fill");
    std::optional<bool> drawingForRun = ChoiceForRun("GLOBBOLINO_DRAWING", DrawingNamed, "crisp or pixels");
    std::vector<COLORREF> filledFrom;  // the screen as last drawn so
    std::vector<uint32_t> zoomedRow;  // one row of the screen as the window surface holds it

    // What came while the program was busy, for its loop.
    struct KeptEvent {
        SDL_Event event;
        bool busy;  // it came while the program slept
    };
    std::vector<KeptEvent> kept;
};

}  // namespace

std::optional<std::string> WindowFailure() { return Failure(); }

void RememberWindowPlace() {
    if (!Opened()) return;
    NotePlace();
    WriteWindowPlace(WindowPlaceFile(), Place());
}

std::unique_ptr<Backend> MakeBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace device
