// The height of the shell's bars: the navigation bar across the top of the screen and the menu
// bar across its bottom. The layer lays the screen out with it (internal.h), and the tests read
// it as headless::kBarHeight.
#pragma once

namespace device {

constexpr int kBarHeight = 26;

}  // namespace device
