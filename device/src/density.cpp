// The drawing density and the change of it.
#include "device/src/density.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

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

int DensityWithin(long long width, long long height, int density) {
    int within = std::clamp(density, 1, kMaxDrawingDensity);
    const long long area = std::max(width, 0LL) * std::max(height, 0LL);  // sides are ints: no overflow
    while (within > 1 && area > kMaxBitmapPixels / (static_cast<long long>(within) * within)) --within;
    return within;
}

namespace {

// Where each new pixel along one axis of `count` handheld pixels finds its colour: the old
// pixels it overlaps, each weighed by how much of it it covers (in units of 1 / (old density x
// new density) of a handheld pixel, so every weight is a whole number).
struct Share {
    int from;    // the first old pixel
    int weights[kMaxDrawingDensity + 1];
    int count;   // how many old pixels, from `from` on
};

std::vector<Share> SharesAlong(int count, int from, int to) {
    std::vector<Share> shares(static_cast<size_t>(count) * to);
    for (size_t i = 0; i < shares.size(); ++i) {
        // New pixel i covers [i from, (i + 1) from) in these units, old pixel j [j to, (j + 1) to).
        const long long begin = static_cast<long long>(i) * from, end = begin + from;
        Share& share = shares[i];
        share.from = static_cast<int>(begin / to);
        share.count = 0;
        for (long long j = share.from; j * to < end; ++j)
            share.weights[share.count++] = static_cast<int>(std::min(end, (j + 1) * to) - std::max(begin, j * to));
    }
    return shares;
}

// Each old pixel copied into its block of the result, a whole number of times its size.
void GrowByWholeFactor(const Bitmap& from, Bitmap& to) {
    const int factor = to.density / from.density;
    for (int y = 0; y < from.height; ++y) {
        COLORREF* row = &to.At(0, y * factor);
        for (int x = 0; x < from.width; ++x) std::fill_n(row + static_cast<size_t>(x) * factor, factor, from.At(x, y));
        for (int copy = 1; copy < factor; ++copy) std::copy_n(row, to.width, &to.At(0, y * factor + copy));
    }
}

// Each new pixel the mean of the old pixels under it, weighed by how much of each it covers.
void TakeMeans(const Bitmap& from, Bitmap& to) {
    const std::vector<Share> columns = SharesAlong(from.HandheldWidth(), from.density, to.density);
    const std::vector<Share> rows = SharesAlong(from.HandheldHeight(), from.density, to.density);
    const uint32_t whole = static_cast<uint32_t>(from.density) * from.density;  // the weights of a pixel
    // Dividing by `whole` as a multiplication: exact, as no sum comes near 2^18 and the error
    // of the reciprocal is below 2^-32 a unit.
    const uint64_t reciprocal = ((1ULL << 32) + whole - 1) / whole;
    // Along each old row first, then down each new column: the weights of the two sides apart.
    using Channels = std::array<uint32_t, 4>;
    std::vector<Channels> along(static_cast<size_t>(to.width) * from.height);
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < to.width; ++x) {
            const Share& column = columns[static_cast<size_t>(x)];
            Channels& sums = along[static_cast<size_t>(y) * to.width + x];
            sums = {0, 0, 0, 0};
            for (int c = 0; c < column.count; ++c) {
                const COLORREF pixel = from.At(column.from + c, y);
                const auto weight = static_cast<uint32_t>(column.weights[c]);
                for (int channel = 0; channel < 4; ++channel) sums[channel] += weight * ((pixel >> (8 * channel)) & 0xFF);
            }
        }
    for (int y = 0; y < to.height; ++y) {
        const Share& row = rows[static_cast<size_t>(y)];
        for (int x = 0; x < to.width; ++x) {
            Channels sums{0, 0, 0, 0};
            for (int r = 0; r < row.count; ++r) {
                const Channels& part = along[static_cast<size_t>(row.from + r) * to.width + x];
                const auto weight = static_cast<uint32_t>(row.weights[r]);
                for (int channel = 0; channel < 4; ++channel) sums[channel] += weight * part[channel];
            }
            COLORREF mean = 0;
            for (int channel = 0; channel < 4; ++channel)
                mean |= static_cast<COLORREF>(((sums[channel] + whole / 2) * reciprocal) >> 32) << (8 * channel);
            to.At(x, y) = mean;
        }
    }
}

}  // namespace

void Redensify(Bitmap& bitmap, int density) {
    if (density < 1) return;
    density = DensityWithin(bitmap.HandheldWidth(), bitmap.HandheldHeight(), density);
    if (density == bitmap.density) return;
    if (bitmap.remake) {
        bitmap.remake(bitmap, density);
        return;
    }
    Bitmap result(bitmap.HandheldWidth() * density, bitmap.HandheldHeight() * density, bitmap.bitsPixel, 0, density);
    if (density % bitmap.density == 0)
        GrowByWholeFactor(bitmap, result);
    else
        TakeMeans(bitmap, result);
    bitmap = std::move(result);
}

}  // namespace device
