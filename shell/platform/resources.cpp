// The program's resources: the embedded .res file, strings, and raw resource data.
#include "shell/platform/internal.h"
