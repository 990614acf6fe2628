// What the text calls (text.cpp) take from the font service (fonts.cpp): fonts resolved from
// what a DC asks for, and their glyphs. FreeType and fontconfig stay behind this header.
#pragma once

#include <cstdint>
#include <vector>

#include "device/platform.h"

namespace device {

// A face of a font file, opened once for the process by the font service.
struct FaceFile;

// A LOGFONTW resolved: the face at a size and the metrics GetTextMetricsW reports.
struct Font {
    FaceFile* face = nullptr;      // none: text draws nothing and measures 0
    FaceFile* fallback = nullptr;  // the Chinese face, for characters the face lacks
    long size = 0;                 // the em, 26.6 pixels
    bool embolden = false;
    bool fallbackEmbolden = false;
    bool latin = false;            // the face is the English interface's: its sharp letters keep hinted advances
    double pixels = 0;             // the em, unrounded
    int ascent = 0, descent = 0, internalLeading = 0;
    int aveCharWidth = -1;  // worked out the first time it is asked for; -1 until then
    int maxCharWidth = 0;
    int Height() const { return ascent + descent; }
};

// A rendered glyph: coverage rows, placed relative to the pen on the baseline.
struct Glyph {
    int left = 0, top = 0;  // from the pen to the bitmap's left, from the baseline up to its top
    int width = 0, rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;  // width × rows, 0 (none) to 255 (full)
};

// The font for what a DC asks for. It stays valid until the next call of FontOf.
Font& FontOf(const LOGFONTW& asked);

// The glyph for a character in a font; null when the font has no face. The glyph stays valid
// until the next call.
const Glyph* GlyphOf(const Font& font, char32_t character);
// The same glyph for a surface of `density` pixels per handheld pixel: rendered at `density`
// times the font's em, its place and advance in those pixels. Text is laid out at 1 and only
// drawn with these. At 1, the glyph above.
const Glyph* GlyphOf(const Font& font, char32_t character, int density);

// The average width as the platform's dialogs take it (GetTextMetricsW's tmAveCharWidth).
int AverageCharWidth(Font& font);

}  // namespace device
