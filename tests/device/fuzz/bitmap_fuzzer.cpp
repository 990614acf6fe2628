// Fuzzes bitmap files as a player's bubble set: decoding whatever a file holds, and drawing
// cells, pop frames and minis from what it gave, must never read or write outside the data.
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "device/headless.h"
#include "device/inspect.h"
#include "device/src/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HDC board = [] {
        headless::Start(std::filesystem::temp_directory_path() / ("globbolino-fuzz-" + std::to_string(getpid())));
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateCompatibleBitmap(dc, 240, 268));
        return dc;
    }();
    std::shared_ptr<device::Bitmap> decoded = device::DecodeBmpFile(data, size);
    if (!decoded) return 0;
    HDC set = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = device::AdoptBitmap(decoded);
    HGDIOBJ previous = SelectObject(set, bitmap);
    for (int color = 0; color < 5; ++color) {
        BitBlt(board, 10 + 20 * color, 24, 20, 20, set, 20 * color, 0, SRCCOPY);
        BitBlt(board, 10 + 20 * color, 44, 20, 20, set, 20 * color, 40, SRCCOPY);
        BitBlt(board, 43 + 14 * color, 251, 14, 14, set, 14 * color, 60, SRCCOPY);
    }
    SelectObject(set, previous);
    DeleteObject(bitmap);
    DeleteDC(set);
    return 0;
}
