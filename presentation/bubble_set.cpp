// The bubble set: the picture every cell, pop frame and feed mini is copied from.
#include "presentation/bubble_set.h"

HDC bubbleSurface;
HBITMAP bubbleBitmap;
