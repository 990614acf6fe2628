// Windows, messages, painting and timers.
#include "shell/platform/internal.h"

namespace layer {
// Answers as a device without windows: no surface or view is found, no message or timer is
// pending, and taps do nothing.
std::optional<WindowSurface> SurfaceOfWindow(HWND) { return std::nullopt; }
std::vector<TopLevelView> VisibleTopLevels() { return {}; }
void InputTap(int, int) {}
bool DispatchOnePending() { return false; }
std::optional<uint64_t> NextTimerDue() { return std::nullopt; }
void CloseDesktop() {}
void ResetUser() {}
}  // namespace layer
