// The selection outline and the score bubble that shows what a selected group is worth.
#pragma once

#include <cstdint>

// The score bubble is on the screen (a repaint draws it again).
extern int32_t scoreBubbleShown;
