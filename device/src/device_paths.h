// Device paths and the host paths inside the device tree that they name (device_paths.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "device/platform.h"

namespace device {

// A device path cut into its components, in UTF-8; the platform's error when the path is not
// one the device can name or it would leave the device tree.
struct DevicePath {
    std::vector<std::string> components;
    DWORD error = ERROR_SUCCESS;
};
DevicePath SplitDevicePath(std::u16string_view path, bool wildcardsInLast = false);

// The host path of a device path's components, a component in another ASCII case taking the
// existing name it means.
std::filesystem::path MapComponents(const std::vector<std::string>& components);

// A device path of the platform's calls, resolved; the error when it names nothing the device can.
struct HostFile {
    std::filesystem::path path;
    std::string lastName;  // the last component as the caller wrote it
    DWORD error = ERROR_SUCCESS;
};
HostFile Resolve(LPCWSTR path);

// A name of the host that a device path can reach and a search may list, in UTF-16.
bool IsDeviceName(const std::string& hostName, std::u16string& deviceName);
// A search pattern's match of a name: `*` any run of characters, `?` one, in any ASCII case.
bool Matches(std::u16string_view pattern, std::u16string_view name);
char16_t AsciiLower(char16_t c);

// The names in a host folder, sorted; nothing when it cannot be listed (its errno in `error`).
std::vector<std::string> ListFolder(const std::filesystem::path& folder, int* error = nullptr);
bool Exists(const std::filesystem::path& path);  // as a link too
bool IsFolder(const std::filesystem::path& path);

}  // namespace device
