// Files on device paths, time, random numbers.
#include "shell/platform/internal.h"

namespace layer {
void ResetKernel() {}
}  // namespace layer
