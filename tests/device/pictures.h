// Pictures written as rows of letters, one letter a colour of a palette the test chooses, and
// canvases painted from them and read back as them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "device/inspect.h"

using Rows = std::vector<std::string>;
using Palette = std::vector<std::pair<char, COLORREF>>;

// '!' for CLR_INVALID, '?' for a colour the palette lacks.
inline char LetterOf(COLORREF color, const Palette& palette) {
    for (const auto& [letter, value] : palette)
        if (value == color) return letter;
    return color == CLR_INVALID ? '!' : '?';
}

inline COLORREF ColorOf(char letter, const Palette& palette) {
    for (const auto& [name, value] : palette)
        if (name == letter) return value;
    ADD_FAILURE() << "no colour for '" << letter << "'";
    return 0;
}

// Rows joined by newlines, starting with one, so a failed comparison prints an aligned picture.
inline std::string Joined(const Rows& rows) {
    std::string text;
    for (const std::string& row : rows) text += "\n" + row;
    return text;
}

// Sets every pixel of the canvas from a picture of its size.
inline void Paint(const device::Canvas& canvas, const Rows& rows, const Palette& palette) {
    for (int y = 0; y < canvas.pixels->height; ++y)
        for (int x = 0; x < canvas.pixels->width; ++x) SetPixel(canvas.dc, x, y, ColorOf(rows.at(y).at(x), palette));
}

// The canvas as its DC reads it, joined.
inline std::string Picture(const device::Canvas& canvas, const Palette& palette) {
    Rows rows(canvas.pixels->height, std::string(canvas.pixels->width, ' '));
    for (int y = 0; y < canvas.pixels->height; ++y)
        for (int x = 0; x < canvas.pixels->width; ++x) rows[y][x] = LetterOf(GetPixel(canvas.dc, x, y), palette);
    return Joined(rows);
}
