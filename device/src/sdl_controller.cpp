// The desktop's game controllers (see sdl_controller.h): SDL's controller events fed to the
// translator of pad_keys.cpp, its keys handed to the device as the keyboard's are.
//
// Left to itself, SDL reads its controllers every millisecond while one is attached, and looks
// for new ones every three seconds, whether or not the program waits. Here it reads them only
// when asked: when the watch of input_watch.cpp sees a controller's device file stir, or a device
// file come or go (then SDL looks again a few times over the next seconds, as the desktop may
// take a moment to let the program open a new one). A controller whose file cannot be watched
// (one of SDL's virtual controllers) is read every kReadInterval while it is attached. Without a
// watch SDL is left to read them itself.
//
// The controllers are read through their kernel drivers' event files rather than SDL's own
// drivers (SDL_JOYSTICK_HIDAPI=1 in the environment asks for those): an event file gives input
// only when a control moves, where some controllers' raw reports come hundreds of times a second.
//
// SDL opens each event file of the folder without O_NONBLOCK to learn whether it is a controller:
// a FIFO named like one (only root can make one there) would block the program's start for ever.
// A folder with such a file leaves the controllers unused, and says so.
#include "device/src/sdl_controller.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "device/src/input_watch.h"
#include "device/src/windowing.h"
#include "device/src/pad_keys.h"

namespace device {
namespace {

constexpr uint64_t kReadInterval = 10;
// When SDL looks for new controllers again after a device file came or went, in milliseconds.
constexpr uint64_t kLooksAfterPlug[] = {250, 1000, 3000};

struct ControllerState {
    bool tried = false;  // StartControllers was called
    bool started = false;
    Uint32 wakeEvent = 0;
    std::shared_ptr<InputWatch> watch;  // none: SDL reads the controllers itself
    std::map<SDL_JoystickID, SDL_GameController*> open;
    std::set<SDL_JoystickID> unwatched;  // open, but their files are not watched
    std::vector<uint64_t> looks;         // when SDL looks for new controllers again, earliest first
    uint64_t lastRead = 0;
    PadKeys keys;
};

ControllerState& State() {
    static ControllerState state;
    return state;
}

void Give(const std::vector<PadKey>& keys) {
    for (const PadKey& k : keys) InputDeviceKey(k.vk, k.down, k.repeat, kPadKeys);
}

void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || State().open.count(id)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    ControllerState& s = State();
    s.open[id] = controller;
    if (!s.watch) return;
    const char* path = SDL_GameControllerPath(controller);
    const int file = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (file >= 0)
        s.watch->Add(id, file);
    else
        s.unwatched.insert(id);
}

// SDL reads the controllers: their events are queued, and controllers that came or went are
// announced.
void Read() {
    SDL_GameControllerUpdate();
    State().lastRead = SDL_GetTicks64();
}

void Close(SDL_JoystickID id) {
    const auto it = State().open.find(id);
    if (it == State().open.end()) return;
    SDL_GameControllerClose(it->second);
    State().open.erase(it);
    State().unwatched.erase(id);
    if (State().watch) State().watch->Forget(id);
    Give(State().keys.Removed(id));
}

std::optional<PadButton> ButtonOf(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    default: return std::nullopt;
    }
}

// An event file of the folder that is no device, or nothing.
std::optional<std::filesystem::path> NotADevice(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        if (path.filename().string().rfind("event", 0) != 0) continue;
        std::error_code unknown;
        if (!std::filesystem::is_character_file(path, unknown)) return path;
    }
    return std::nullopt;
}

}  // namespace

void StartControllers(const std::filesystem::path& folder) {
    ControllerState& s = State();
    if (s.tried) return;
    s.tried = true;
    if (const std::optional<std::filesystem::path> odd = NotADevice(folder)) {
        std::fprintf(stderr, "globbolino: %s is no device file: game controllers are not used\n", odd->c_str());
        return;
    }
    s.wakeEvent = SDL_RegisterEvents(1);
    if (s.wakeEvent != static_cast<Uint32>(-1))
        s.watch = InputWatch::Start(folder, [wake = s.wakeEvent](bool plugged) {
            SDL_Event event{};
            event.type = wake;
            event.user.code = plugged;
            SDL_PushEvent(&event);
        });
    if (s.watch) {
        SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "globbolino: no game controller can be used: %s\n", SDL_GetError());
        if (s.watch) s.watch->Stop();
        s = ControllerState{};
        s.tried = true;
        return;
    }
    s.started = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

bool ControllerEvent(const SDL_Event& event, bool busy) {
    ControllerState& s = State();
    if (s.started && event.type == s.wakeEvent) {
        if (event.user.code) {
            const uint64_t now = SDL_GetTicks64();
            for (uint64_t after : kLooksAfterPlug) s.looks.push_back(now + after);
            std::sort(s.looks.begin(), s.looks.end());
        }
        Read();
        return true;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Give(s.keys.LetGoOfAll());
        return false;
    case SDL_CONTROLLERDEVICEADDED:
        Open(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        Close(event.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const std::optional<PadButton> button = ButtonOf(event.cbutton.button); button && s.open.count(event.cbutton.which))
            Give(s.keys.Button(event.cbutton.which, *button, event.type == SDL_CONTROLLERBUTTONDOWN, SDL_GetTicks64(), busy));
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        const SDL_JoystickID id = event.caxis.which;
        if (!s.open.count(id)) return true;
        auto [x, y] = s.keys.StickOf(id);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            x = event.caxis.value;
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            y = event.caxis.value;
        else
            return true;
        Give(s.keys.Stick(id, x, y, SDL_GetTicks64(), busy));
        return true;
    }
    default:
        return false;
    }
}

std::optional<uint64_t> ControllersDueAt() {
    const ControllerState& s = State();
    std::optional<uint64_t> due = s.keys.NextRepeat();
    const auto sooner = [&due](uint64_t at) { due = due ? std::min(*due, at) : at; };
    if (!s.looks.empty()) sooner(s.looks.front());
    if (!s.unwatched.empty()) sooner(s.lastRead + kReadInterval);
    return due;
}

void ServeControllers() {
    ControllerState& s = State();
    if (!s.started) return;
    const uint64_t now = SDL_GetTicks64();
    std::erase_if(s.looks, [now](uint64_t at) { return at <= now; });
    if (s.watch) Read();
    Give(s.keys.Tick(now));
}

void StopControllers() {
    ControllerState& s = State();
    if (!s.tried) return;
    while (!s.open.empty()) Close(s.open.begin()->first);
    if (s.watch) s.watch->Stop();
    const bool started = s.started;
    s = ControllerState{};
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace device
