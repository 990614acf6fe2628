// The program on the desktop: opens the display, starts the device, claims its tree, and hands
// over to the game. The game takes no arguments; its exit code is the program's, but for a later
// copy that could not hand over to the running one (3). The command line takes --help and
// --version alone, answered before anything of the desktop is touched.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "device/src/backend.h"
#include "device/src/handheld.h"
#include "device/src/instance.h"
#include "device/src/sdl_controller.h"
#include "device/src/sdl_window.h"
#include "device/src/text_service.h"

namespace {

constexpr int kNoDisplay = 16;  // the game's own code for "no main window"
constexpr int kBadCommandLine = 2;

#ifndef GLOBBOLINO_VERSION
#define GLOBBOLINO_VERSION "unknown"
#endif

// What the manual page's synopsis, environment and files say, in short.
constexpr char kUsage[] = R"(Usage: globbolino [--help | --version]
Pop groups of same-coloured bubbles: a puzzle made for a handheld with a
240x320 touch screen, shown in a desktop window.

Options:
  --help     print this help and exit
  --version  print the version and exit

Environment (an invalid value gets a one-line message; the default is used):
  GLOBBOLINO_LANGUAGE  the language, en or zh-CN (also zh, en_US, ... in any
                       case); unset, the locale's (LANGUAGE, LC_ALL,
                       LC_MESSAGES, LANG), Chinese when none is set
  GLOBBOLINO_HOME      the folder that stands for the handheld's root folder:
                       its Windows and My Documents folders replace those below
  GLOBBOLINO_SCALE     the whole-number zoom of the window, 1 to 16; unset,
                       the size it was left at, else the largest that fits
  GLOBBOLINO_FIT       whole or fill: the whole zoom, or the window filled
                       between whole zooms, for the run (F12 toggles)
  GLOBBOLINO_DRAWING   crisp or pixels: the screen drawn at the density the
                       window shows it at, or the handheld's pixels zoomed
                       (the default), for the run (F9 toggles)
  GLOBBOLINO_FULLSCREEN
                       1 opens the window full screen, 0 not; unset, as it
                       was left
  GLOBBOLINO_SCREEN    the handheld's screen, WIDTHxHEIGHT, at least 240x320
                       (the default)
  GLOBBOLINO_COLORS    the colour resolution in bits, 1 to 32 (16); below 8
                       the screen shows greys
  GLOBBOLINO_PACING    0 draws at full speed; any other value, or none, paces
                       the drawing
  XDG_DATA_HOME        where the state file and loose sounds are kept, in
                       globbolino/Windows

Keys of the window: F11 or Alt+Enter toggles full screen, F12 the whole zoom
or filling the window (the default in full screen), F9 crisp or pixels.

Files:
  ~/.config/globbolino/window
                       the window's size, place, full screen, fill and
                       drawing, for the next start (XDG_CONFIG_HOME)
  ~/.local/share/globbolino/Windows/Globbolino.dat
                       the state file: the game in progress, the options and
                       the statistics
  ~/.local/share/globbolino/Windows/
                       loose sounds: qobl_pop.wav, qobl_woopop.wav,
                       qobl_end.wav, qobl_highscore.wav, qobl_undo.wav and
                       Critical.wav play instead of the built-in ones
  ~/Documents/         your own bubble sets, BMP files of 100x74 pixels (the
                       documents folder, XDG_DOCUMENTS_DIR)
  /usr/share/globbolino/
                       the help, globbolino.htm (Chinese) and
                       globbolino.en.htm (English)

Exit status: 0 when the game ended or another copy was brought to the front,
1 when its window class could not be registered, 2 for a bad command line,
3 when another copy holds the folder but could not be asked to come forward
(or the folder is another user's), 16 when no display could be opened.
See globbolino(6).
)";

// The answer to a command line that asks for something, or nothing to play the game. Any
// argument but --help and --version is refused, whatever else is given with it.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            std::fprintf(stderr, "globbolino: %s is no option of this game (globbolino --help lists them)\n",
                         device::ShownValue(argument).c_str());
            return kBadCommandLine;
        }
    }
    if (help) std::fputs(kUsage, stdout);
    else if (version) std::puts("globbolino " GLOBBOLINO_VERSION);
    else return std::nullopt;
    return 0;
}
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
        failed = Set("DISPLAY") ? why + " (DISPLAY=" + device::ShownValue(std::getenv("DISPLAY")) + ")" : why;
    } else if (InvisibleDisplay()) {
        SDL_Quit();
        failed = "no desktop display answered";
    } else {
        // SDL's Wayland driver lends a window no surface in memory: its picture is drawn
        // through SDL's renderer there (OpenGL ES on the desktop's EGL, which Mesa's software
        // rasteriser provides where there is no GPU).
        if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "wayland") == 0)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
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
    device::RememberWindowPlace();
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

int main(int argc, char** argv) {
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) return *answered;
    // The screen goes to SDL's window surface in memory: no GPU driver is loaded for it (but on
    // Wayland, StartDesktop).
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
    // A window that cannot be shown has said why (sdl_backend.cpp).
    if (device::WindowFailure()) return Leave(kNoDisplay);
    WCHAR noArguments[] = u"";
    const int code = WinMain(GetModuleHandleW(nullptr), nullptr, noArguments, SW_SHOW);
    return Leave(code);
}
