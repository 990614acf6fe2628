// Device-independent bitmaps: BMP files and the packed DIBs bitmap resources are stored as.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/inspect.h"

namespace device {

// A whole .bmp file: the 14-byte "BM" file header, then the DIB. Null for anything that is no
// bitmap this decoder reads; safe on any input.
std::shared_ptr<Bitmap> DecodeBmpFile(const uint8_t* data, size_t size);

// A packed DIB without the file header: the info header, the colour masks or palette, and the
// pixels right after them. Null for anything it cannot read.
std::shared_ptr<Bitmap> DecodeDib(const uint8_t* data, size_t size);

}  // namespace device
