// Files on device paths, time, random numbers.
#include "shell/platform/internal.h"

namespace layer {
void ResetKernel() {}
}  // namespace layer
// TEMPORARY until the kernel lands
static thread_local DWORD lastError;
DWORD GetLastError() { return lastError; }
void SetLastError(DWORD e) { lastError = e; }
DWORD GetTickCount() { return static_cast<DWORD>(layer::CurrentBackend().Now()); }
void Sleep(DWORD ms) { layer::CurrentBackend().Sleep(ms); }
