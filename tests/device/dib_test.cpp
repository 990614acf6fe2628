// Bitmaps from BMP files and resources: the decoder on pictures written here in every format it
// reads, on damaged and hostile input, and SHLoadDIBitmap and LoadBitmapW on the device.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "device/src/dib.h"
#include "tests/device/pictures.h"
#include "tests/support/device_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One letter a colour. 's' and 't' have three different channels, so a swap of any two shows.
const Palette kLetters = {
    {'K', RGB(0, 0, 0)},       {'W', RGB(255, 255, 255)}, {'R', RGB(255, 0, 0)},
    {'G', RGB(0, 255, 0)},     {'B', RGB(0, 0, 255)},     {'Y', RGB(255, 255, 0)},
    {'C', RGB(0, 255, 255)},   {'M', RGB(255, 0, 255)},   {'s', RGB(0x12, 0x34, 0x56)},
    {'t', RGB(0xFE, 0x01, 0x80)},
};

// Turns a decoded bitmap into the same text that Joined makes from a picture, so a failed
// comparison prints both pictures as letters. Row 0 is the top of the picture, however the file
// stored it.
std::string Picture(const device::Bitmap& bitmap) {
    Rows rows;
    for (int y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width; ++x) row += LetterOf(bitmap.At(x, y), kLetters);
        rows.push_back(row);
    }
    return Joined(rows);
}

// Writes the low 16 bits of the value, low byte first, and drops the rest: 0x0102 becomes 02 01.
// The two bytes must already exist, because nothing here grows the vector.
void Put16(Bytes& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Put32(Bytes& bytes, size_t at, uint32_t value) {
    // The low half goes first, so 0x12345678 is stored as 78 56 34 12.
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}
// The vector grows before the write, since Put16 stores into existing bytes. A negative int passed
// in arrives as its two's complement.
void Append16(Bytes& bytes, uint32_t value) {
    bytes.resize(bytes.size() + 2);
    Put16(bytes, bytes.size() - 2, value);
}
void Append32(Bytes& bytes, uint32_t value) {
    bytes.resize(bytes.size() + 4);
    Put32(bytes, bytes.size() - 4, value);
}

// Values of the header's compression field. They are written to the file as they stand, so they
// must keep the numbers of the BMP format.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

// How a picture is stored. `palette` holds letters in index order: the colour table of 1, 4
// and 8 bits (biClrUsed is 0 when it is full), or a table deeper pictures merely carry.
struct Format {
    // The tests set these fields with designated initializers, which must follow the order of
    // declaration. Moving a field breaks the initializers that name it.
    int bpp = 24;
    // Size of the header in bytes. 12 selects the core layout with its 16-bit sides, and a size
    // above 40 puts the masks inside the header.
    int header = 40;
    uint32_t compression = kRgb;
    // Has two effects that must agree: DibOf writes a negative height and BitsOf stores the top
    // row first. The core header has no way to say it, so the two are not to be combined.
    bool topDown = false;
    // The text must outlive the Format, as string literals and the namespace constants do.
    std::string_view palette = {};  // a view: GCC 12 misreads an omitted string member of a designated initializer
    // MasksOf reads these for kBitfields and supplies its own for other compressions.
    std::array<uint32_t, 3> masks{};  // red, green, blue, with BI_BITFIELDS
};

// The masks a 16- or 32-bit pixel is written with.
std::array<uint32_t, 3> MasksOf(const Format& f) {
    // Without kBitfields, 16-bit pixels are 5-5-5 and the remaining depths get 8-8-8. DibOf also
    // writes these defaults into headers longer than 40 bytes, even for palette pictures, where
    // they describe nothing.
    if (f.compression == kBitfields) return f.masks;
    if (f.bpp == 16) return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

// The DIB: header, masks, palette, then `bits` as they are.
Bytes DibOf(const Format& f, int width, int height, const Bytes& bits) {
    Bytes dib;
    const bool core = f.header == 12;
    // The depth is tested first because shifting 1u by 32 would be undefined. Two colours at 1 bit
    // give 0, five colours at 4 bits give 5, and a two-colour table carried by a 24-bit picture
    // gives 2.
    const size_t used = f.bpp <= 8 && f.palette.size() == (1u << f.bpp) ? 0 : f.palette.size();
    if (core) {
        // This layout has no field for compression or for the number of colours. A palette picture
        // stored this way therefore needs its full table, two entries at 1 bit and sixteen at 4
        // bits.
        Append32(dib, 12);
        Append16(dib, width);
        Append16(dib, height);
        Append16(dib, 1);
        Append16(dib, f.bpp);
    } else {
        Append32(dib, f.header);
        Append32(dib, width);
        // A negative height marks rows stored from the top down: -2 goes out as FE FF FF FF.
        Append32(dib, f.topDown ? -height : height);
        Append16(dib, 1);
        Append16(dib, f.bpp);
        Append32(dib, f.compression);
        Append32(dib, static_cast<uint32_t>(bits.size()));
        Append32(dib, 2835);
        Append32(dib, 2835);
        Append32(dib, static_cast<uint32_t>(used));
        Append32(dib, 0);
        const std::array<uint32_t, 3> masks = MasksOf(f);
        // The masks land at byte 40 in both cases: behind a 40-byte header they are extra data, in
        // a longer one they are its own fields.
        if (f.header > 40 || f.compression == kBitfields)
            for (uint32_t mask : masks) Append32(dib, mask);
        // Taking the larger size matters for a 40-byte header with masks: the DIB is already 52
        // bytes long, and resizing to 40 would cut the masks off. A 124-byte header grows here
        // from 52 to 124.
        dib.resize(std::max<size_t>(dib.size(), f.header));  // alpha mask, colour space: zero
    }
    // Entries are stored blue, green, red. They take three bytes after a core header and four
    // after the others.
    for (char letter : f.palette) {
        const COLORREF c = ColorOf(letter, kLetters);
        dib.insert(dib.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
        if (!core) dib.push_back(0x77);  // the reserved byte means nothing
    }
    // The pixels must come last, because FileOf finds their start by counting back from the end.
    dib.insert(dib.end(), bits.begin(), bits.end());
    return dib;
}

// The pixels of `rows` (top row first) as `f` stores them, each row padded to 4 bytes.
Bytes BitsOf(const Format& f, const Rows& rows) {
    // The first row sets the width, so there must be at least one row and the others must be as
    // long.
    const size_t width = rows[0].size();
    // Rounds the bits of a row up to whole 32-bit words. Three pixels of 24 bits are 72 bits: (72
    // + 31) / 32 is 3 words, so 9 bytes of colour take 12.
    const size_t stride = (width * f.bpp + 31) / 32 * 4;
    Bytes bits(stride * rows.size(), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Rows are normally stored from the bottom up: with three rows, the first one stored is
        // rows[2].
        const std::string& row = rows[f.topDown ? r : rows.size() - 1 - r];
        uint8_t* out = bits.data() + r * stride;
        for (size_t x = 0; x < width; ++x) {
            const COLORREF c = ColorOf(row[x], kLetters);
            if (f.bpp <= 8) {
                // The first matching entry is used. In kFullPalette4, K is therefore index 0
                // although it fills thirteen entries, and R is 13.
                const size_t index = f.palette.find(row[x]);
                EXPECT_NE(index, std::string::npos) << row[x] << " is not in the palette";
                const size_t bit = x * f.bpp;
                // Pixels fill a byte from its high bits down. At 4 bits, pixel 0 shifts by 4 and
                // pixel 1 by 0; at 1 bit, pixel 3 shifts by 8 - 1 - 3 = 4. Depths 1, 4 and 8
                // divide a byte evenly, so no pixel straddles two. The OR relies on the buffer
                // starting as zeros.
                out[bit / 8] |= static_cast<uint8_t>(index << (8 - f.bpp - bit % 8));
            } else if (f.bpp == 24) {
                // Blue comes first in the file, the reverse of the order in which RGB() takes its
                // arguments.
                out[3 * x] = GetBValue(c);
                out[3 * x + 1] = GetGValue(c);
                out[3 * x + 2] = GetRValue(c);
            } else {
                uint32_t pixel = 0;
                const std::array<uint8_t, 3> levels = {GetRValue(c), GetGValue(c), GetBValue(c)};
                const std::array<uint32_t, 3> masks = MasksOf(f);
                for (size_t i = 0; i < 3; ++i) {
                    // The number of zero bits below the mask is the channel's position. A mask of
                    // 0 must not get here: the count would be 32, too large a shift for the next
                    // line.
                    const int shift = std::countr_zero(masks[i]);
                    const uint64_t max = masks[i] >> shift;
                    // Scales 0..255 to 0..max, rounded to nearest. With a 10-bit mask, level 18
                    // becomes (18 * 1023 + 127) / 255 = 72, which scales back to 18, so 's' and
                    // 't' survive there. The 64-bit max keeps the product from overflowing with
                    // wide masks.
                    pixel |= static_cast<uint32_t>((levels[i] * max + 127) / 255 << shift);
                }
                // Plain 32-bit pixels leave the top byte to the writer.
                if (f.bpp == 32 && f.compression == kRgb) pixel |= 0xA5000000;
                // Low byte first, two bytes for a 16-bit pixel and four for a 32-bit one.
                for (int b = 0; b < f.bpp / 8; ++b) out[f.bpp / 8 * x + b] = static_cast<uint8_t>(pixel >> (8 * b));
            }
        }
    }
    return bits;
}

// A whole DIB whose sides come from the picture, so header and pixels agree. Tests that need them
// to disagree call DibOf themselves.
Bytes Dib(const Format& f, const Rows& rows) {
    return DibOf(f, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), BitsOf(f, rows));
}

// A .bmp file around a DIB whose pixels are its last `bitsSize` bytes.
Bytes FileOf(const Bytes& dib, size_t bitsSize) {
    // The file header is 14 bytes: signature, file size, four reserved bytes and the offset of the
    // pixels. A 3x3 picture of 24 bits has a DIB of 40 + 36 = 76 bytes, giving a size of 90 and an
    // offset of 90 - 36 = 54.
    Bytes file = {'B', 'M'};
    Append32(file, static_cast<uint32_t>(14 + dib.size()));
    Append32(file, 0);
    Append32(file, static_cast<uint32_t>(14 + dib.size() - bitsSize));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// The pixels are encoded a second time just to learn their size, which FileOf needs.
Bytes File(const Format& f, const Rows& rows) { return FileOf(Dib(f, rows), BitsOf(f, rows).size()); }

// The stream goes in untouched and is never checked against the sides, which lets the tests write
// streams that run out of the picture or stop early.
Bytes RleFile(uint32_t compression, int width, int height, const std::string& palette, const Bytes& stream) {
    const Format f{.bpp = compression == kRle8 ? 8 : 4, .compression = compression, .palette = palette};
    return FileOf(DibOf(f, width, height, stream), stream.size());
}

// Decodes a copy of exactly `size` bytes, so a read past the end is one the sanitizer sees.
std::shared_ptr<device::Bitmap> DecodeCopy(const Bytes& bytes, size_t size, bool file = true) {
    // `size` may be smaller than the input, which is how the truncation test cuts a file, but must
    // not be larger. The copy dies on return, so the bitmap must hold its own pixels.
    const Bytes copy(bytes.begin(), bytes.begin() + size);
    return file ? device::DecodeBmpFile(copy.data(), copy.size()) : device::DecodeDib(copy.data(), copy.size());
}

// The colours sit at the highest indices, here 13, 14 and 15, so a decoder that took a colour
// count of 0 for an empty table could not get the picture right.
const std::string kFullPalette4 = "KKKKKKKKKKKKKRGB";                 // 16 entries: biClrUsed 0
const std::string kFullPalette8 = std::string(253, 'K') + "RGB";     // 256 entries

// ----- decoding every format -----

TEST(DecodeBmp, EveryFormatPixelForPixel) {
    // Holds 's' and 't', so it is used only where channels have at least 8 bits. With 5 bits,
    // level 18 would be stored as 2 and come back as 16. At 24 bits its rows also need three bytes
    // of padding.
    const Rows picture3x3 = {"RGB", "sWt", "KYM"};
    const Rows primaries5x2 = {"RGBKW", "WKYCM"};  // what 5- and 6-bit channels hold exactly
    // In each case the top and bottom rows differ, so reading the rows in the wrong order fails
    // the comparison.
    const struct {
        const char* name;
        Format format;
        Rows picture;
    } cases[] = {
        {"1 bit, two colours, 9 wide", {.bpp = 1, .palette = "BY"}, {"BYYBYBBYY", "YBBYBYYBB"}},
        {"1 bit, top-down", {.bpp = 1, .topDown = true, .palette = "sW"}, {"sWs", "WWs"}},
        {"4 bits, full palette", {.bpp = 4, .palette = kFullPalette4}, {"RGB", "BKR"}},
        {"4 bits, five colours", {.bpp = 4, .palette = "KRGBW"}, {"WRGBK", "KBGRW", "RRKWW"}},
        {"8 bits, full palette", {.bpp = 8, .palette = kFullPalette8}, {"RGB", "BKR"}},
        {"8 bits, four colours, top-down", {.bpp = 8, .topDown = true, .palette = "stRW"}, {"stR", "WWs"}},
        {"16 bits 5-5-5", {.bpp = 16}, primaries5x2},
        {"16 bits 5-6-5 masks", {.bpp = 16, .compression = kBitfields, .masks = {0xF800, 0x07E0, 0x001F}},
         primaries5x2},
        {"16 bits 5-6-5, 52-byte header",
         {.bpp = 16, .header = 52, .compression = kBitfields, .masks = {0xF800, 0x07E0, 0x001F}}, primaries5x2},
        {"16 bits 4-4-4 masks, 56-byte header",
         {.bpp = 16, .header = 56, .compression = kBitfields, .masks = {0x0F00, 0x00F0, 0x000F}}, primaries5x2},
        {"24 bits", {.bpp = 24}, picture3x3},
        {"24 bits, top-down", {.bpp = 24, .topDown = true}, picture3x3},
        {"24 bits with a colour table to skip", {.bpp = 24, .palette = "KW"}, picture3x3},
        {"32 bits, top byte ignored", {.bpp = 32}, picture3x3},
        {"32 bits, bytes in RGBA order, V4 header",
         {.bpp = 32, .header = 108, .compression = kBitfields, .masks = {0x000000FF, 0x0000FF00, 0x00FF0000}},
         picture3x3},
        {"32 bits 10-10-10 masks, top-down",
         {.bpp = 32, .compression = kBitfields, .topDown = true, .masks = {0x3FF00000, 0x000FFC00, 0x000003FF}},
         picture3x3},
        {"core header, 24 bits", {.bpp = 24, .header = 12}, picture3x3},
        {"core header, 4 bits", {.bpp = 4, .header = 12, .palette = kFullPalette4}, {"RGB", "KBB"}},
        {"core header, 1 bit", {.bpp = 1, .header = 12, .palette = "tC"}, {"tCCt", "CCtt"}},
        {"V5 header, 8 bits", {.bpp = 8, .header = 124, .palette = "RGBst"}, {"tsB", "GRt"}},
        {"V5 header, 24 bits, top-down", {.bpp = 24, .header = 124, .topDown = true}, picture3x3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes dib = Dib(c.format, c.picture);
        // Each picture is decoded twice. The file states where its pixels start; for the bare DIB
        // the decoder must work that out from the header, masks and colour table.
        for (const auto& decoded : {DecodeCopy(File(c.format, c.picture), 14 + dib.size()),
                                    DecodeCopy(dib, dib.size(), false)}) {
            ASSERT_NE(decoded, nullptr);
            EXPECT_EQ(decoded->width, static_cast<int>(c.picture[0].size()));
            EXPECT_EQ(decoded->height, static_cast<int>(c.picture.size()));
            // The bitmap reports the depth of the source, even for palette pictures whose pixels
            // are read back as colours.
            EXPECT_EQ(decoded->bitsPixel, c.format.bpp);
            EXPECT_EQ(Picture(*decoded), Joined(c.picture));
        }
    }
}

// Levels between none and full: each channel scaled to 0..255 and rounded, not shifted.
TEST(DecodeBmp, ScalesNarrowChannelsToTheFullRange) {
    // The expected value is level * 255 / max, rounded: 16 of 31 is 131.6, so 132, where shifting
    // left by three would give 128. Likewise 32 of 63 gives 130 and 8 of 31 gives 66. In the last
    // case red is 2 of 3, so 170, and the single blue bit is full at 255.
    const struct {
        Format format;
        uint32_t pixel;
        COLORREF expected;
    } cases[] = {
        {{.bpp = 16}, 16 << 10 | 16 << 5 | 16, RGB(132, 132, 132)},
        {{.bpp = 16, .compression = kBitfields, .masks = {0xF800, 0x07E0, 0x001F}}, 16 << 11 | 32 << 5 | 8,
         RGB(132, 130, 66)},
        {{.bpp = 16, .compression = kBitfields, .masks = {0xF800, 0x07E0, 0x001F}}, 1 << 11 | 62 << 5 | 30,
         RGB(8, 251, 247)},
        {{.bpp = 32, .compression = kBitfields, .masks = {0xC0000000, 0x30000000, 0x00000001}},
         0x80000000u | 3 << 28 | 1, RGB(170, 255, 255)},
    };
    for (const auto& c : cases) {
        // Four bytes are one whole padded row. For a 16-bit pixel the upper two are padding.
        Bytes bits(4, 0);
        Put32(bits, 0, c.pixel);
        const Bytes dib = DibOf(c.format, 1, 1, bits);
        const auto decoded = device::DecodeDib(dib.data(), dib.size());
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->At(0, 0), c.expected) << std::hex << c.pixel;
    }
}

// A palette shorter than the depth allows is fine; an index beyond it is black and reads
// nothing outside it.
TEST(DecodeBmp, IndexBeyondThePaletteIsBlack) {
    // Index 2 is the first one past the table and 255 the largest possible. The pixels follow the
    // table directly, so entry 2 would be made of pixel bytes 1, 0, 2: an unchecked lookup would
    // stay inside the buffer and yield a colour that is not quite black.
    const Bytes dib8 = DibOf({.bpp = 8, .palette = "RW"}, 4, 1, {1, 0, 2, 255});
    const auto eight = DecodeCopy(dib8, dib8.size(), false);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(Picture(*eight), "\nWRKK");

    // The nibbles are 0, 15 and 3, and the table has one entry, so just the first pixel has a
    // colour. The fourth nibble is padding.
    const Bytes dib4 = DibOf({.bpp = 4, .palette = "G"}, 3, 1, {0x0F, 0x30, 0, 0});
    const auto four = DecodeCopy(dib4, dib4.size(), false);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(Picture(*four), "\nGKK");
}

// The file header says where the pixels are; something may lie between the colours and them.
TEST(DecodeBmp, PixelsStartWhereTheFileHeaderSays) {
    const Format f{.bpp = 8, .palette = "RGB"};
    const Rows picture = {"RGB", "BBR"};
    const Bytes bits = BitsOf(f, picture);
    // Built without pixels so that six bytes can be put between the table and them. The DIB grows
    // from 52 to 58 bytes and the pixels start at file offset 72 instead of 66. The header's image
    // size stays 0, which must not matter for uncompressed pixels.
    Bytes dib = DibOf(f, 3, 2, {});
    dib.insert(dib.end(), {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    dib.insert(dib.end(), bits.begin(), bits.end());
    // The file is a temporary that is gone after this statement, so the checks below also depend
    // on the bitmap owning its pixels.
    const auto decoded = device::DecodeBmpFile(FileOf(dib, bits.size()).data(), 14 + dib.size());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(Picture(*decoded), Joined(picture));
}

// A side of 16384 is still accepted; SizesPastTheLimitsAreRefused tries one more.
TEST(DecodeBmp, LargestSidesAreRead) {
    for (const auto& [width, height] : {std::pair{16384, 1}, std::pair{1, 16384}}) {
        const Format f{.bpp = 1, .palette = "KW"};
        const size_t stride = (width + 31) / 32 * 4;
        // With every bit set, each pixel is index 1, white. The check then reads the corner
        // farthest from the origin.
        const Bytes dib = DibOf(f, width, height, Bytes(stride * height, 0xFF));
        const auto decoded = device::DecodeDib(dib.data(), dib.size());
        ASSERT_NE(decoded, nullptr) << width << "x" << height;
        EXPECT_EQ(decoded->At(width - 1, height - 1), RGB(255, 255, 255));
    }
}

// ----- RLE -----

TEST(DecodeBmp, Rle8RunsLiteralsJumpsAndLineEnds) {
    // From the bottom: a run of four and a line end; three literal pixels, padded to a word, then a jump of one
    // right and one up past the end of the row; a line end; a jump of one right; a run of two.
    const Bytes stream = {4, 1,  0, 0,  0, 3, 2, 3, 1, 0,  0, 2, 1, 1,  0, 0,  0, 2, 1, 0,  2, 3,  0, 1};
    // The first jump ends at column 4, equal to the width. That position is allowed as long as
    // nothing is drawn there, and the line end that follows returns to column 0. The top row then
    // skips one pixel and draws two, giving WBBW.
    const Bytes file = RleFile(kRle8, 4, 4, "WRGB", stream);
    const auto decoded = DecodeCopy(file, file.size());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->bitsPixel, 8);
    // What no run covers is palette entry 0.
    EXPECT_EQ(Picture(*decoded), Joined({"WBBW", "WWWW", "GBRW", "RRRR"}));
}

TEST(DecodeBmp, Rle4AlternatesNibbles) {
    // A run of five alternating 1 and 2; five literal nibbles in three bytes padded to four;
    // a run of three alternating 4 and 0.
    const Bytes stream = {5, 0x12,  0, 0,  0, 5, 0x34, 0x12, 0x30, 0,  0, 0,  3, 0x40,  0, 1};
    // A literal's count is in pixels, not bytes: 5 means the nibbles 3, 4, 1, 2, 3, and the low
    // nibble of 0x30 is unused. The odd runs end on their first colour, so 5 times 0x12 is RGRGR
    // and 3 times 0x40 is YWY.
    const Bytes file = RleFile(kRle4, 5, 3, "WRGBY", stream);
    const auto decoded = DecodeCopy(file, file.size());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->bitsPixel, 4);
    EXPECT_EQ(Picture(*decoded), Joined({"YWYWW", "BYRGB", "RGRGR"}));
}

TEST(DecodeBmp, RleThatLeavesThePictureIsRefused) {
    // The cases that leave the picture still finish with 0, 1, so a missing end marker cannot be
    // the reason for the refusal. The literal case starts at column 2 and needs five columns of
    // four. The stream with no end fills both rows completely and is refused all the same.
    const struct {
        const char* name;
        uint32_t compression;
        Bytes stream;  // for a 4x2 picture
    } cases[] = {
        {"run past the row end", kRle8, {5, 1, 0, 1}},
        {"second run past the row end", kRle8, {3, 1, 2, 1, 0, 1}},
        {"literal past the row end", kRle8, {2, 1, 0, 3, 1, 1, 1, 0, 0, 1}},
        {"RLE4 run past the row end", kRle4, {5, 0x11, 0, 1}},
        {"RLE4 literal past the row end", kRle4, {0, 5, 0x11, 0x11, 0x10, 0, 0, 1}},
        {"jump past the right edge", kRle8, {0, 2, 5, 0, 0, 1}},
        {"jump past the top", kRle8, {0, 2, 0, 3, 0, 1}},
        {"run above the last row", kRle8, {0, 0, 0, 0, 1, 1, 0, 1}},
        {"run after jumping to the top", kRle8, {0, 2, 0, 2, 1, 1, 0, 1}},
        {"line end above the last row", kRle8, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"no end of the picture", kRle8, {4, 1, 0, 0, 4, 1}},
        {"literal cut short", kRle8, {0, 3, 1, 1}},
        {"jump cut short", kRle8, {0, 2, 1}},
        {"nothing", kRle8, {}},
    };
    for (const auto& c : cases) {
        const Bytes file = RleFile(c.compression, 4, 2, "KRGB", c.stream);
        EXPECT_EQ(DecodeCopy(file, file.size()), nullptr) << c.name;
    }
}

// ----- damaged input -----

// Every file cut short anywhere, even one byte before its end, is refused, file or DIB.
TEST(DecodeBmp, EveryTruncationIsRefused) {
    // A run of three, a line end, three literals with a padding byte, and the end marker. Cutting
    // a single byte already splits that marker.
    const Bytes rle = {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1};
    const std::pair<const char*, Bytes> files[] = {
        {"8 bits", File({.bpp = 8, .palette = "RGB"}, {"RGB", "BGR"})},
        {"24 bits", File({.bpp = 24}, {"RGB", "BGR"})},
        {"16 bits with masks", File({.bpp = 16, .compression = kBitfields, .masks = {0xF800, 0x07E0, 0x1F}},
                                    {"RGB", "BGR"})},
        {"32 bits, V5", File({.bpp = 32, .header = 124}, {"RGB", "BGR"})},
        {"core, 4 bits", File({.bpp = 4, .header = 12, .palette = kFullPalette4}, {"RGB", "BGR"})},
        {"RLE8", RleFile(kRle8, 3, 2, "KRGB", rle)},
    };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        // The whole input must decode first, or the refusals below would prove nothing.
        ASSERT_NE(DecodeCopy(file, file.size()), nullptr);
        ASSERT_NE(DecodeCopy(Bytes(file.begin() + 14, file.end()), file.size() - 14, false), nullptr);
        // Starts with an empty input. In the files whose rows are padded, the last cuts remove
        // nothing but padding, and those count as truncated too.
        for (size_t size = 0; size < file.size(); ++size) {
            EXPECT_EQ(DecodeCopy(file, size), nullptr) << "file cut to " << size;
            // The first 14 bytes are the file header, so a shorter cut leaves no DIB to try. A cut
            // at exactly 14 tries an empty one.
            if (size >= 14) {
                EXPECT_EQ(DecodeCopy(Bytes(file.begin() + 14, file.end()), size - 14, false), nullptr)
                    << "DIB cut to " << size - 14;
            }
        }
    }
}

TEST(DecodeBmp, MalformedHeadersAreRefused) {
    // Where the fields are in a file with the 40-byte header.
    constexpr size_t kOffBits = 10, kHeaderSize = 14, kWidth = 18, kHeight = 22, kBpp = 28, kCompression = 30,
                     kColorsUsed = 46, kMasks = 54;
    // The colour table fills bytes 54 to 69, the pixels start at 70 and the file is 78 bytes long.
    // The damage below relies on this: offset 60 falls inside the table, and five colours would
    // end at 74, over the pixels but still inside the file.
    const Bytes eight = File({.bpp = 8, .palette = "RGBW"}, {"RGB", "WWR"});
    const Bytes oneBit = File({.bpp = 1, .palette = "KW"}, {"KWK", "WWK"});
    const Bytes true24 = File({.bpp = 24}, {"RGB", "WWR"});
    const Bytes masked = File({.bpp = 16, .compression = kBitfields, .masks = {0xF800, 0x07E0, 0x001F}},
                              {"RGB", "WWR"});
    // One pixel high, so changing the height to -1 keeps the size and alters just the direction,
    // which RLE does not allow.
    const Bytes rle = RleFile(kRle8, 1, 1, "K", {1, 0, 0, 1});
    // Damage to the file header only; the DIB inside is still whole.
    const auto fileOnly = [](const char* name) { return std::string(name).starts_with("pixels") || std::string(name) == "no signature"; };
    const struct {
        const char* name;
        // A reference to one of the files above, which several cases share. The loop damages a
        // copy, so no case sees another's damage.
        const Bytes& base;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"no signature", eight, [](Bytes& b) { b[1] = 'A'; }},
        {"header size 0", eight, [](Bytes& b) { Put32(b, kHeaderSize, 0); }},
        {"header size 13", eight, [](Bytes& b) { Put32(b, kHeaderSize, 13); }},
        {"header size 64", eight, [](Bytes& b) { Put32(b, kHeaderSize, 64); }},
        {"header size beyond the file", eight, [](Bytes& b) { Put32(b, kHeaderSize, 124); }},
        {"header size huge", eight, [](Bytes& b) { Put32(b, kHeaderSize, 0xFFFFFFFF); }},
        {"width 0", eight, [](Bytes& b) { Put32(b, kWidth, 0); }},
        {"width negative", eight, [](Bytes& b) { Put32(b, kWidth, static_cast<uint32_t>(-3)); }},
        {"width most negative", eight, [](Bytes& b) { Put32(b, kWidth, 0x80000000); }},
        {"height 0", eight, [](Bytes& b) { Put32(b, kHeight, 0); }},
        {"height most negative", eight, [](Bytes& b) { Put32(b, kHeight, 0x80000000); }},
        {"width huge", eight, [](Bytes& b) { Put32(b, kWidth, 0x7FFFFFFF); }},
        {"height huge", eight, [](Bytes& b) { Put32(b, kHeight, 0x7FFFFFFF); }},
        {"bpp 0", eight, [](Bytes& b) { Put16(b, kBpp, 0); }},
        {"bpp 7", eight, [](Bytes& b) { Put16(b, kBpp, 7); }},
        {"bpp 64", eight, [](Bytes& b) { Put16(b, kBpp, 64); }},
        {"JPEG", eight, [](Bytes& b) { Put32(b, kCompression, 4); }},
        {"PNG", true24, [](Bytes& b) { Put32(b, kCompression, 5); }},
        {"unknown compression", eight, [](Bytes& b) { Put32(b, kCompression, 99); }},
        {"RLE4 of 8 bits", eight, [](Bytes& b) { Put32(b, kCompression, kRle4); }},
        {"RLE8 top-down", rle, [](Bytes& b) { Put32(b, kHeight, static_cast<uint32_t>(-1)); }},
        {"masks on 24 bits", true24, [](Bytes& b) { Put32(b, kCompression, kBitfields); }},
        {"masks on 8 bits", eight, [](Bytes& b) { Put32(b, kCompression, kBitfields); }},
        {"palette beyond the depth", eight, [](Bytes& b) { Put32(b, kColorsUsed, 257); }},
        {"three colours of 1 bit", oneBit,
         [](Bytes& b) {  // a third entry really there
             // The colour table starts at kMasks because this file has no masks, and its two
             // entries take eight bytes. With the count and the pixel offset moved to match, the
             // file is consistent except that 1 bit cannot index a third colour.
             b.insert(b.begin() + kMasks + 8, {0, 0, 0xFF, 0});
             Put32(b, kColorsUsed, 3);
             Put32(b, kOffBits, 14 + 40 + 12);
         }},
        {"palette beyond the file", eight, [](Bytes& b) { Put32(b, kColorsUsed, 200); }},
        {"palette over the pixels", eight, [](Bytes& b) { Put32(b, kColorsUsed, 5); }},
        {"colour table of 24 bits beyond the file", true24, [](Bytes& b) { Put32(b, kColorsUsed, 0x40000000); }},
        {"colour table of 24 bits huge", true24, [](Bytes& b) { Put32(b, kColorsUsed, 0xFFFFFFFF); }},
        {"pixels beyond the file", eight, [](Bytes& b) { Put32(b, kOffBits, static_cast<uint32_t>(b.size() + 1)); }},
        {"pixels at the end of the file", eight, [](Bytes& b) { Put32(b, kOffBits, static_cast<uint32_t>(b.size())); }},
        {"pixels offset huge", eight, [](Bytes& b) { Put32(b, kOffBits, 0xFFFFFFFF); }},
        {"pixels inside the header", eight, [](Bytes& b) { Put32(b, kOffBits, 20); }},
        {"pixels inside the palette", eight, [](Bytes& b) { Put32(b, kOffBits, 60); }},
        {"pixels offset 0", eight, [](Bytes& b) { Put32(b, kOffBits, 0); }},
        {"green mask 0", masked, [](Bytes& b) { Put32(b, kMasks + 4, 0); }},
        {"all masks 0", masked, [](Bytes& b) { std::fill(b.begin() + kMasks, b.begin() + kMasks + 12, 0); }},
        {"mask with a gap", masked, [](Bytes& b) { Put32(b, kMasks, 0xE800); }},
        {"masks overlapping", masked, [](Bytes& b) { Put32(b, kMasks + 4, 0x0FE0); }},
        {"mask wider than the pixel", masked, [](Bytes& b) { Put32(b, kMasks, 0x1F0000); }},
    };
    for (const auto& c : cases) {
        Bytes file = c.base;
        // Shows that the base is good, so the refusal that follows comes from the damage.
        ASSERT_NE(DecodeCopy(file, file.size()), nullptr) << c.name << " before the damage";
        c.damage(file);
        EXPECT_EQ(DecodeCopy(file, file.size()), nullptr) << c.name;
        // The choice goes by the case's name. A new case that touches only the first 14 bytes
        // needs a name starting with "pixels", or it will wrongly expect the intact DIB to be
        // refused.
        if (!fileOnly(c.name)) {
            EXPECT_EQ(DecodeCopy(Bytes(file.begin() + 14, file.end()), file.size() - 14, false), nullptr)
                << c.name << " as a DIB";
        }
    }
    // The size is not 0 here, so the null pointer itself has to be noticed.
    EXPECT_EQ(device::DecodeBmpFile(nullptr, 100), nullptr);
    EXPECT_EQ(device::DecodeDib(nullptr, 100), nullptr);
}

// Pictures past the limits are refused even with all their pixels there.
TEST(DecodeBmp, SizesPastTheLimitsAreRefused) {
    // The first two are one past the longest side. In the third both sides are within that limit,
    // but the picture has 67,117,056 pixels, so it is the area that is refused. One bit a pixel
    // keeps the input to about 8 MB.
    for (const auto& [width, height] : {std::pair{16385, 1}, std::pair{1, 16385}, std::pair{8192, 8193}}) {
        const size_t stride = (width + 31) / 32 * 4;
        const Bytes dib = DibOf({.bpp = 1, .palette = "KW"}, width, height, Bytes(stride * height, 0));
        EXPECT_EQ(device::DecodeDib(dib.data(), dib.size()), nullptr) << width << "x" << height;
    }
}

// ----- on the device -----

class BitmapFiles : public DeviceTest {
protected:
    // Replaces a file that already exists. The folder must be there, since ofstream creates none.
    // The stream closes on return, so the bytes are written out before a test loads the file.
    void Write(const std::filesystem::path& file, const Bytes& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The host folder behind the device path \My Documents, which the tests pass to
    // SHLoadDIBitmap.
    std::filesystem::path Documents() { return root / "My Documents"; }
};

TEST_F(BitmapFiles, LoadsAFileInMyDocuments) {
    const Rows picture = {"RGBs", "tWKY", "MCRG"};
    Write(Documents() / "tiles.bmp", File({.bpp = 24}, picture));
    HBITMAP bitmap = SHLoadDIBitmap(u"\\My Documents\\tiles.bmp");
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    // GetObjectW returns the number of bytes it stored, so this also shows that the whole
    // structure was filled.
    ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 24);

    // And it draws what the file holds.
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    Rows drawn(3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) drawn[y] += LetterOf(GetPixel(dc, x, y), kLetters);
    EXPECT_EQ(Joined(drawn), Joined(picture));
    // The DC goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(dc);
    DeleteObject(bitmap);

    // A second depth shows that the bitmap keeps the depth of its file.
    Write(Documents() / "eight.bmp", File({.bpp = 8, .palette = "RG"}, {"RG"}));
    HBITMAP eight = SHLoadDIBitmap(u"\\My Documents\\eight.bmp");
    ASSERT_NE(eight, nullptr);
    ASSERT_EQ(GetObjectW(eight, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 8);
    DeleteObject(eight);
}

TEST_F(BitmapFiles, WhatIsNoReadableBitmapGivesNull) {
    Write(Documents() / "notes.bmp", {'h', 'e', 'l', 'l', 'o'});
    std::filesystem::create_directory(Documents() / "folder.bmp");
    // A good bitmap directly under the root, as a target for the path with two "..": the first
    // leads back to the root and the second would leave it. If the extra step were merely dropped,
    // this file would load and the test would fail.
    Write(root / "x.bmp", File({.bpp = 24}, {"RGB"}));
    // A bitmap too large to be one we load, however little of it is pixels.
    const Bytes small = File({.bpp = 24}, {"RGB"});
    Write(Documents() / "huge.bmp", small);
    // Makes the file one byte longer than 64 MiB. Its start is still a good bitmap, so the length
    // is what is being tested.
    std::filesystem::resize_file(Documents() / "huge.bmp", 64 * 1024 * 1024 + 1);

    for (const char16_t* path : {u"\\My Documents\\missing.bmp", u"\\My Documents\\notes.bmp",
                                 u"\\My Documents\\folder.bmp", u"\\My Documents\\huge.bmp",
                                 u"\\My Documents\\..\\..\\x.bmp", u""}) {
        EXPECT_EQ(SHLoadDIBitmap(path), nullptr) << device::ToUtf8(path);
    }
    // A null path is a separate case from the empty one in the list above.
    EXPECT_EQ(SHLoadDIBitmap(nullptr), nullptr);
    // The same file at the top of the tree, by its own path, loads.
    HBITMAP top = SHLoadDIBitmap(u"\\x.bmp");
    EXPECT_NE(top, nullptr);
    DeleteObject(top);
}

TEST_F(BitmapFiles, MissingResourceGivesNull) {
    // Three ways to find nothing: a name without a module, an integer id in the program's own
    // module, and no name at all. MAKEINTRESOURCEW carries the id in the pointer itself, so that
    // value must not be read as a string.
    EXPECT_EQ(LoadBitmapW(nullptr, u"NOSUCHBITMAP"), nullptr);
    EXPECT_EQ(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, nullptr), nullptr);
}

}  // namespace
