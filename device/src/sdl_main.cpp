// The program on the desktop: opens the display, starts the device, claims its tree, and hands
// over to the game. The game takes no arguments; its exit code is the program's, but for a later
// copy that could not hand over to the running one (3).
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "device/src/internal.h"
#include "device/src/sdl_controller.h"

namespace {

constexpr int kNoDisplay = 16;  // the game's own code for "no main window"
constexpr int kHandOverFailed = 3;

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// SDL falls back to a display in memory when there is no desktop; that one is only taken when
// asked for by name (SDL_VIDEODRIVER), as nobody could see or close the window.
bool InvisibleDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || Set("SDL_VIDEODRIVER")) return false;
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Sets an environment variable while SDL starts and puts it back afterwards, so that programs
// the game starts later (the help viewer) see the desktop's own environment.
class SetWhileStarting {
public:
    SetWhileStarting(const char* variable, const char* value) : variable(variable) {
        if (const char* old = std::getenv(variable)) saved = old;
        setenv(variable, value, 1);
    }
    ~SetWhileStarting() {
        if (saved)
            setenv(variable, saved->c_str(), 1);
        else
            unsetenv(variable);
    }
    SetWhileStarting(const SetWhileStarting&) = delete;
    SetWhileStarting& operator=(const SetWhileStarting&) = delete;

private:
    const char* variable;
    std::optional<std::string> saved;
};

// Everything before the game runs: SDL, the device and the fonts. The fonts start on a thread
// of their own (fontconfig reads its whole configuration, which takes several milliseconds)
// while SDL opens the display and, for the device's only copy, the window. Both read the
// environment, so what is set for SDL's start is put back only once both are done. Returns
// why no display could be opened, or nothing.
std::optional<std::string> StartDesktop() {
    // The interface speaks the desktop's language, which the plain locale below would hide.
    device::KeepDesktopLanguage();
    // The game reads no typed text, so the desktop's input method is opened in the plain C
    // locale: it then skips parsing the locale's whole table of compose sequences, which is a
    // good part of the start-up time. Keys (F1) are read the same in any locale. Fonts are
    // matched by the language the game asks for, not by the locale.
    SetWhileStarting plainLocale("LC_ALL", "C");
    // For the same reason SDL's bridge to the input-method service needs no session bus. Where
    // the desktop has none (a display of its own, a remote one), D-Bus would fork and try to
    // start one for it; an address it cannot use makes it give up at once instead.
    std::optional<SetWhileStarting> noBusLaunch;
    if (!Set("DBUS_SESSION_BUS_ADDRESS")) noBusLaunch.emplace("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    device::StartTextService();
    std::optional<std::string> failed;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        const std::string why = SDL_GetError();
        failed = Set("DISPLAY") ? why + " (DISPLAY=" + std::getenv("DISPLAY") + ")" : why;
    } else if (InvisibleDisplay()) {
        SDL_Quit();
        failed = "no desktop display answered";
    } else {
        device::ResetDevice();
        // A later copy on the same tree leaves it to the game to find the first copy's window.
        if (device::ClaimDevice()) device::CurrentBackend().OpenEarly();
    }
    device::WaitForTextService();
    return failed;
}

// The end, once the game has saved what it had. The later copies' listener and the controllers'
// watch wake SDL's event loop from threads of their own: they end before SDL does. The window
// and the display go then. An audio device opened during the run is left to the end of the
// process: SDL's audio teardown waits for its thread that looks for sound cards to finish a look
// (up to seconds on some desktops), while the game has nothing more to lose.
int Leave(int code) {
    device::StopLaterCopies();
    device::StopControllers();
    // A later copy that could not hand over to the running one did nothing the player sees.
    if (code == 0 && device::HandOverFailed()) code = kHandOverFailed;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        SDL_Quit();
        return code;
    }
    SDL_QuitSubSystem(SDL_INIT_EVERYTHING & ~SDL_INIT_AUDIO);
    std::fflush(nullptr);
    _exit(code);
}

int NoDisplay(const char* why) {
    std::fprintf(stderr, "globbolino: no display could be opened: %s\n", why);
    return kNoDisplay;
}

}  // namespace

int main() {
    // The screen goes to SDL's window surface in memory: no GPU driver is loaded for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A game that waits for a tap should not keep the desktop from blanking or locking.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // An ordinary window: the desktop's compositor keeps drawing it.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (!Set("SDL_VIDEODRIVER")) {
        if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
        // Only the kind of desktop that is named is tried, so a failure tells of that one alone.
        if (!Set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (!Set("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    }
    if (const std::optional<std::string> why = StartDesktop()) return NoDisplay(why->c_str());
    WCHAR noArguments[] = u"";
    const int code = WinMain(GetModuleHandleW(nullptr), nullptr, noArguments, SW_SHOW);
    return Leave(code);
}
