// The program on the desktop: opens the display, starts the device, claims its tree, and hands
// over to the game. The game takes no arguments; its exit code is the program's.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "shell/platform/internal.h"

namespace {

constexpr int kNoDisplay = 16;  // the game's own code for "no main window"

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

// The game reads no typed text, so the desktop's input method is opened in the plain C locale
// while SDL starts: it then skips parsing the locale's whole table of compose sequences, which
// is a good part of the start-up time. Keys (F1) are read the same in any locale.
class PlainLocaleWhileStarting {
public:
    PlainLocaleWhileStarting() {
        if (const char* value = std::getenv("LC_ALL")) saved = value;
        setenv("LC_ALL", "C", 1);
    }
    ~PlainLocaleWhileStarting() {
        if (saved)
            setenv("LC_ALL", saved->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::optional<std::string> saved;
};

int StartSdl() {
    PlainLocaleWhileStarting plainLocale;
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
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
    if (StartSdl() != 0) {
        const std::string why = SDL_GetError();
        return NoDisplay((Set("DISPLAY") ? why + " (DISPLAY=" + std::getenv("DISPLAY") + ")" : why).c_str());
    }
    if (InvisibleDisplay()) {
        SDL_Quit();
        return NoDisplay("no desktop display answered");
    }
    layer::ResetDevice();
    // A later copy on the same tree leaves it to the game to find the first copy's window.
    layer::ClaimDevice();
    WCHAR noArguments[] = u"";
    const int code = WinMain(GetModuleHandleW(nullptr), nullptr, noArguments, SW_SHOW);
    SDL_Quit();
    return code;
}
