// PNG files of the screen, for people to look at: RGB, 8 bits, stored (uncompressed) deflate.
#include <array>
#include <fstream>

#include "device/inspect.h"

namespace device {
namespace {

// Passing an earlier result as `crc` continues the sum over further bytes, since the inversion at
// the end is undone at the start.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // The standard CRC-32 polynomial with its bits reversed, matching a sum that takes
            // each byte's lowest bit first.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& body) {
    // The length counts the body alone, while the checksum covers type and body; hence `start` is
    // taken after the length is written.
    PutBigEndian(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks holding `raw`.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    // The zlib header: deflate with a 32K window. The two bytes read as one big-endian number must
    // divide by 31.
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t offset = 0;
    // Runs once even for empty input, as the stream needs a final block.
    do {
        // A stored block's length has 16 bits. 100000 bytes become a block of 65535 marked 0 and
        // one of 34465 marked 1.
        const size_t length = std::min<size_t>(65535, raw.size() - offset);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        // Length, then its complement, low byte first, unlike PNG's own numbers: 34465 gives A1 86
        // 5E 79.
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length));
        out.push_back(static_cast<uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + length);
        offset += length;
    } while (offset < raw.size());
    // Adler-32 of the uncompressed bytes, not of the blocks. Reducing at each step keeps both sums
    // within 16 bits.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const Bitmap& bitmap) {
    std::vector<uint8_t> raw;
    // Each row takes a filter byte and three bytes a pixel: 2 by 2 pixels make 14 bytes.
    raw.reserve(static_cast<size_t>(bitmap.height) * (1 + 3 * bitmap.width));
    for (int y = 0; y < bitmap.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < bitmap.width; ++x) {
            const COLORREF c = bitmap.At(x, y);
            raw.insert(raw.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(bitmap.width));
    PutBigEndian(header, static_cast<uint32_t>(bitmap.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open or write leaves the stream in error; flushing first brings out errors in bytes
    // still buffered.
    return static_cast<bool>(out.flush());
}

}  // namespace device
