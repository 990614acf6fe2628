// The desktop window around the emulated screen (sdl_backend.cpp), and what is remembered of it
// from one run to the next (sdl_window.cpp).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace device {

// Why the desktop window could not be opened or shown, once the backend tried; nothing while
// it could be, or was never tried. A desktop that opens a window but gives it no picture (a
// compositor without what SDL needs to draw on it) is a failure too: the program says so and
// ends rather than showing an empty window.
std::optional<std::string> WindowFailure();

// The window as the player left it: its place and size out of full screen, and whether it was
// maximised or full screen. Each part is known or not.
struct WindowPlace {
    std::optional<int> x, y, width, height;
    bool maximized = false;
    bool fullscreen = false;
    // The screen fills the window between whole zooms (true) or keeps the whole zoom (false);
    // unknown: filled in full screen only.
    std::optional<bool> fit;
    // The device draws at the density the window shows the screen at (true, "crisp") or at the
    // handheld's own pixels, zoomed (false, "pixels"); unknown: pixels.
    std::optional<bool> crisp;
    bool operator==(const WindowPlace&) const = default;
};

// "fill" is true, "whole" false (the settings file's fit, GLOBBOLINO_FIT); nothing for others.
std::optional<bool> FitNamed(std::string_view name);
// "crisp" is true, "pixels" false (the settings file's drawing, GLOBBOLINO_DRAWING); nothing for
// others.
std::optional<bool> DrawingNamed(std::string_view name);

// The desktop settings file: $XDG_CONFIG_HOME/globbolino/window (~/.config when unset). It is
// no part of the device: the state file knows nothing of the window.
std::filesystem::path WindowPlaceFile();
// The lines "x=N", "y=N", "width=N", "height=N", "maximized=0|1", "fullscreen=0|1",
// "fit=whole|fill", "drawing=crisp|pixels"; a line of
// any other form, a number out of range or a file that is no text leaves its part unknown.
WindowPlace ParseWindowPlace(std::string_view text);
std::string FormatWindowPlace(const WindowPlace& place);
// What the file holds; nothing known when it is missing, unreadable, too long or a folder.
WindowPlace ReadWindowPlace(const std::filesystem::path& file);
// Writes the file whole (a new file renamed over the old); false when it cannot be written,
// which the game never minds.
bool WriteWindowPlace(const std::filesystem::path& file, const WindowPlace& place);

// Saves the window's place for the next run, when the window was opened (the program's end).
void RememberWindowPlace();

}  // namespace device
