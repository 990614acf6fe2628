// The selection outline and the score bubble that shows what a selected group is worth.
#include "presentation/score_bubble.h"

int32_t scoreBubbleShown;
