// Texts (crt.cpp).
#pragma once

#include <string>

#include "device/platform.h"

namespace device {

// A text with its ASCII capitals made small (names that match without regard to case).
std::u16string AsciiLowered(std::u16string text);

}  // namespace device
