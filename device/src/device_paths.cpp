// Device paths: "\Windows\Globbolino.dat" cut into its components, checked for what no name on
// the device may hold, and mapped into the device tree on the host, where a name in any ASCII
// case finds the file the device would find.
#include "device/inspect.h"
#include "device/src/device_paths.h"
#include "device/src/handheld.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>


namespace fs = std::filesystem;

namespace device {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// Characters no name on the device may hold; the wildcards are allowed only in the last
// component of a search pattern.
bool IsReservedInName(char16_t c, bool wildcardsAllowed) {
    if (c < 0x20) return true;
    switch (c) {
        case u'<': case u'>': case u':': case u'"': case u'|': return true;
        case u'*': case u'?': return !wildcardsAllowed;
        default: return false;
    }
}

}  // namespace

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// A name of the host that a device path can reach and a search may list: valid UTF-8 that
// holds no separator and nothing the device refuses.
bool IsDeviceName(const std::string& hostName, std::u16string& deviceName) {
    deviceName = ToUtf16(hostName);
    if (ToUtf8(deviceName) != hostName) return false;
    return std::none_of(deviceName.begin(), deviceName.end(),
                        [](char16_t c) { return IsSeparator(c) || IsReservedInName(c, false); });
}

DevicePath SplitDevicePath(std::u16string_view path, bool wildcardsInLast) {
    DevicePath result;
    if (path.empty()) return {{}, ERROR_PATH_NOT_FOUND};
    // "/etc/passwd" is a host path, not a device path.
    if (path.front() == u'/') return {{}, ERROR_PATH_NOT_FOUND};
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsHighSurrogate(path[i])) {
            if (i + 1 == path.size() || !IsLowSurrogate(path[i + 1])) return {{}, ERROR_INVALID_NAME};
            ++i;
        } else if (IsLowSurrogate(path[i])) {
            return {{}, ERROR_INVALID_NAME};
        }
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::u16string_view name = path.substr(start, end - start);
        const bool last = end == path.size();
        if (name == u"..") return {{}, ERROR_PATH_NOT_FOUND};
        if (!name.empty() && name != u".") {
            for (char16_t c : name)
                if (IsReservedInName(c, last && wildcardsInLast)) return {{}, ERROR_INVALID_NAME};
            result.components.push_back(ToUtf8(std::u16string(name)));
        }
        start = end + 1;
    }
    return result;
}

namespace {

// A folder opened for listing. Its access time is left alone where this user may: the game
// looks inside \Windows for the case of a name before every save, and that save has just
// changed the folder, so each look would date the folder's access anew and cost the save
// one more write of it to the disk.
DIR* OpenFolder(const fs::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return dir;
}

}  // namespace

// The names in a host folder, sorted; nothing when it cannot be listed.
std::vector<std::string> ListFolder(const fs::path& folder, int* error) {
    std::vector<std::string> names;
    DIR* dir = OpenFolder(folder);
    if (!dir) {
        if (error) *error = errno;
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool Exists(const fs::path& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const fs::path& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The host path of a device path's components. The device's file system ignores the case of
// names and the host's does not: the game and the people who copy files onto the device write
// a name in any case ("TILES.BMP", "\windows\globbolino.dat"), and each must find the one file
// that the device would find, not make a second one beside it. So a component that does not
// exist as written takes the existing name that differs from it only in ASCII case.
fs::path MapComponents(const std::vector<std::string>& components) {
    const Settings& settings = DeviceSettings();
    fs::path host = settings.deviceRoot;
    size_t first = 0;
    if (!components.empty() && EqualIgnoringAsciiCase(components[0], "My Documents")) {
        host = settings.documents;
        first = 1;
    }
    bool lookUp = true;  // no use looking inside a folder that does not exist
    for (size_t i = first; i < components.size(); ++i) {
        const std::string& name = components[i];
        if (lookUp && !Exists(host / name)) {
            const std::vector<std::string> names = ListFolder(host);
            const auto match = std::find_if(names.begin(), names.end(),
                                            [&](const std::string& n) { return EqualIgnoringAsciiCase(n, name); });
            if (match != names.end()) {
                host /= *match;
                continue;
            }
            lookUp = false;
        }
        host /= name;
    }
    return host;
}

HostFile Resolve(LPCWSTR path) {
    if (!path) return {{}, {}, ERROR_INVALID_PARAMETER};
    DevicePath device = SplitDevicePath(path);
    if (device.error != ERROR_SUCCESS) return {{}, {}, device.error};
    HostFile file{MapComponents(device.components), {}, ERROR_SUCCESS};
    if (!device.components.empty()) file.lastName = device.components.back();
    return file;
}

// `*` stands for any run of characters and `?` for one, regardless of ASCII case.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*") pattern = u"*";  // on the device, "*.*" lists names without a dot too
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    auto unitsOfCharacter = [&](size_t at) {
        return at + 1 < name.size() && IsHighSurrogate(name[at]) && IsLowSurrogate(name[at + 1]) ? 2 : 1;
    };
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == u'?') {
            ++p;
            n += unitsOfCharacter(n);
        } else if (p < pattern.size() && AsciiLower(pattern[p]) == AsciiLower(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = starN += unitsOfCharacter(starN);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

}  // namespace device
