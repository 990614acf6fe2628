// The device itself (handheld.cpp): its settings and interface language, and the fresh start
// that makes every concern's state afresh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "device/inspect.h"
#include "device/platform.h"

namespace device {

struct Settings {
    std::filesystem::path deviceRoot;   // the folder standing for "\"
    std::filesystem::path documents;    // the folder standing for "\My Documents"
    int screenWidth = 240;
    int screenHeight = 320;
    int colorBits = 16;
    LANGID language = kChinese;         // the interface's, if the backend takes it
};
const Settings& DeviceSettings();
// The settings as the environment gives them, each wrong value told on standard error.
Settings ReadSettings();
// The number a setting's value writes in decimal digits alone, when it lies from `least` to
// `most`; nothing for any other text (a sign, a space, a number too large for any reading).
std::optional<int> WholeNumberIn(std::string_view text, int least, int most);
// A value as a message shows it: quoted, each control character and each byte that starts no
// UTF-8 character escaped as in C (\n, \x1b, \u009b), quotes and backslashes escaped, and cut
// after 60 characters with the whole length told: "abc"... (1048576 bytes).
std::string ShownValue(std::string_view value);
// Tells on standard error, in one line, that a setting's value (shown as ShownValue does) is
// not `expected` and the default is used.
void ComplainAboutSetting(const char* name, const char* value, const std::string& expected);
// Takes the desktop's language from the locale now and keeps it for the process, as the
// desktop's start sets LC_ALL=C while SDL opens the display and the device reads its settings.
void KeepDesktopLanguage();
// The language of the device's interface: the settings' on the desktop; Chinese on the
// headless device, until a test sets another.
LANGID InterfaceLanguage();

// Starts a fresh device: settings read anew, every concern's state made afresh, a new backend.
void ResetDevice();
// What ResetDevice makes afresh, one call per concern; nothing else calls them.
void ResetWindows();   // windows.cpp
void ResetMessages();  // messages.cpp
void ResetTimers();    // timers.cpp
void ResetGdi();       // gdi.cpp
void ResetKernel();    // kernel.cpp: open files and searches closed, the random numbers seeded anew
void ResetBars();      // bars.cpp
void ResetMenus();     // menu.cpp
void ResetDialogs();   // dialog.cpp
void ResetControls();  // controls.cpp
void ResetAccelerators();  // accelerators.cpp
void ResetSound();      // sound.cpp: the loose files read are forgotten

}  // namespace device
