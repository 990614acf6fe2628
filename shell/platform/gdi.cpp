// Drawing: device contexts, bitmaps, brushes, pens, and the primitives the game draws with.
#include "shell/platform/internal.h"

namespace layer {
Bitmap::Bitmap(int w, int h, int bpp, COLORREF fill) : width(w), height(h), bitsPixel(bpp), pixels(static_cast<size_t>(w) * h, fill) {}
void ResetGdi() {}
}  // namespace layer
