// The emulated handheld itself: its settings, its screen composed from the top-level
// windows, and the backend that shows it (a desktop window, or nothing in the tests).
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "device/src/handheld.h"
#include "device/src/backend.h"
#include "device/src/windowing.h"
#include "device/src/bars.h"
#include "device/src/density.h"
#include "device/inspect.h"

namespace device {
namespace {

struct HandheldState {
    std::optional<Settings> settings;  // read at the first question, and anew by a fresh device
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Bitmap> screen;  // as last composed
};

HandheldState& State() {
    static HandheldState state;
    return state;
}

constexpr COLORREF kDesktopColor = RGB(255, 255, 255);

void Complain(const char* name, const char* value, const char* expected) {
    ComplainAboutSetting(name, value, expected);
}

std::filesystem::path UserHome() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

// An XDG base directory: the variable when it holds an absolute path, else the fallback.
std::filesystem::path XdgDirectory(const char* variable, const std::filesystem::path& fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    return fallback;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The value of a line XDG_DOCUMENTS_DIR="VALUE" of xdg-user-dirs' file, with spaces allowed
// before the name, around the '=' and after the closing quote; nothing for any other line.
std::optional<std::string> DocumentsEntry(std::string_view line) {
    constexpr std::string_view kName = "XDG_DOCUMENTS_DIR";
    size_t at = 0;
    auto skipSpaces = [&] {
        while (at < line.size() && IsSpace(line[at])) ++at;
    };
    skipSpaces();
    if (line.substr(at, kName.size()) != kName) return std::nullopt;
    at += kName.size();
    skipSpaces();
    if (at == line.size() || line[at] != '=') return std::nullopt;
    ++at;
    skipSpaces();
    if (at == line.size() || line[at] != '"') return std::nullopt;
    ++at;
    size_t end = line.size();
    while (end > at && IsSpace(line[end - 1])) --end;
    if (end == at || line[end - 1] != '"') return std::nullopt;
    const std::string_view value = line.substr(at, end - 1 - at);
    if (value.find('\r') != std::string_view::npos) return std::nullopt;
    return std::string(value);
}

// The user's documents folder, as xdg-user-dirs records it.
std::filesystem::path DocumentsFolder() {
    const std::filesystem::path home = UserHome();
    const std::filesystem::path config = XdgDirectory("XDG_CONFIG_HOME", home / ".config");
    std::ifstream dirs(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::optional<std::string> entry = DocumentsEntry(line);
        if (!entry) continue;
        const std::string& value = *entry;
        if (value.rfind("$HOME", 0) == 0) return home / value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return home / "Documents";
}

void ReadScreenSize(Settings& s) {
    const char* value = std::getenv("GLOBBOLINO_SCREEN");
    if (!value || !*value) return;
    const std::string_view text = value;
    const size_t by = text.find('x');
    if (by != std::string_view::npos) {
        const std::optional<int> width = WholeNumberIn(text.substr(0, by), 240, 4096);
        const std::optional<int> height = WholeNumberIn(text.substr(by + 1), 320, 4096);
        if (width && height) {
            s.screenWidth = *width;
            s.screenHeight = *height;
            return;
        }
    }
    Complain("GLOBBOLINO_SCREEN", value, "WIDTHxHEIGHT of at least 240x320");
}

void ReadColorBits(Settings& s) {
    const char* value = std::getenv("GLOBBOLINO_COLORS");
    if (!value || !*value) return;
    if (const std::optional<int> bits = WholeNumberIn(value, 1, 32)) {
        s.colorBits = *bits;
        return;
    }
    Complain("GLOBBOLINO_COLORS", value, "a number of bits from 1 to 32");
}

// A language as a person or a locale names it, the case ignored: "zh", "zh-CN", "zh_CN.UTF-8",
// "en_US@euro", "English"; nothing for any other language.
std::optional<LANGID> LanguageNamed(std::string_view name) {
    const size_t end = name.find_first_of(".@");
    if (end != std::string_view::npos) name = name.substr(0, end);
    std::string lowered;
    for (char c : name) lowered.push_back(c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const std::string_view language = std::string_view(lowered).substr(0, lowered.find('-'));
    const bool wellFormed = language.size() == lowered.size() || lowered.size() > language.size() + 1;
    if (!wellFormed) return std::nullopt;  // "zh-" names no region
    if (language == "zh" || lowered == "chinese") return kChinese;
    if (language == "en" || lowered == "english") return kEnglish;
    return std::nullopt;
}

// The desktop's language as KeepDesktopLanguage found it, for the rest of the process.
std::optional<LANGID>& KeptDesktopLanguage() {
    static std::optional<LANGID> language;
    return language;
}

// The desktop's language: the first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG
// that is set; Chinese for a Chinese locale, English for any other ("C" and "POSIX" too), and
// Chinese, as the handheld was, when none is set.
LANGID DesktopLanguage() {
    if (const std::optional<LANGID> kept = KeptDesktopLanguage()) return *kept;
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value) continue;
        std::string_view locale = value;
        if (std::string_view(variable) == "LANGUAGE") locale = locale.substr(0, locale.find(':'));
        if (locale.empty()) continue;
        return LanguageNamed(locale) == kChinese ? kChinese : kEnglish;
    }
    return kChinese;
}

void ReadLanguage(Settings& s) {
    s.language = DesktopLanguage();
    const char* value = std::getenv("GLOBBOLINO_LANGUAGE");
    if (!value || !*value) return;
    if (const std::optional<LANGID> language = LanguageNamed(value)) {
        s.language = *language;
        return;
    }
    Complain("GLOBBOLINO_LANGUAGE", value, "zh-CN or en");
}

}  // namespace

std::optional<int> WholeNumberIn(std::string_view text, int least, int most) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < least || number > most)
        return std::nullopt;  // too large for any reading as well as out of range
    return static_cast<int>(number);
}

namespace {

// The character that starts at `at`, as its code point and length in bytes; nothing for a byte
// that starts no character of UTF-8 (a stray continuation, an overlong form, a surrogate).
std::optional<std::pair<char32_t, size_t>> CharacterAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return std::pair<char32_t, size_t>{lead, 1};
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (length == 0 || at + length > text.size()) return std::nullopt;
    char32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return std::nullopt;
    return std::pair<char32_t, size_t>{code, length};
}

}  // namespace

std::string ShownValue(std::string_view value) {
    constexpr size_t kMostCharacters = 60;
    std::string shown = "\"";
    const auto escape = [&shown](const char* format, unsigned code) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, format, code);
        shown += escaped;
    };
    size_t at = 0;
    for (size_t characters = 0; at < value.size() && characters < kMostCharacters; ++characters) {
        const std::optional<std::pair<char32_t, size_t>> character = CharacterAt(value, at);
        if (!character) {
            escape("\\x%02x", static_cast<unsigned char>(value[at]));
            ++at;
            continue;
        }
        const auto [code, length] = *character;
        if (code == '\n') shown += "\\n";
        else if (code == '\t') shown += "\\t";
        else if (code == '\r') shown += "\\r";
        else if (code == '"' || code == '\\') shown += {'\\', static_cast<char>(code)};
        else if (code < 0x20 || code == 0x7F) escape("\\x%02x", code);
        else if (code >= 0x80 && code < 0xA0) escape("\\u%04x", code);  // the C1 controls
        else shown.append(value.substr(at, length));
        at += length;
    }
    shown += '"';
    if (at < value.size()) shown += "... (" + std::to_string(value.size()) + " bytes)";
    return shown;
}

void ComplainAboutSetting(const char* name, const char* value, const std::string& expected) {
    std::fprintf(stderr, "globbolino: %s=%s is not %s; using the default\n", name, ShownValue(value).c_str(),
                 expected.c_str());
}

Settings ReadSettings() {
    Settings s;
    const char* home = std::getenv("GLOBBOLINO_HOME");
    if (home && *home) {
        std::error_code ignored;
        s.deviceRoot = std::filesystem::absolute(home, ignored);
        s.documents = s.deviceRoot / "My Documents";
    } else {
        s.deviceRoot = XdgDirectory("XDG_DATA_HOME", UserHome() / ".local/share") / "globbolino";
        s.documents = DocumentsFolder();
    }
    ReadScreenSize(s);
    ReadColorBits(s);
    ReadLanguage(s);
    return s;
}

namespace {

// Below 8 bits of colour the device shows greys only, in as many levels as its bits allow.
COLORREF ToDeviceGrey(COLORREF color, int bits) {
    const int luminance = (GetRValue(color) * 299 + GetGValue(color) * 587 + GetBValue(color) * 114) / 1000;
    const int levels = (1 << bits) - 1;
    const int level = (luminance * levels + 127) / 255;
    const int grey = level * 255 / levels;
    return RGB(grey, grey, grey);
}

}  // namespace

const Settings& DeviceSettings() {
    std::optional<Settings>& settings = State().settings;
    if (!settings) settings = ReadSettings();
    return *settings;
}

void KeepDesktopLanguage() {
    KeptDesktopLanguage().reset();
    KeptDesktopLanguage() = DesktopLanguage();
}

LANGID InterfaceLanguage() { return CurrentBackend().Language(DeviceSettings().language); }

Backend& CurrentBackend() {
    std::unique_ptr<Backend>& backend = State().backend;
    if (!backend) backend = MakeBackend();
    return *backend;
}

// Every concern of the device keeps its state in a plain struct of its own file, reached
// through that file's State(); here, and only here, a fresh device makes each of them afresh.
//
// Some state is the process's rather than a device's, and a fresh device keeps it: the font
// service (fontconfig and FreeType are costly to start, and what they found does not change;
// ResetTextService starts them anew), the host's audio output, the lock on the device tree and
// the socket later copies call (instance.cpp), the help viewers started on the host, and the
// counters of the gdi and kernel handles, which never hand out a handle twice so that one kept
// from an earlier device names nothing.
void ResetDevice() {
    HandheldState& device = State();
    device.settings = ReadSettings();
    ResetDialogs();
    ResetControls();
    ResetWindows();
    ResetMessages();
    ResetTimers();
    ResetGdi();
    ResetKernel();
    ResetBars();
    ResetMenus();
    ResetInput();
    ResetAccelerators();
    ResetSound();
    device.screen.reset();
    ResetDrawingDensity();
    device.backend = MakeBackend();
}

const Bitmap& ComposeScreen() {
    const Settings& s = DeviceSettings();
    const int k = DrawingDensity();
    std::unique_ptr<Bitmap>& screen = State().screen;
    if (!screen || screen->density != k || screen->HandheldWidth() != s.screenWidth ||
        screen->HandheldHeight() != s.screenHeight)
        screen = std::make_unique<Bitmap>(s.screenWidth * k, s.screenHeight * k, 32, 0, k);
    std::fill(screen->pixels.begin(), screen->pixels.end(), kDesktopColor);
    for (const TopLevelView& view : VisibleTopLevels()) {
        // Every surface is at the drawing density; rectangles are in handheld pixels.
        const Bitmap& from = *view.bitmap;
        if (from.density != k) continue;
        const int left = std::max<int>(0, view.rect.left * k), top = std::max<int>(0, view.rect.top * k);
        const int right = std::min<int>({screen->width, view.rect.right * k, view.rect.left * k + from.width});
        const int bottom = std::min<int>({screen->height, view.rect.bottom * k, view.rect.top * k + from.height});
        for (int y = top; y < bottom; ++y)
            if (left < right)
                std::copy_n(&from.pixels[static_cast<size_t>(y - view.rect.top * k) * from.width + (left - view.rect.left * k)],
                            right - left, &screen->At(left, y));
    }
    DrawNavigationBar(*screen);
    if (s.colorBits < 8)
        for (COLORREF& pixel : screen->pixels) pixel = ToDeviceGrey(pixel, s.colorBits);
    return *screen;
}

}  // namespace device

LANGID GetUserDefaultUILanguage() { return device::InterfaceLanguage(); }

LANGID GetSystemDefaultUILanguage() { return device::InterfaceLanguage(); }
