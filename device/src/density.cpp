// The drawing density and the change of it.
#include "device/src/density.h"

#include <algorithm>
#include <utility>

namespace device {
namespace {

int& Current() {
    static int density = 1;
    return density;
}

}  // namespace

int DrawingDensity() { return Current(); }

void SetDrawingDensity(int density) {
    density = std::clamp(density, 1, kMaxDrawingDensity);
    if (density == Current()) return;
    Current() = density;
    BringBitmapsToDensity(density);
    BringWindowsToDensity(density);
}

void ResetDrawingDensity() { Current() = 1; }

void Redensify(Bitmap& bitmap, int density) {
    if (density < 1 || density == bitmap.density) return;
    if (bitmap.remake) {
        bitmap.remake(bitmap, density);
        return;
    }
    const int across = bitmap.HandheldWidth(), down = bitmap.HandheldHeight();
    Bitmap result(across * density, down * density, bitmap.bitsPixel, 0, density);
    const long long from = bitmap.density;
    for (int y = 0; y < result.height; ++y) {
        const int oldY = static_cast<int>((2LL * y + 1) * from / (2LL * density));
        for (int x = 0; x < result.width; ++x)
            result.At(x, y) = bitmap.At(static_cast<int>((2LL * x + 1) * from / (2LL * density)), oldY);
    }
    bitmap = std::move(result);
}

}  // namespace device
