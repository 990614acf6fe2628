// The desktop's game controllers (see sdl_controller.h): SDL's controller events fed to the
// translator of pad_keys.cpp, its keys handed to the device as the keyboard's are.
#include "device/src/sdl_controller.h"

#include <SDL.h>

#include <cstdio>
#include <map>

#include "device/src/internal.h"
#include "device/src/pad_keys.h"

namespace device {
namespace {

struct ControllerState {
    bool started = false;
    std::map<SDL_JoystickID, SDL_GameController*> open;
    PadKeys keys;
};

ControllerState& State() {
    static ControllerState state;
    return state;
}

void Give(const std::vector<PadKey>& keys) {
    for (const PadKey& k : keys) InputDeviceKey(k.vk, k.down, k.repeat);
}

void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || State().open.count(id)) return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) State().open[id] = controller;
}

void Close(SDL_JoystickID id) {
    const auto it = State().open.find(id);
    if (it == State().open.end()) return;
    SDL_GameControllerClose(it->second);
    State().open.erase(it);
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
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    default: return std::nullopt;
    }
}

}  // namespace

void StartControllers() {
    if (State().started) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "globbolino: no game controller can be used: %s\n", SDL_GetError());
        return;
    }
    State().started = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

bool ControllerEvent(const SDL_Event& event, bool busy) {
    ControllerState& s = State();
    switch (event.type) {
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

std::optional<uint64_t> ControllerRepeatAt() { return State().keys.NextRepeat(); }

void RepeatControllerKeys() { Give(State().keys.Tick(SDL_GetTicks64())); }

void StopControllers() {
    ControllerState& s = State();
    if (!s.started) return;
    while (!s.open.empty()) Close(s.open.begin()->first);
    s = ControllerState{};
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace device
