// Device-independent bitmaps: BMP files and the packed DIBs bitmap resources are stored as, and
// the pictures made from them at the drawing density.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "device/inspect.h"

namespace device {

// A whole .bmp file: the 14-byte "BM" file header, then the DIB. Null for anything that is no
// bitmap this decoder reads; safe on any input.
std::shared_ptr<Bitmap> DecodeBmpFile(const uint8_t* data, size_t size);

// A packed DIB without the file header: the info header, the colour masks or palette, and the
// pixels right after them. Null for anything it cannot read.
std::shared_ptr<Bitmap> DecodeDib(const uint8_t* data, size_t size);

// A picture of `from` own pixels to each handheld pixel brought to `to` of them, smoothly and
// in linear light: each new pixel the mean of the area it covers when it shrinks, bilinear
// between the nearest four when it grows, a copy when they are the same. Magenta, the colour a
// picture leaves out, is kept apart: a new pixel is magenta where the old pixel under its middle
// is, else the mean of the other colours alone, so no edge blends into it. The result keeps the
// picture's depth and its size in handheld pixels; it has no `remake`.
Bitmap Resampled(const Bitmap& picture, int to);

// A picture at density k made from its 1x picture `base` and the artwork drawn for it at other
// densities (artwork(d): the decoded BMP of density d, or null where there is none): the artwork
// nearest k (the smallest density at or above k, else the largest) scaled to k, or `base`
// scaled to k without any. Artwork whose size is not d times that of `base` is passed over.
Bitmap PictureAt(const Bitmap& base, int k, const std::function<std::shared_ptr<Bitmap>(int d)>& artwork);

// (resources.cpp) The files of pictures drawn at higher densities, beside the program's and the
// device's own resources: entries of type "DENSITYk" holding whole BMP files.
EmbeddedResources ProgramDenseResources();
EmbeddedResources DeviceDenseResources();

// (resources.cpp) FindResourceW in a given language rather than the interface's, and the
// language of a module's resource.
HRSRC FindResourceIn(HMODULE module, LPCWSTR name, LPCWSTR type, LANGID language);
LANGID LanguageOf(HMODULE module, HRSRC resource);

}  // namespace device
