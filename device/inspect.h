// What the tests and the tools read of the device, beside the test hooks of device/headless.h:
// pictures in memory and as PNG files, the screen as composed, the compiled resources, the help's
// address, the host's audio and text conversion. The game never includes this; the device's
// own files include it for these declarations as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/platform.h"

namespace device {

// The height of the shell's bars: the navigation bar across the top of the screen and the menu
// bar across its bottom (headless::kBarHeight).
constexpr int kBarHeight = 26;

// The two languages the game speaks.
constexpr LANGID kChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// A picture in memory: 32-bit pixels holding COLORREF values (0x00BBGGRR), row 0 at the top.
// `bitsPixel` is the depth the bitmap reports (a 24-bit file stays 24 bits for GetObject),
// whatever it is stored as. `width` and `height` count its own pixels; `density` of them, across
// and down, stand for one pixel of the handheld's screen, so a bitmap the game sees as 100 x 74
// holds 400 x 296 pixels at density 4. The game's coordinates are always the handheld's.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPixel = 32;
    int density = 1;
    std::vector<COLORREF> pixels;
    // How a picture made from a resource or a file is made afresh at another density (its
    // pixels, size and density replaced); without it, a change of density resamples it.
    std::function<void(Bitmap&, int density)> remake;

    // `w` x `h` of its own pixels.
    Bitmap(int w, int h, int bpp, COLORREF fill = 0, int density = 1);
    // Its size as the game sees it, in the handheld's pixels.
    int HandheldWidth() const { return width / density; }
    int HandheldHeight() const { return height / density; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    COLORREF& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// (gdi.cpp) The bitmap behind a GDI object, and a bitmap handed to GDI as a new object.
std::shared_ptr<Bitmap> BitmapOf(HGDIOBJ object);  // null for anything but a bitmap
HBITMAP AdoptBitmap(std::shared_ptr<Bitmap> bitmap);

// A memory DC drawing into a bitmap whose pixels can be read directly: `width` x `height`
// handheld pixels, each `density` x `density` of its own.
struct Canvas {
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255), int density = 1)
        : pixels(std::make_shared<Bitmap>(width * density, height * density, 32, fill, density)) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = AdoptBitmap(pixels);
        original = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    std::shared_ptr<Bitmap> pixels;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ original;
};

// (handheld.cpp) The screen as the backend shows it: the top-level windows composed in
// z-order, with the navigation bar on top.
const Bitmap& ComposeScreen();

// (resources.cpp) The embedded resource files.
struct EmbeddedResources {
    const uint8_t* data;
    size_t size;
};
// The program's resource file (a compiled .res).
EmbeddedResources ProgramResources();
// The device's own resources: the pictures of its common controls (module HINST_COMMCTRL).
EmbeddedResources DeviceResources();

// (png.cpp) Writes a bitmap as a PNG file a person can open.
bool WritePng(const std::filesystem::path& file, const Bitmap& bitmap);

// (crt.cpp) Converts between the game's UTF-16 and the host's UTF-8.
std::string ToUtf8(const std::u16string& text);
std::u16string ToUtf16(const std::string& text);

// (process.cpp) "file:globbolino.htm#options" as a URL of the installed file in the interface
// language; nothing when the topic is no plain file name with an optional anchor, or no such
// file is installed.
std::optional<std::string> HelpUrl(const std::u16string& topic);
// Opens a help topic in the user's browser; false when it cannot be opened.
bool OpenHelp(const std::u16string& topic);
// Where the installed help files are: beside the executable, or in the data folder of an
// installed game.
std::vector<std::filesystem::path> HelpFolders();

// (sdl_audio.cpp) Plays a WAVE file's bytes on the host's audio device, replacing the sound
// playing; false when there is no device or the data is no WAVE the device can play. The device
// is opened at the first sound; once it failed to open, the run stays silent. The samples converted
// for the device are kept for the same bytes, which must not change while they live: as long
// as `keep` is held, or, without it, until CloseHostAudio.
bool PlayWaveOnHost(const uint8_t* data, size_t size, std::shared_ptr<const void> keep = nullptr);
// Back to no audio device, as at the start: the next sound opens it afresh.
void CloseHostAudio();

// (fonts.cpp) Forgets every face and glyph and lets go of FreeType and fontconfig; the next
// text call starts them anew (and reads fontconfig's configuration again). Fonts stay valid. A fresh
// device keeps them, as they are the process's and costly to start.
void ResetTextService();

}  // namespace device

// The compiled resource file (.res) as the device reads it (resources.cpp).
namespace device::res {

// A resource type or name: a number, or a string as the compiler stored it.
struct Name {
    bool isString = false;
    uint16_t ordinal = 0;
    std::u16string text;
};

struct Entry {
    Name type;
    Name name;
    uint16_t memoryFlags = 0;
    uint16_t language = 0;
    const uint8_t* data = nullptr;  // inside the parsed file
    uint32_t size = 0;
};

// Every resource of the file in file order; the empty entry at its start is left out. A
// damaged entry ends the file: the entries before it are kept.
std::vector<Entry> Parse(const uint8_t* data, size_t size);

// The entry with that type and name, each a number (MAKEINTRESOURCEW) or a string; strings
// match without regard to ASCII case and "#123" stands for the number 123. Of the entries in
// several languages the one taken is, first found first: in `language`, in another variety of
// it (English of Britain for English of the United States), in the game's other language
// (English for Chinese, Chinese for any other), neutral, any. A neutral `language` asks for a
// neutral entry, else the first. When nothing matches, sets *error to
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND and returns null.
const Entry* Find(const std::vector<Entry>& entries, LPCWSTR name, LPCWSTR type, DWORD* error,
                  LANGID language = LANG_NEUTRAL);

// String `index` of a string table: the table holds 16 strings, each a length in units and
// then the units, without a terminator. False when the table ends before that string does.
// The text points into the table.
bool TableString(const uint8_t* table, size_t size, unsigned index, std::u16string_view& text);

}  // namespace device::res
