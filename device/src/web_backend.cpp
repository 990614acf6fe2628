// The web backend: the emulated screen in a canvas of the page, through the page's script
// (web_pre.js, the object Module.web).
//
// The program keeps its own message loop: when it waits or sleeps, Asyncify unwinds it and hands
// the browser its turn, and the loop goes on where it was once an input event comes or the time
// is up. The page's input handlers only queue what happened; the backend takes the queue when
// the program waits, so the game sees input only between its messages, as on the desktop.
//
// The screen is shown as on the desktop: when the loop waits, before and during a sleep, and at
// display rate during a long run of drawing, whose calls on the game's windows are paced at
// kDrawCost each. Taps that come while the program is busy are dropped, and so are key presses
// but for Shift and Control (input.cpp); a key let go still goes up.
//
// The screen is drawn as the player chooses with F9 (kept by the browser; ?drawing=crisp or
// pixels in the page's address for a visit): in pixels, the default, at the handheld's own
// pixels, zoomed in whole blocks; crisp, at the density the canvas shows it at, the phone's
// devicePixelRatio times the zoom, and shown 1:1.
//
// After every change the program made to its files the device tree is written through to the
// browser's storage (IndexedDB), before the loop waits.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "device/src/handheld.h"
#include "device/src/backend.h"
#include "device/src/windowing.h"
#include "device/src/bars.h"
#include "device/src/density.h"
#include "device/src/host.h"
#include "device/inspect.h"

// The page's side (web_pre.js).
EM_JS(void, web_present, (const uint32_t* pixels, int width, int height, int density), {
    Module.web.present(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height, density);
});
// The whole zoom the canvas shows the screen at, in the phone's own pixels.
EM_JS(int, web_zoom, (), { return Module.web.layout().zoom; });
// Crisp (1) or pixels (0): the page's address (?drawing=crisp or pixels) for this visit, else as
// the browser keeps it, else pixels.
EM_JS(int, web_drawing, (), {
    var named = function(value) { return value === 'crisp' ? 1 : value === 'pixels' ? 0 : -1; };
    var asked = named(new URLSearchParams(window.location.search).get('drawing'));
    if (asked >= 0) return asked;
    try { return Math.max(0, named(window.localStorage.getItem('globbolino-drawing'))); } catch (e) { return 0; }
});
EM_JS(void, web_keep_drawing, (int crisp), {
    try { window.localStorage.setItem('globbolino-drawing', crisp ? 'crisp' : 'pixels'); } catch (e) {}
});
EM_JS(int, web_next_event, (int* event), { return Module.web.nextEvent(event >> 2); });
EM_JS(void, web_wait, (double milliseconds), {
    Asyncify.handleSleep(function(wakeUp) { Module.web.wait(milliseconds, wakeUp); });
});
EM_JS(void, web_persist, (), { Module.web.persist(); });
EM_JS(void, web_play, (const uint8_t* data, size_t size), { Module.web.play(HEAPU8.slice(data, data + size)); });
EM_JS(void, web_stop_sound, (), { Module.web.stopSound(); });
EM_JS(void, web_open_help, (const char* file, const char* anchor), {
    Module.web.openHelp(UTF8ToString(file), UTF8ToString(anchor));
});

namespace device {
namespace {

// How the page's events come (Module.web.nextEvent): a kind and three numbers (a point; a key:
// the device key, whether it repeats and the host key giving it).
enum EventKind { kNone = 0, kTap = 1, kDrag = 2, kLift = 3, kKeyDown = 4, kKeyUp = 5, kWheel = 6, kHelp = 7, kExpose = 8 };

constexpr double kFrameInterval = 16;
constexpr double kSlice = 8;
constexpr double kDrawCost = 1.2;

class WebBackend final : public Backend {
public:
    uint64_t Now() override { return static_cast<uint64_t>(Clock() - start); }

    void Sleep(uint32_t milliseconds) override {
        Present();
        SleepUntil(Clock() + milliseconds);
        pacedUntil = Clock();  // a pause pays off any drawing debt
    }

    void Wait(std::optional<uint64_t> deadline) override {
        waited = true;
        // A new density repaints every window: the loop paints them before the screen is shown.
        if (FollowDensity()) return;
        Present();
        web_persist();
        if (TakeEvents(false)) return;
        double timeout = -1;
        if (deadline) timeout = std::max<double>(0, static_cast<double>(*deadline) - (Clock() - start));
        web_wait(timeout);
        TakeEvents(false);
    }

    void Drew() override {
        const double now = Clock();
        // The first screen is drawn at full speed; pacing starts once the program has shown it.
        if (waited) {
            pacedUntil = std::max(pacedUntil, now) + kDrawCost;
            if (pacedUntil - now >= kSlice) {
                SleepUntil(pacedUntil);
                return;
            }
        }
        if (shown && now - lastPresent >= kFrameInterval) Present();
    }

    // The page copies the bytes before this returns, so nothing needs keeping.
    void PlayWave(const uint8_t* data, size_t size, const std::string&, std::shared_ptr<const void>) override {
        web_play(data, size);
    }
    void StopSound() override { web_stop_sound(); }

    // The help viewer opens the site's help file at its topic ("file:globbolino.htm#options") in
    // a new tab of the browser, in the interface language's version.
    bool StartProgram(const std::u16string& image, const std::u16string& commandLine) override {
        if (!IsDeviceProgram(image)) return false;
        const std::string text = ToUtf8(commandLine);
        if (text.rfind("file:", 0) != 0) return false;
        const std::string rest = text.substr(5);
        const size_t hash = rest.find('#');
        std::string name = rest.substr(0, hash);
        const std::string anchor = hash == std::string::npos ? "" : rest.substr(hash + 1);
        if (name.empty() || name.find_first_of("/\\:?") != std::string::npos) return false;
        if (InterfaceLanguage() != kChinese && name.size() > 4 && name.ends_with(".htm"))
            name = name.substr(0, name.size() - 4) + ".en.htm";
        web_open_help(name.c_str(), anchor.c_str());
        return true;
    }

private:
    static double Clock() { return emscripten_get_now(); }

    // Crisp: the device draws at the density the canvas shows the screen at (the phone's
    // devicePixelRatio times the zoom, at most kMaxDrawingDensity), shown 1:1; pixels: at 1,
    // zoomed. Whether the density changed.
    bool FollowDensity() {
        const int wanted = crisp ? std::clamp(web_zoom(), 1, kMaxDrawingDensity) : 1;
        if (wanted == DrawingDensity()) return false;
        SetDrawingDensity(wanted);
        return true;
    }

    void SleepUntil(double until) {
        for (;;) {
            TakeEvents(true);
            const double now = Clock();
            if (now >= until) return;
            if (now - lastPresent >= kFrameInterval) Present();
            web_wait(std::min(until - now, kSlice));
        }
    }

    // Hands the queued events to the device; while the program is busy only the keys let go.
    // Returns whether there were any.
    bool TakeEvents(bool busy) {
        bool any = false;
        int event[4];
        while (web_next_event(event) != kNone) {
            any = true;
            const int x = event[1], y = event[2];
            switch (event[0]) {
                case kTap:
                    if (!busy) InputTap(x, y);
                    break;
                case kDrag:
                    if (!busy) InputDrag(x, y);
                    break;
                case kLift: InputLift(); break;
                // The device drops a key pressed while the program is busy itself (Shift and
                // Control excepted), and counts the host keys holding each device key.
                // F9 is the page's: crisp or pixels, kept by the browser.
                case kKeyDown:
                    if (x == VK_F9) {
                        if (y == 0) web_keep_drawing(crisp = !crisp);
                        break;
                    }
                    InputDeviceKey(static_cast<UINT>(x), true, y != 0, event[3], busy);
                    break;
                case kKeyUp:
                    if (x == VK_F9) break;
                    InputDeviceKey(static_cast<UINT>(x), false, false, event[3], busy);
                    break;
                case kWheel:
                    if (!busy) InputWheel(x);
                    break;
                case kHelp:
                    if (!busy) AskForHelp();
                    break;
                case kExpose: Present(); break;
                default: break;
            }
        }
        return any;
    }

    void Present() {
        lastPresent = Clock();
        shown = true;
        const Bitmap& screen = ComposeScreen();
        frame.resize(screen.pixels.size());
        // COLORREF is 0x00BBGGRR: in memory red, green, blue, and the canvas's opaque alpha.
        std::transform(screen.pixels.begin(), screen.pixels.end(), frame.begin(),
                       [](COLORREF pixel) { return pixel | 0xFF000000u; });
        web_present(frame.data(), screen.width, screen.height, std::max(1, screen.density));
    }

    double start = Clock();
    double lastPresent = 0;
    double pacedUntil = 0;
    bool waited = false;
    bool shown = false;
    bool crisp = web_drawing() != 0;
    std::vector<uint32_t> frame;
};

}  // namespace

std::unique_ptr<Backend> MakeBackend() { return std::make_unique<WebBackend>(); }

}  // namespace device
