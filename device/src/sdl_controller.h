// The desktop's game controllers, through SDL's game controller API: every controller attached
// before the program starts or while it runs gives the device's keys (pad_keys.h says which).
// The desktop backend (sdl_backend.cpp) starts them and hands them SDL's events.
#pragma once

#include <cstdint>
#include <optional>

union SDL_Event;

namespace device {

// Starts SDL's game controller service and opens every controller attached.
void StartControllers();
// Takes an event of a controller (added, removed, a button, the left stick) and gives its keys;
// false for any other event. `busy`: the program ignores input now, so presses give no key.
bool ControllerEvent(const SDL_Event& event, bool busy);
// When, in SDL's ticks, the direction held is due to repeat; nothing while none is held.
std::optional<uint64_t> ControllerRepeatAt();
// Gives the repeat due by now, if any.
void RepeatControllerKeys();
// Lets go of every key the controllers hold, closes them and stops the service.
void StopControllers();

}  // namespace device
