// Pixels and where drawing lands: bitmaps, areas of pixels, fills and the hand-over of drawing
// to the backend.
#include "device/inspect.h"
#include "device/src/backend.h"
#include "device/src/raster.h"

#include <algorithm>


namespace device {

Bitmap::Bitmap(int w, int h, int bpp, COLORREF fill, int d)
    : width(std::max(w, 0)), height(std::max(h, 0)), bitsPixel(bpp), density(std::max(d, 1)),
      pixels(static_cast<size_t>(width) * height, fill) {}

Area Intersect(const Area& a, const Area& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void Fill(const Target& target, const Area& area, COLORREF color) {
    const Area inside = Intersect(target.clip, area);
    if (inside.Empty()) return;
    for (long long y = inside.top; y < inside.bottom; ++y) {
        COLORREF* row = &target.bitmap->At(static_cast<int>(inside.left), static_cast<int>(y));
        std::fill(row, row + (inside.right - inside.left), color);
    }
}

void Finish(const Target& target) {
    if (target.paced) CurrentBackend().Drew();
}

}  // namespace device
