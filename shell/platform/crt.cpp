// The runtime library: wide strings and formatting.
#include "shell/platform/internal.h"
