// What the files of the device layer share with each other, a section per file that implements
// it; what the tests and tools read of the device as well is in device/inspect.h. The game
// never includes this. Beside it: raster.h (pixels and where drawing lands),
// fonts.h (what the text calls take from the font service), windows.h (what the window files
// share), dib.h (BMP files and DIBs) and canvas.h (a memory DC for the tests and tools).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/platform.h"
#include "device/inspect.h"
#include "device/src/raster.h"

namespace device {

// ----- handheld.cpp: the device itself, its settings, screen and backend -----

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

// What differs between the desktop (sdl_backend.cpp) and the headless device of the tests
// (headless_backend.cpp).
class Backend {
public:
    virtual ~Backend() = default;
    // Milliseconds since the device started.
    virtual uint64_t Now() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Nothing is due: wait for input until `deadline` (a Now() value), or for ever without one.
    virtual void Wait(std::optional<uint64_t> deadline) = 0;
    // Drawing on one of the game's windows happened; the backend may pace it and show it.
    virtual void Drew() = 0;
    // The program runs as the device's only copy and will show its screen: a backend with a
    // desktop window may open it now, so that the desktop maps it while the game starts.
    virtual void OpenEarly() {}
    // A later copy of the program asks for the desktop window to come forward.
    virtual void Raise() {}
    // A sound of the device, replacing the one playing: a WAVE file's bytes, and what it is
    // ("resource NAME", "file DEVICE-PATH" or "default"). The desktop plays it on the host's
    // audio output; the headless device notes what it is.
    // `keep` holds bytes that may go while the program runs (a file's); without it they are the
    // program's for good (a resource's).
    virtual void PlayWave(const uint8_t* data, size_t size, const std::string& what,
                          std::shared_ptr<const void> keep) = 0;
    virtual void StopSound() = 0;
    // A BMP file of a device path was read whole to be decoded (SHLoadDIBitmap); the headless
    // device notes it.
    virtual void ReadPicture(const std::u16string& /*devicePath*/) {}
    // A program of the device to start with a command line; false when it cannot start. The
    // desktop starts it on the host; the headless device notes it.
    virtual bool StartProgram(const std::u16string& image, const std::u16string& commandLine) = 0;
    // The interface language, given the one of the settings (GLOBBOLINO_LANGUAGE or the locale).
    virtual LANGID Language(LANGID fromSettings) { return fromSettings; }
};
Backend& CurrentBackend();
// Made by the backend linked in: sdl_backend.cpp or headless_backend.cpp.
std::unique_ptr<Backend> MakeBackend();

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

// ----- windows.cpp, painting.cpp, messages.cpp, timers.cpp, input.cpp: windows -----

// Where the drawing of a window lands: the backing bitmap of its top-level window, the
// window's client origin inside it, and the window's rectangle there as the clip.
struct WindowSurface {
    std::shared_ptr<Bitmap> bitmap;
    POINT origin{};
    RECT clip{};
};
// (painting.cpp) Nothing for a window that is gone.
std::optional<WindowSurface> SurfaceOfWindow(HWND window);
// (painting.cpp) Top-level windows from the bottom of the z-order to the top, as the screen
// shows them.
struct TopLevelView {
    HWND window;
    RECT rect;  // screen coordinates
    std::shared_ptr<Bitmap> bitmap;
};
std::vector<TopLevelView> VisibleTopLevels();
// (input.cpp) A stylus tap at a screen point, routed to the window under it.
void InputTap(int x, int y);
// (input.cpp) The stylus, still down after a tap, moved to a screen point; then it was lifted.
void InputDrag(int x, int y);
void InputLift();
// (input.cpp) The mouse wheel turned by `steps` notches, up positive.
void InputWheel(int steps);
// The keys an open drop-down list answers: a step, a page, to an end, a letter or digit that
// starts an entry's name (its key, in `vk`), choosing and closing.
struct ListKey {
    enum Kind { Up, Down, PageUp, PageDown, First, Last, Letter, Choose, Close } kind;
    UINT vk;
};
// (input.cpp) The list key a virtual key stands for, if any.
std::optional<ListKey> ListKeyOf(UINT vk);
// Which host key gives a device key: a keyboard's scancode, or kPadKeys for the controllers
// (pad_keys.cpp counts the buttons holding each key itself).
constexpr int kPadKeys = -1;
// (input.cpp) A device key went down (again, when `repeat`) or up, given by host key `hostKey`;
// `busy`: the program ignores input now (it sleeps through a pause of the game). An open
// drop-down list takes its keys, the menus theirs (bars.cpp), anything else goes to the active
// window as WM_KEYDOWN or WM_KEYUP. The device key goes down with the first host key holding it
// and up with the last; the going up of a key whose going down a list or menu took goes nowhere.
// A key pressed while busy is dropped, but for Shift and Control.
void InputDeviceKey(UINT vk, bool down, bool repeat, int hostKey, bool busy = false);
// (input.cpp) Forgets the keys that were down.
void ResetInput();
// (input.cpp) Whether the host key holds the device key down, as the keys were sent; without
// one, whether any host key does.
bool KeyIsHeld(UINT vk, int hostKey);
bool KeyIsHeld(UINT vk);
// (input.cpp) The loop took a message from the input queue: a key message tells GetKeyState
// which keys were down when it was sent, so a quick Ctrl+Z, the Control key let go before the
// loop came to the Z, is still Ctrl+Z.
void NoteInputTaken(const MSG& msg);
// (messages.cpp) What the loop may do without waiting: dispatches one message and returns
// true, or returns false when nothing is due.
bool DispatchOnePending();
// (messages.cpp) Dispatches messages until `ended` says so. Returns false when the loop ended
// early: at the quit message, which is posted again for the loop outside, or when the desktop
// window was closed while it ran.
bool RunModalLoop(const std::function<bool()>& ended);
// (messages.cpp) The desktop window was closed: WM_CLOSE to the main window, modal loops end.
void CloseDesktop();
// (messages.cpp) The same, once the loop has taken the input queued before.
void CloseDesktopAfterInput();
// (timers.cpp) The earliest moment a timer is due, if any timer runs.
std::optional<uint64_t> NextTimerDue();

// ----- gdi.cpp: drawing objects and device contexts -----

// A window's DC finds the window's surface at every call, so it draws wherever the window is
// now, and draws nothing once the window is gone.
// The classes of the device's own top-level windows (bars.cpp, menu.cpp, dialog.cpp,
// controls.cpp). Drawing on them and on their children is not paced: they are drawn at once and
// shown whole.
extern const WCHAR kMenuBarClass[];
extern const WCHAR kPopupClass[];
extern const WCHAR kDialogClass[];
extern const WCHAR kMessageBoxClass[];
extern const WCHAR kListClass[];
// Fills a rectangle of a DC with a colour (a brush made for it and let go).
void FillWithColor(HDC dc, const RECT& box, COLORREF color);
// While a record is given, every FillRect and BitBlt onto a window is noted in it, as
// "fill X,Y" or "copy X,Y" at its top-left corner in client coordinates.
void RecordWindowDrawing(std::vector<std::string>* record);

// What the text calls need of a DC: its font as asked for, its text state, and where its
// drawing lands. Without a target (the screen's DC, a window that is gone) text is measured
// but not drawn.
struct TextDc {
    LOGFONTW font{};  // the stock system font has an empty face name: the device's own face
    COLORREF textColor = 0;
    COLORREF backgroundColor = 0;
    int backgroundMode = OPAQUE;
    std::optional<Target> target;
};
// Nothing for a handle that is no DC.
std::optional<TextDc> TextDcOf(HDC dc);

// ----- fonts.cpp: the font service -----

// Starts fontconfig and FreeType on a thread of their own, to be waited for before anything
// else changes the environment; the first text call waits for them too.
void StartTextService();
void WaitForTextService();

// ----- kernel.cpp: files, time, random numbers -----

// Maps a device path to a host path inside the device tree; nothing when the path would
// leave the tree or is not a device path.
std::optional<std::filesystem::path> HostPath(const std::u16string& devicePath);
void SeedRandom(uint64_t seed);

// ----- bars.cpp: the navigation bar and the menu bars -----

// Taps the shell handles itself: on the navigation bar, or beside an open pop-up menu (which
// closes it). True when the tap went no further.
bool BarsTakeTap(int x, int y);
// The navigation bar across the top of the screen: the active window's title, the "ok" of a
// dialog that has one, and the help button.
void DrawNavigationBar(Bitmap& screen);
// Help asked for from the device (the help button, F1): WM_HELP to the active window.
void AskForHelp();
// Where a menu bar's button with that command is on the screen, and whether it takes taps.
struct BarButtonView {
    RECT rect;
    bool enabled;
};
std::optional<BarButtonView> MenuBarButtonOnScreen(UINT command);
// The bar whose button opened the pop-up shows it closed again.
void PopupMenuClosed();
// A key going down, before the active window has it. F10 opens the first menu of the active
// window's bar with its first enabled item lit; while a pop-up menu is open every key is the
// menus': Left and Right open the bar's neighbouring menu, the others go to the pop-up
// (PopupMenuKey). True when the key went no further.
bool BarsTakeKey(UINT vk);
// The calls the shell only notes, in order: "ordinal 9", "ordinal 21 with 2".
const std::vector<std::string>& NotedOrdinalCalls();

// ----- menu.cpp: menus -----

// A pop-up menu opened above a point; a tap on one of its items sends WM_COMMAND to the owner.
void OpenPopupMenu(HMENU menu, HWND owner, int left, int bottom);
void ClosePopupMenu();
HWND OpenPopupMenuWindow();
// Lights the open pop-up's first enabled item, as a menu opened by a key shows.
void HighlightFirstMenuItem();
// The keys of the open pop-up: Up and Down move the light through its enabled items, wrapping;
// Return and Space pick the lit item as a tap on it does; Escape and F10 close the pop-up.
void PopupMenuKey(UINT vk);

// ----- controls.cpp: the controls of dialogs and message boxes (dialog.cpp) -----

// The window classes of the controls: "Static", "Button", "ComboBox", and "Edit", "ListBox"
// and "ScrollBar", which the device has only as windows that draw nothing. Registered anew on
// a fresh device.
void RegisterControlClasses();
// The class that stands for any control class the device does not have.
extern const WCHAR kPlainControlClass[];
// Taps the controls handle themselves: beside an open drop-down list, which closes it. True
// when the tap went no further.
bool DialogTakesTap(int x, int y);
// The stylus, held down since a tap, moved to a screen point: it drags the thumb of an open
// list's scroll bar when the tap took it up.
void DialogDrag(int x, int y);
// The stylus was lifted: a thumb it dragged is let go.
void DialogLift();
// The wheel turned by `steps` notches (up is positive): an open list scrolls.
void DialogWheel(int steps);
// A key pressed: an open list moves its highlight, chooses it or closes.
// Returns whether an open list took the key.
bool DialogKey(ListKey key);
// Whether a drop-down list is open.
bool ListIsOpen();
// Whether a control is a push button (a default one or not), and whether its template made it
// the default one.
bool IsPushButton(HWND control);
bool IsDefaultPushButton(HWND control);
// The id a control was made with.
int ControlId(HWND control);

// ----- dialog.cpp: dialogs and message boxes -----

// Whether a control draws its focus rectangle: it has the focus of its dialog or message box,
// and keys have been used there (a player of the stylus alone never sees one).
bool ShowsFocus(HWND control);
// A control was tapped: it takes the focus of its dialog if it is one of its tab stops.
void ControlTapped(HWND control);
// Whether a push button carries its dialog's default frame, the button Return presses: the
// push button with the focus while keys show it, else the default one.
bool CarriesDefaultFrame(HWND control);

// ----- instance.cpp: one running copy of the program per device tree -----

// Claims the device tree for this process, so that a later copy on the same tree finds this
// one; false when another live process holds it.
bool ClaimDevice();
// Stops answering later copies: once this returns, the alarm is not called again. The tree
// stays claimed until the process ends.
void StopLaterCopies();
// Whether another process holds the device tree.
bool DeviceHeldElsewhere();
// A handle standing for the main window of the copy that holds the device tree.
HWND RemoteMainWindow();
// Asks the copy holding the device tree to bring its desktop window forward; says why on
// standard error when it cannot be asked.
bool RaiseRemoteWindow();
// The copy holding the device tree could not be asked (or is another user's): this one did
// nothing the player can see.
bool HandOverFailed();
// Runs on the program's thread: requests from later copies that arrived meanwhile (the
// backend raises its window).
void ServeLaterCopies();
// What a later copy's request calls, from another thread, to wake the program's thread so
// that it serves the request; it must be safe to call from any thread.
void SetLaterCopyAlarm(void (*alarm)());

// ----- sdl_audio.cpp: the host's audio output -----

// Whether the bytes are a WAVE file the host's audio output can play, whatever its format.
bool IsWave(const uint8_t* data, size_t size);
// How many times a sound was decoded and converted for the host's audio device.
uint64_t HostAudioConversions();
void StopHostSound();
// While the audio device is open: when (SDL's ticks) it has been quiet long enough to close.
std::optional<uint64_t> HostAudioQuietAt();
// Closes the audio device once that time has come; the next sound opens it again.
void CloseQuietHostAudio();

// ----- process.cpp: the programs of the device, the help viewer -----

// Runs `work` on a detached thread that takes no signals: SIGTERM and SIGINT must reach the
// program's thread, whose wait they end. Without a thread to be had, nothing is done and the
// answer is false.
bool StartSilentThread(std::function<void()> work);

// Whether a program of that name is on the device: the help viewer is the only one.
bool IsDeviceProgram(const std::u16string& image);
// Starts a program of the device on the host: the help viewer opens its topic, the command
// line, in the user's browser. False when there is no such program or it cannot start. When
// no program can show the help (it cannot start, or fails within a few seconds), a message box
// says so and why, from a timer once the program's loop runs again.
bool StartProgramOnHost(const std::u16string& image, const std::u16string& commandLine);
// The help file of that name in the first of the folders that has it; in English, its English
// version ("globbolino.en.htm" for "globbolino.htm") when the folder has that.
std::optional<std::filesystem::path> HelpFile(const std::vector<std::filesystem::path>& folders,
                                              const std::string& name, LANGID language);

// ----- crt.cpp: texts -----

// A text with its ASCII capitals made small (names that match without regard to case).
std::u16string AsciiLowered(std::u16string text);

}  // namespace device
