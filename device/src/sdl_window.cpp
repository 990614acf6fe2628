// What the desktop remembers of its window from one run to the next: a few lines of text in the
// user's configuration folder, read at the window's opening and written at the program's end.
// Whatever the file holds, the game starts: what cannot be read is not known.
#include "device/src/sdl_window.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace device {
namespace {

// No desktop is wider or taller, nor further off its origin, than this.
constexpr int kFarthest = 1 << 16;
// A file of exactly 4096 bytes is still parsed; one of 4097 is refused whole, not cut, as a cut
// could fall inside a number and leave a shorter one that looks valid.
constexpr size_t kLongestFile = 4096;

// The whole text must be the number: "12px" stops at the p, short of the end, and is refused. So
// are an empty text, a leading space or plus sign, and digits too large for an int. Both bounds
// are themselves allowed.
std::optional<int> NumberIn(std::string_view text, int least, int most) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || at != end || value < least || value > most) return std::nullopt;
    return value;
}

std::optional<bool> Flag(std::string_view text) {
    if (text == "0") return false;
    if (text == "1") return true;
    return std::nullopt;
}

}  // namespace

std::optional<bool> FitNamed(std::string_view name) {
    if (name == "fill") return true;
    if (name == "whole") return false;
    return std::nullopt;
}

std::optional<bool> DrawingNamed(std::string_view name) {
    if (name == "crisp") return true;
    if (name == "pixels") return false;
    return std::nullopt;
}

std::filesystem::path WindowPlaceFile() {
    std::filesystem::path config;
    // A relative path here is ignored as if the variable were unset, so the file's place never
    // depends on the folder the program was started from.
    if (const char* value = std::getenv("XDG_CONFIG_HOME"); value && value[0] == '/') {
        config = value;
    } else {
        // Used only when HOME is unset or empty and the user database names no home folder either.
        std::filesystem::path home = "/tmp";
        if (const char* h = std::getenv("HOME"); h && *h)
            home = h;
        else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
        config = home / ".config";
    }
    return config / "globbolino" / "window";
}

// When a name comes twice the later line wins, even if its value is bad: "x=5" and then "x=abc"
// leave x unknown.
WindowPlace ParseWindowPlace(std::string_view text) {
    WindowPlace place;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline. That case needs its own branch: npos + 1 wraps to 0,
        // and the same text would be read forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // Nothing is trimmed, so "x = 5" has the name "x " and matches none below.
        const std::string_view name = line.substr(0, equals), value = line.substr(equals + 1);
        if (name == "x") place.x = NumberIn(value, -kFarthest, kFarthest);
        else if (name == "y") place.y = NumberIn(value, -kFarthest, kFarthest);
        else if (name == "width") place.width = NumberIn(value, 1, kFarthest);
        else if (name == "height") place.height = NumberIn(value, 1, kFarthest);
        else if (name == "maximized") place.maximized = Flag(value).value_or(false);
        else if (name == "fullscreen") place.fullscreen = Flag(value).value_or(false);
        else if (name == "fit") place.fit = FitNamed(value);
        else if (name == "drawing") place.crisp = DrawingNamed(value);
    }
    return place;
}

// A part that is unknown gets no line, so ParseWindowPlace finds it unknown again; the two plain
// flags are always written.
std::string FormatWindowPlace(const WindowPlace& place) {
    std::string text;
    auto number = [&](const char* name, const std::optional<int>& value) {
        if (value) text += std::string(name) + "=" + std::to_string(*value) + "\n";
    };
    number("x", place.x);
    number("y", place.y);
    number("width", place.width);
    number("height", place.height);
    text += std::string("maximized=") + (place.maximized ? "1" : "0") + "\n";
    text += std::string("fullscreen=") + (place.fullscreen ? "1" : "0") + "\n";
    if (place.fit) text += std::string("fit=") + (*place.fit ? "fill" : "whole") + "\n";
    if (place.crisp) text += std::string("drawing=") + (*place.crisp ? "crisp" : "pixels") + "\n";
    return text;
}

WindowPlace ReadWindowPlace(const std::filesystem::path& file) {
    std::error_code error;
    // Asked before opening, since opening a named pipe would wait for a writer.
    if (!std::filesystem::is_regular_file(file, error)) return {};
    std::ifstream in(file, std::ios::binary);
    std::string text(kLongestFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Zero when the file could not be opened: the empty text then parses to a place with nothing
    // known.
    const size_t got = static_cast<size_t>(in.gcount());
    if (got > kLongestFile) return {};
    text.resize(got);
    return ParseWindowPlace(text);
}

bool WriteWindowPlace(const std::filesystem::path& file, const WindowPlace& place) {
    std::error_code error;
    // A failure here is not looked at, because opening the new file below then fails too.
    std::filesystem::create_directories(file.parent_path(), error);
    // The new file lies in the same folder, as a rename cannot cross file systems.
    std::filesystem::path fresh = file;
    fresh += ".new";
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << FormatWindowPlace(place);
        // Buffered text reaches the disk only here, so a full disk shows before the old file is
        // replaced.
        if (!out.flush()) return false;
    }
    std::filesystem::rename(fresh, file, error);
    if (!error) return true;
    std::filesystem::remove(fresh, error);
    return false;
}

}  // namespace device
