// A memory DC drawing into a bitmap whose pixels can be read directly: for the tests and the
// tools that draw with the device's own calls.
#pragma once

#include <memory>

#include "device/src/internal.h"

namespace device {

struct Canvas {
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
        : pixels(std::make_shared<Bitmap>(width, height, 32, fill)) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = AdoptBitmap(pixels);
        original = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    std::shared_ptr<Bitmap> pixels;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ original;
};

}  // namespace device
