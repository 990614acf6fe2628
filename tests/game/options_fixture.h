// The options dialog opened as the player opens it, and the player's own bitmaps in
// "\My Documents".
#pragma once

#include <fstream>

#include "dialogs/options_dialog.h"
#include "resources/resource.h"
#include "tests/game/play_fixture.h"

class OptionsDialog : public PlayTest {
protected:
    // Opens the options, lets `act` work on the open dialog, then leaves it with `button`.
    void InOptions(std::function<void(HWND)> act, int button = IDOK) {
        headless::WhenIdle([act, button] {
            HWND dialog = GetActiveWindow();
            act(dialog);
            SendMessageW(dialog, WM_COMMAND, button, 0);
        });
        ShowOptionsDialog(window, IDM_OPTIONS, nullptr, 0);
    }

    static void Tick(HWND dialog, int id, bool on) {
        SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    static void Choose(HWND dialog, int id, int entry) { SendDlgItemMessageW(dialog, id, CB_SETCURSEL, entry, 0); }

    static std::vector<std::u16string> Entries(HWND dialog, int id) {
        std::vector<std::u16string> entries;
        for (int i = 0;; ++i) {
            WCHAR text[MAX_PATH] = {0};
            if (SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text)) == CB_ERR) break;
            entries.push_back(text);
        }
        return entries;
    }

    // A BMP file of that size in \My Documents: a copy of the grey set when it is 100 x 74.
    void PutBitmap(const std::string& name, int width, int height) {
        std::ofstream file(root / "My Documents" / name, std::ios::binary);
        const int rowBytes = (width * 3 + 3) & ~3;
        const uint32_t dataSize = rowBytes * height;
        const uint32_t fileSize = 54 + dataSize;
        auto put = [&file](uint32_t value, int bytes) { file.write(reinterpret_cast<const char*>(&value), bytes); };
        file.write("BM", 2);
        put(fileSize, 4);
        put(0, 4);
        put(54, 4);
        put(40, 4);
        put(width, 4);
        put(height, 4);
        put(1, 2);
        put(24, 2);
        put(0, 4);
        put(dataSize, 4);
        put(2835, 4);
        put(2835, 4);
        put(0, 4);
        put(0, 4);
        const std::string row(rowBytes, '\x80');
        for (int y = 0; y < height; ++y) file.write(row.data(), rowBytes);
    }

    // Where the state file holds the options: just before the statistics, which end it.
    static constexpr size_t kOptionsInFile = kStateFileSize - sizeof(StyleStats) - sizeof(Options);

    std::vector<uint8_t> FileBytes() const {
        std::ifstream in(root / "Windows" / "Globbolino.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

