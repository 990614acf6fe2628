// What kernel.cpp offers the rest of the device: device paths on the host, the random seed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "device/platform.h"

namespace device {

// Maps a device path to a host path inside the device tree; nothing when the path would
// leave the tree or is not a device path.
std::optional<std::filesystem::path> HostPath(const std::u16string& devicePath);
void SeedRandom(uint64_t seed);

}  // namespace device
