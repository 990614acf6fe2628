// The board settling after a pop, as the style says, drawn move by move as it happens.
#pragma once

#include "device/platform.h"

// In every style the bubbles fall and empty columns close up to the right. Shift and BigShift
// then slide every row to the right; Continuous and BigShift refill the empty columns from the
// feed; BigShift slides the rows once more.
void CollapseBoard(HDC surface);
