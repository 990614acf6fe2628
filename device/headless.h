// Test hooks of the headless device: no display, a virtual clock, taps and pixels on demand.
// Only the tests and the tools include this, with device/inspect.h. Implemented in device/src/headless_backend.cpp,
// the backend of the globbolino_device_headless library they link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "device/platform.h"
#include "device/inspect.h"

namespace headless {

// The height of the navigation bar across the top of the screen and of the menu bar across its
// bottom: a main window's client area starts this far down.
constexpr int kBarHeight = device::kBarHeight;

// A fresh device whose tree lives in `root` (it stands for "\" and holds "\My Documents").
// The other device settings are read from the environment as usual, but the interface speaks
// Chinese, whatever the locale says, until SetLanguage.
void Start(const std::filesystem::path& root);

// The interface language from here on, until the next Start (MAKELANGID(LANG_ENGLISH,
// SUBLANG_ENGLISH_US), ...): the resources and the faces of text follow it.
void SetLanguage(LANGID language);

// Draws at `density` pixels, across and down, for each pixel of the handheld's screen from here
// on (1 to 8; a fresh device draws at 1): the screen, every window surface and every bitmap
// hold that many times the detail, while every coordinate stays the handheld's. The windows are
// painted anew.
void SetDrawingDensity(int density);

// Makes the kernel's Random() repeat the same numbers from here on.
void SeedRandom(uint64_t seed);

// Virtual milliseconds since Start. Sleep and waiting for timers advance them; nothing else does.
uint64_t Now();

// The drawing calls since Start that the desktop paces: those on the game's windows, not on the
// device's own bars, menus, dialogs, message boxes and their controls.
uint64_t PacedDraws();

// A stylus tap at a screen point; it is handled by the next run of the loop.
void Tap(int x, int y);

// A device key (VK_...) going down, or up; a second press without a release is a repeat.
// `hostKey` tells which of the host's keys gives it, when several give the same device key
// (left and right Shift). Given while the program sleeps (from WhenSleeping), the key comes
// while the program is busy.
void Key(UINT vk, bool down = true, int hostKey = 0);

// Dispatches everything that is due without letting virtual time pass.
void RunUntilIdle();

// Lets `milliseconds` of virtual time pass, firing the timers due on the way in order.
void AdvanceClock(uint32_t milliseconds);

// Something for the next moment a loop waits for input with nothing due (a dialog or message
// box that has opened and painted, say). Actions queued run one per such moment, in order.
// With none left and no timer running, the device closes its desktop window, which ends every
// loop and the program.
void WhenIdle(std::function<void()> action);

// Something for the next time the program sleeps (the pause that shows a pop's frames, say):
// it runs at the start of the sleep, before virtual time moves on, so it sees the screen as
// the player sees it then. Actions queued run one per sleep, in order.
void WhenSleeping(std::function<void()> action);

// What the sound service played since Start, a line per sound: "resource NAME",
// "file DEVICE-PATH" or "default".
const std::vector<std::string>& SoundsPlayed();

// The programs the game asked to start since Start, each as "IMAGE COMMAND-LINE".
std::vector<std::u16string> ProgramsStarted();

// The BMP files read whole to be decoded since Start (SHLoadDIBitmap), by device path, in order.
const std::vector<std::u16string>& PicturesRead();

// The calls the shell only noted since Start: "ordinal 9", "ordinal 21 with 2".
const std::vector<std::string>& OrdinalCalls();

// Where the button of a menu bar with that command is on the screen (a button that drops a
// pop-up down, or one the program added, such as its Undo); an empty rectangle without one.
RECT MenuBarButton(UINT command);
bool MenuBarButtonEnabled(UINT command);

// Notes every FillRect ("fill X,Y") and BitBlt ("copy X,Y") onto a window, at its top-left
// corner in client coordinates, from Start until the record is taken.
void RecordDrawing();
std::vector<std::string> TakeDrawingRecord();

// Pixels as a person would see them: the composed screen, or a window's own client area, in
// handheld pixels (at a density above 1, the pixel nearest the middle of each).
COLORREF ScreenPixel(int x, int y);
COLORREF WindowPixel(HWND window, int x, int y);

// Saves the composed screen as a PNG file.
bool SaveScreen(const std::filesystem::path& file);

}  // namespace headless
