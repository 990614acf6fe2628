// The desktop's game controllers, through SDL's game controller API: every controller attached
// before the program starts or while it runs gives the device's keys (pad_keys.h says which).
// The desktop backend (sdl_backend.cpp) starts them and hands them SDL's events.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

union SDL_Event;

namespace device {

// Starts SDL's game controller service and opens every controller attached; once. `folder`
// holds the device files (the tests' own folder stands for it). A folder with an event file that
// is no device leaves the controllers unused (SDL would block opening it).
void StartControllers(const std::filesystem::path& folder = "/dev/input");
// Takes an event of a controller (added, removed, a button, the left stick) and gives its keys;
// false for any other event. `busy`: the program ignores input now, so presses give no key.
bool ControllerEvent(const SDL_Event& event, bool busy);
// When, in SDL's ticks, the controllers want the program's thread: the repeat of a direction
// held, another look for a controller just plugged in, the reading of a controller that cannot
// be watched. Nothing when none of these is pending: the program may sleep until an event.
std::optional<uint64_t> ControllersDueAt();
// What the controllers have for the program's thread once it woke: SDL reads them (their events
// are queued for the backend's loop), and the repeat due by now is given.
void ServeControllers();
// Lets go of every key the controllers hold, closes them and stops the service.
void StopControllers();

}  // namespace device
