// Pixels and where drawing lands: the one set of raster primitives the drawing calls (gdi.cpp)
// and the text calls (text.cpp) share. Implemented in raster.cpp.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "device/inspect.h"
#include "device/platform.h"

namespace device {

// A rectangle of bitmap pixels, right and bottom exclusive. Its sides are 64-bit, so that a
// rectangle of a call moved into bitmap coordinates never overflows.
struct Area {
    long long left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    bool Contains(long long x, long long y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The part two areas share; an empty area when they share none.
Area Intersect(const Area& a, const Area& b);

// Where a DC's drawing lands at this moment: a bitmap, the offset from DC to handheld
// coordinates of the bitmap, and the clip in the bitmap's own pixels (always inside the
// bitmap). A point (x, y) of the DC covers the k x k pixels from ((x + dx) k, (y + dy) k), k the
// bitmap's density.
struct Target {
    std::shared_ptr<Bitmap> bitmap;
    long long dx = 0, dy = 0;
    Area clip;
    bool window = false;  // a window's surface
    bool paced = false;   // one of the game's windows: drawing on it is reported to the backend

    int Density() const { return bitmap->density; }
    // A DC-space rectangle in the bitmap's own pixels, and the part of it inside the clip.
    Area ToBitmap(long long left, long long top, long long right, long long bottom) const {
        const long long k = Density();
        return {(left + dx) * k, (top + dy) * k, (right + dx) * k, (bottom + dy) * k};
    }
    Area Clipped(long long left, long long top, long long right, long long bottom) const {
        return Intersect(clip, ToBitmap(left, top, right, bottom));
    }
};

// Fills the part of an area (bitmap coordinates) that lies inside the target's clip.
void Fill(const Target& target, const Area& area, COLORREF color);

// Drawing is done: on one of the game's windows it lets the backend know, which paces it and
// shows it when it sees fit. The device's own windows are shown once the program waits, whole.
void Finish(const Target& target);

}  // namespace device
