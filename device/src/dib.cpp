// Bitmaps from BMP files and bitmap resources.
//
// The decoder reads the info headers of every size a writer is likely to produce (the old
// 12-byte core header, 40, 52, 56, 108 and 124 bytes), palettes for 1, 4 and 8 bits, 16 and 32
// bits with or without colour masks, 24 bits, and the RLE8 and RLE4 encodings. It trusts no
// field: every size, offset and count is checked against the bytes there are before anything
// is read or allocated, and whatever does not add up makes it give up with nothing rather than
// guess.
//
// A picture the game loads is made at the drawing density: a bitmap resource from the artwork
// drawn at the density nearest it (entries of type "DENSITYk" beside the program's resources,
// whole BMP files k times the size), a BMP file from itself; either scaled smoothly to the
// density where they differ, and made afresh from the same source when the density changes.
//
// Palettes: a palette may be shorter than the depth allows (biClrUsed below 2^bpp); a pixel
// whose index lies beyond it is black. A palette longer than the depth allows, or one that
// does not fit before the pixels, is an error.
#include "device/inspect.h"
#include "device/src/backend.h"
#include "device/src/density.h"
#include "device/src/dib.h"
#include "device/src/kernel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <variant>

namespace device {
namespace {

constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 26;
constexpr size_t kFileHeaderSize = 14;
constexpr uintmax_t kMaxFileSize = 64 * 1024 * 1024;

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitfields = 3;
constexpr uint32_t kAlphaBitfields = 6;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }

// One colour of a masked pixel: where its bits are and their largest value.
struct Channel {
    uint32_t mask = 0;
    unsigned shift = 0;
    uint32_t max = 1;

    // The channel scaled to 0..255, rounded.
    uint32_t Level(uint32_t pixel) const {
        const uint64_t value = (pixel & mask) >> shift;
        return static_cast<uint32_t>((value * 255 + max / 2) / max);
    }
};

// A mask must be one run of set bits inside the pixel.
std::optional<Channel> ChannelOf(uint32_t mask, int bpp) {
    if (mask == 0) return std::nullopt;
    if (bpp < 32 && (mask >> bpp) != 0) return std::nullopt;
    Channel channel;
    channel.mask = mask;
    channel.shift = static_cast<unsigned>(std::countr_zero(mask));
    const uint64_t run = mask >> channel.shift;
    if ((run & (run + 1)) != 0) return std::nullopt;
    channel.max = static_cast<uint32_t>(run);
    return channel;
}

// What the headers say, checked: the picture's size and format, its colours, and where the
// pixels start when nothing else says so.
struct Header {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = kRgb;
    std::array<Channel, 3> channels{};    // red, green, blue for 16 and 32 bits
    std::array<COLORREF, 256> palette{};  // for 1, 4 and 8 bits; black beyond it
    size_t colorsEnd = 0;  // the end of the header, masks and palette in the DIB
};

std::optional<Header> ReadHeader(const uint8_t* dib, size_t size) {
    if (size < 4) return std::nullopt;
    const uint32_t headerSize = U32(dib);
    Header h;
    int64_t width = 0, height = 0;
    uint32_t colorsUsed = 0;
    size_t entrySize = 4;
    if (headerSize == 12) {
        if (size < 12) return std::nullopt;
        width = U16(dib + 4);
        height = U16(dib + 6);
        h.bpp = U16(dib + 10);
        entrySize = 3;
        if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 24) return std::nullopt;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        if (size < headerSize) return std::nullopt;
        width = static_cast<int32_t>(U32(dib + 4));
        height = static_cast<int32_t>(U32(dib + 8));
        h.bpp = U16(dib + 14);
        h.compression = U32(dib + 16);
        colorsUsed = U32(dib + 32);
    } else {
        return std::nullopt;
    }

    if (height < 0) {
        h.topDown = true;
        height = -height;  // 64 bits: the most negative 32-bit height stays in range
    }
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || width * height > kMaxPixels)
        return std::nullopt;
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);

    size_t at = headerSize;
    switch (h.compression) {
    case kRgb:
        if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
            return std::nullopt;
        if (h.bpp == 16)
            h.channels = {*ChannelOf(0x7C00, 16), *ChannelOf(0x03E0, 16), *ChannelOf(0x001F, 16)};
        if (h.bpp == 32)
            h.channels = {*ChannelOf(0xFF0000, 32), *ChannelOf(0x00FF00, 32), *ChannelOf(0x0000FF, 32)};
        break;
    case kRle8:
    case kRle4:
        // Encoded pictures always run from the bottom up.
        if (h.bpp != (h.compression == kRle8 ? 8 : 4) || h.topDown) return std::nullopt;
        break;
    case kBitfields:
    case kAlphaBitfields: {
        if (h.bpp != 16 && h.bpp != 32) return std::nullopt;
        // The larger headers hold the masks; after the 40-byte header they follow it.
        size_t masksAt = 40;
        if (headerSize == 40) {
            const size_t masksSize = h.compression == kAlphaBitfields ? 16 : 12;
            if (size - at < masksSize) return std::nullopt;
            at += masksSize;
        }
        uint32_t all = 0;
        for (size_t i = 0; i < 3; ++i) {
            const uint32_t mask = U32(dib + masksAt + 4 * i);
            const std::optional<Channel> channel = ChannelOf(mask, h.bpp);
            if (!channel || (all & mask) != 0) return std::nullopt;
            all |= mask;
            h.channels[i] = *channel;
        }
        break;
    }
    default:
        return std::nullopt;  // JPEG, PNG and the rest
    }

    // The palette; deeper pictures may carry one too, which only stands in the way.
    uint64_t entries = colorsUsed;
    if (h.bpp <= 8) {
        const uint32_t most = 1u << h.bpp;
        if (entries == 0) entries = most;
        if (entries > most) return std::nullopt;
    }
    if (entries > (size - at) / entrySize) return std::nullopt;
    if (h.bpp <= 8) {
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t* entry = dib + at + i * entrySize;
            h.palette[i] = RGB(entry[2], entry[1], entry[0]);
        }
    }
    h.colorsEnd = at + static_cast<size_t>(entries) * entrySize;
    return h;
}

std::shared_ptr<Bitmap> DecodeRows(const Header& h, const uint8_t* bits, size_t size) {
    const uint64_t stride = (static_cast<uint64_t>(h.width) * h.bpp + 31) / 32 * 4;
    if (stride * static_cast<uint64_t>(h.height) > size) return nullptr;  // truncated
    auto bitmap = std::make_shared<Bitmap>(h.width, h.height, h.bpp);
    const auto& [red, green, blue] = h.channels;
    for (int r = 0; r < h.height; ++r) {
        const uint8_t* row = bits + r * stride;
        COLORREF* out = &bitmap->At(0, h.topDown ? r : h.height - 1 - r);
        switch (h.bpp) {
        case 1:
        case 4:
        case 8: {
            const unsigned valueMask = (1u << h.bpp) - 1;
            for (int x = 0; x < h.width; ++x) {
                const size_t bit = static_cast<size_t>(x) * h.bpp;
                const unsigned shift = 8 - h.bpp - bit % 8;  // the leftmost pixel is in the high bits
                out[x] = h.palette[(row[bit / 8] >> shift) & valueMask];
            }
            break;
        }
        case 16:
            for (int x = 0; x < h.width; ++x) {
                const uint32_t pixel = U16(row + 2 * x);
                out[x] = RGB(red.Level(pixel), green.Level(pixel), blue.Level(pixel));
            }
            break;
        case 24:
            for (int x = 0; x < h.width; ++x) out[x] = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        case 32:
            for (int x = 0; x < h.width; ++x) {
                const uint32_t pixel = U32(row + 4 * x);
                out[x] = RGB(red.Level(pixel), green.Level(pixel), blue.Level(pixel));
            }
            break;
        }
    }
    return bitmap;
}

// RLE8 and RLE4: runs of one index (two alternating ones for RLE4), literal stretches padded
// to whole words, ends of lines, jumps, and the end of the picture, which must come before
// the data ends (biSizeImage is not trusted to say where that is). Rows run
// from the bottom. A run may not go past the end of its row nor a jump leave the picture;
// pixels no run covers are palette entry 0, as if their bits were zero.
std::shared_ptr<Bitmap> DecodeRle(const Header& h, const uint8_t* bits, size_t size) {
    const bool rle4 = h.compression == kRle4;
    auto bitmap = std::make_shared<Bitmap>(h.width, h.height, h.bpp, h.palette[0]);
    int x = 0, y = 0;  // y counts rows from the bottom
    size_t at = 0;
    // Room for `count` pixels at the current place in the picture.
    auto fits = [&](unsigned count) { return y < h.height && count <= static_cast<unsigned>(h.width - x); };
    auto put = [&](unsigned index) { bitmap->At(x++, h.height - 1 - y) = h.palette[index]; };
    for (;;) {
        if (size - at < 2) return nullptr;
        const unsigned count = bits[at], value = bits[at + 1];
        at += 2;
        if (count > 0) {
            if (!fits(count)) return nullptr;
            for (unsigned i = 0; i < count; ++i) put(rle4 ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        switch (value) {
        case 0:  // end of the line
            if (y == h.height) return nullptr;
            x = 0;
            ++y;
            break;
        case 1:  // end of the picture
            return bitmap;
        case 2: {  // a jump right and up
            if (size - at < 2) return nullptr;
            const unsigned dx = bits[at], dy = bits[at + 1];
            at += 2;
            if (dx > static_cast<unsigned>(h.width - x) || dy > static_cast<unsigned>(h.height - y)) return nullptr;
            x += static_cast<int>(dx);
            y += static_cast<int>(dy);
            break;
        }
        default: {  // `value` pixels as they are
            const size_t bytes = rle4 ? (value + 1) / 2 : value;
            const size_t padded = (bytes + 1) & ~size_t{1};
            if (size - at < padded || !fits(value)) return nullptr;
            for (unsigned i = 0; i < value; ++i) {
                const uint8_t byte = bits[at + (rle4 ? i / 2 : i)];
                put(rle4 ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
            }
            at += padded;
            break;
        }
        }
    }
}

std::shared_ptr<Bitmap> DecodePixels(const Header& h, const uint8_t* bits, size_t size) {
    try {
        if (h.compression == kRle8 || h.compression == kRle4) return DecodeRle(h, bits, size);
        return DecodeRows(h, bits, size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The whole of a file, or nothing when it is missing, no plain file, or too large to be a
// bitmap we would load.
std::optional<std::vector<uint8_t>> ReadSmallFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kMaxFileSize) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    try {
        std::vector<uint8_t> data(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (static_cast<size_t>(in.gcount()) != data.size()) return std::nullopt;
        // The file may have grown since its size was taken; what is past that size is not read.
        return data;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<Bitmap> DecodeBmpFile(const uint8_t* data, size_t size) {
    if (data == nullptr || size < kFileHeaderSize || data[0] != 'B' || data[1] != 'M') return nullptr;
    const std::optional<Header> header = ReadHeader(data + kFileHeaderSize, size - kFileHeaderSize);
    if (!header) return nullptr;
    // The pixels are where the file header says, which must be past the colours and in the file.
    const uint32_t offset = U32(data + 10);
    if (offset < kFileHeaderSize + header->colorsEnd || offset > size) return nullptr;
    return DecodePixels(*header, data + offset, size - offset);
}

std::shared_ptr<Bitmap> DecodeDib(const uint8_t* data, size_t size) {
    if (data == nullptr) return nullptr;
    const std::optional<Header> header = ReadHeader(data, size);
    if (!header) return nullptr;
    return DecodePixels(*header, data + header->colorsEnd, size - header->colorsEnd);
}

namespace {

// Colour in linear light, and back.
struct Light {
    double r = 0, g = 0, b = 0;
};

const std::array<double, 256>& LinearLevels() {
    static const std::array<double, 256> levels = [] {
        std::array<double, 256> out{};
        for (int c = 0; c < 256; ++c) {
            const double v = c / 255.0;
            out[static_cast<size_t>(c)] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return out;
    }();
    return levels;
}

// Linear light back to a level, from a table of 65536 steps: near black, where the curve is
// steepest, a step is a twentieth of a level.
constexpr int kLightSteps = 65535;

int SrgbLevel(double v) {
    static const std::vector<uint8_t> levels = [] {
        std::vector<uint8_t> out(kLightSteps + 1);
        for (int i = 0; i <= kLightSteps; ++i) {
            const double l = static_cast<double>(i) / kLightSteps;
            const double s = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            out[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
        }
        return out;
    }();
    return levels[static_cast<size_t>(std::lround(std::clamp(v, 0.0, 1.0) * kLightSteps))];
}

constexpr COLORREF kLeftOut = RGB(255, 0, 255);

// The old pixels one new pixel draws on along one side, with their weights (summing to 1).
struct Tap {
    int at;
    double weight;
};

std::vector<std::vector<Tap>> Taps(int newCount, int oldCount, int from, int to) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(newCount));
    const double step = static_cast<double>(from) / to;  // old pixels to a new one
    for (int i = 0; i < newCount; ++i) {
        std::vector<Tap>& out = taps[static_cast<size_t>(i)];
        if (from == to) {
            out.push_back({i, 1.0});
        } else if (from > to) {  // the mean of the area covered
            const double begin = i * step, end = (i + 1) * step;
            for (int j = static_cast<int>(std::floor(begin)); j < end && j < oldCount; ++j) {
                const double cover = std::min<double>(end, j + 1) - std::max<double>(begin, j);
                if (cover > 1e-12) out.push_back({j, cover / step});
            }
        } else {  // bilinear between the two old pixels whose middles are nearest
            const double at = (i + 0.5) * step - 0.5;
            const int left = static_cast<int>(std::floor(at));
            const double t = at - left;
            out.push_back({std::clamp(left, 0, oldCount - 1), 1.0 - t});
            if (t > 1e-12) out.push_back({std::clamp(left + 1, 0, oldCount - 1), t});
        }
    }
    return taps;
}

}  // namespace

Bitmap Resampled(const Bitmap& picture, int to) {
    const int from = picture.density;
    Bitmap result(picture.HandheldWidth() * to, picture.HandheldHeight() * to, picture.bitsPixel, 0, to);
    const std::vector<std::vector<Tap>> across = Taps(result.width, picture.width, from, to);
    const std::vector<std::vector<Tap>> down = Taps(result.height, picture.height, from, to);
    const std::array<double, 256>& level = LinearLevels();
    // The old pixel under a new one's middle, along one side.
    auto under = [&](int i, int oldCount) {
        return std::min(static_cast<int>((2LL * i + 1) * from / (2LL * to)), oldCount - 1);
    };
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            if (picture.At(under(x, picture.width), under(y, picture.height)) == kLeftOut) {
                result.At(x, y) = kLeftOut;
                continue;
            }
            Light sum;
            double weight = 0;
            for (const Tap& row : down[static_cast<size_t>(y)])
                for (const Tap& column : across[static_cast<size_t>(x)]) {
                    const COLORREF c = picture.At(column.at, row.at);
                    if (c == kLeftOut) continue;
                    const double w = row.weight * column.weight;
                    sum.r += w * level[GetRValue(c)];
                    sum.g += w * level[GetGValue(c)];
                    sum.b += w * level[GetBValue(c)];
                    weight += w;
                }
            result.At(x, y) = weight <= 0 ? kLeftOut
                                          : RGB(SrgbLevel(sum.r / weight), SrgbLevel(sum.g / weight),
                                                SrgbLevel(sum.b / weight));
        }
    return result;
}

Bitmap PictureAt(const Bitmap& base, int k, const std::function<std::shared_ptr<Bitmap>(int d)>& artwork) {
    if (k == base.density) return base;
    // The densities in the order they are wanted: k and up, then down from k.
    std::vector<int> order;
    for (int d = k; d <= kMaxDrawingDensity; ++d) order.push_back(d);
    for (int d = k - 1; d >= 2; --d) order.push_back(d);
    for (int d : order) {
        if (d == base.density) continue;
        std::shared_ptr<Bitmap> art = artwork(d);
        if (!art || art->width != base.width * d || art->height != base.height * d) continue;
        art->density = d;
        art->bitsPixel = base.bitsPixel;  // the picture keeps the depth of its 1x resource
        return Resampled(*art, k);
    }
    return Resampled(base, k);
}

}  // namespace device

using namespace device;

namespace {

// Brings `bitmap` to the picture `made` in place, keeping its remake.
void Become(Bitmap& bitmap, Bitmap&& made) {
    bitmap.width = made.width;
    bitmap.height = made.height;
    bitmap.density = made.density;
    bitmap.pixels = std::move(made.pixels);
}

// The name of a resource, kept: a number or a string.
using ResourceName = std::variant<uint16_t, std::u16string>;

ResourceName Keep(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return static_cast<uint16_t>(LOWORD(name));
    return std::u16string(name);
}

LPCWSTR Pass(const ResourceName& name) {
    if (const auto* number = std::get_if<uint16_t>(&name)) return MAKEINTRESOURCEW(*number);
    return std::get<std::u16string>(name).c_str();
}

// The artwork of a bitmap resource drawn at density d: an entry of type "DENSITYd" in the
// resource's language, decoded.
std::shared_ptr<Bitmap> DenseArtwork(HINSTANCE instance, const ResourceName& name, LANGID language, int d) {
    const std::u16string type = u"DENSITY" + std::u16string(1, static_cast<char16_t>(u'0' + d));
    HRSRC resource = FindResourceIn(instance, Pass(name), type.c_str(), language);
    if (resource == nullptr) return nullptr;
    const void* data = LockResource(LoadResource(instance, resource));
    return DecodeBmpFile(static_cast<const uint8_t*>(data), SizeofResource(instance, resource));
}

// A picture handed to the game, made at the drawing density and afresh at every later one.
HBITMAP Adopt(Bitmap&& made, std::function<void(Bitmap&, int)> remake) {
    auto bitmap = std::make_shared<Bitmap>(std::move(made));
    bitmap->remake = std::move(remake);
    return AdoptBitmap(std::move(bitmap));
}

}  // namespace

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
    if (resource == nullptr) return nullptr;
    const void* data = LockResource(LoadResource(instance, resource));
    if (data == nullptr) return nullptr;
    std::shared_ptr<const Bitmap> base =
        DecodeDib(static_cast<const uint8_t*>(data), SizeofResource(instance, resource));
    if (!base) return nullptr;
    const LANGID language = LanguageOf(instance, resource);
    const ResourceName kept = Keep(name);
    auto make = [instance, kept, language, base](int k) {
        k = DensityWithin(base->width, base->height, k);
        return PictureAt(*base, k, [&](int d) { return DenseArtwork(instance, kept, language, d); });
    };
    return Adopt(make(DrawingDensity()), [make](Bitmap& bitmap, int k) { Become(bitmap, make(k)); });
}

HBITMAP SHLoadDIBitmap(LPCWSTR path) {
    if (path == nullptr) return nullptr;
    const std::optional<std::filesystem::path> host = HostPath(path);
    if (!host) return nullptr;
    const std::optional<std::vector<uint8_t>> data = ReadSmallFile(*host);
    if (!data) return nullptr;
    CurrentBackend().ReadPicture(path);
    std::shared_ptr<const Bitmap> base = DecodeBmpFile(data->data(), data->size());
    if (!base) return nullptr;
    auto make = [base](int k) {
        k = DensityWithin(base->width, base->height, k);
        return k == base->density ? *base : Resampled(*base, k);
    };
    return Adopt(make(DrawingDensity()), [make](Bitmap& bitmap, int k) { Become(bitmap, make(k)); });
}
