// The text calls: lines laid out, wrapped and drawn with the glyphs of the font service
// (fonts.cpp), onto what gdi says a DC draws on.
//
// Advances are whole pixels and text is not kerned, so a string measures the sum of its
// characters. Glyphs are coverage (whole pixels at small sizes, grey above), blended onto the
// pixels beneath in the text colour. A font without a face (no usable font on the host) draws
// nothing and measures 0; the background fills still happen.
//
// On a surface of a higher density (k pixels per handheld pixel) text is laid out and measured
// exactly as at 1, in handheld pixels; only its glyphs are rendered at k times the size, and
// the fills, clips and underlines are k times the rectangles they are at 1.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/src/fonts.h"
#include "device/src/gdi.h"
#include "device/src/raster.h"

namespace device {
namespace {

// ----- laying out a line -----

// One character of a text: a code point and the UTF-16 units it takes.
struct Character {
    char32_t code;
    size_t first;  // index of its first unit
    size_t units;  // 1, or 2 for a surrogate pair
};

std::vector<Character> Decode(std::u16string_view text) {
    std::vector<Character> characters;
    characters.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            characters.push_back({0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00), i, 2});
            i += 2;
        } else {
            characters.push_back({unit >= 0xD800 && unit < 0xE000 ? char32_t(0xFFFD) : char32_t(unit), i, 1});
            i += 1;
        }
    }
    return characters;
}

// Control characters (line breaks, tabs) take no room and draw nothing.
int AdvanceOf(const Font& font, char32_t code) {
    if (code < 0x20) return 0;
    const Glyph* glyph = GlyphOf(font, code);
    return glyph ? glyph->advance : 0;
}

// The width of the text up to and including each of its UTF-16 units; the two units of a
// surrogate pair share the extent of their character.
std::vector<long long> ExtentsOf(const Font& font, std::u16string_view text) {
    std::vector<long long> extents(text.size(), 0);
    long long pen = 0;
    for (const Character& c : Decode(text)) {
        pen += AdvanceOf(font, c.code);
        for (size_t u = 0; u < c.units; ++u) extents[c.first + u] = pen;
    }
    return extents;
}

long long WidthOf(const Font& font, std::u16string_view text) {
    long long pen = 0;
    for (const Character& c : Decode(text)) pen += AdvanceOf(font, c.code);
    return pen;
}

// ----- pixels -----

// Each channel moves from the pixel's value towards the colour by the coverage.
COLORREF Blend(COLORREF under, COLORREF color, unsigned coverage) {
    if (coverage >= 255) return color;
    COLORREF out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned below = (under >> shift) & 0xFF, ink = (color >> shift) & 0xFF;
        out |= ((below * (255 - coverage) + ink * coverage + 127) / 255) << shift;
    }
    return out;
}

// Draws a glyph with its pen at (penX, baseline), bitmap coordinates, inside `clip`.
void DrawGlyph(const Target& target, COLORREF color, const Glyph& glyph, long long penX, long long baseline,
               const Area& clip) {
    const long long left = penX + glyph.left, top = baseline - glyph.top;
    const Area box = Intersect(clip, {left, top, left + glyph.width, top + glyph.rows});
    if (box.Empty()) return;  // a glyph beside the clip: not even the address of a pixel is taken
    for (long long y = box.top; y < box.bottom; ++y) {
        const uint8_t* row = &glyph.coverage[static_cast<size_t>(y - top) * glyph.width];
        COLORREF* pixel = &target.bitmap->At(static_cast<int>(box.left), static_cast<int>(y));
        for (long long x = box.left; x < box.right; ++x, ++pixel)
            if (const uint8_t c = row[x - left]) *pixel = Blend(*pixel, color, c);
    }
}

// One line with the top-left of its cell at (x, y), DC coordinates; `dx`, when given, holds the
// advance after each unit. In OPAQUE mode the line's box is filled with the background first.
// Returns the line's width.
//
// On a target of density k the line is laid out as at 1 (the font's advances, `dx`, ascent)
// and each glyph, rendered at k times the font's size, is drawn with its pen at k times its
// place there: the text measures the same and every word sits where it does at 1.
long long DrawLine(const TextDc& dc, const Target& target, const Font& font, long long x, long long y,
                   std::u16string_view text, const INT* dx, const Area& clip) {
    const std::vector<Character> characters = Decode(text);
    long long width = 0;
    if (dx) {
        for (size_t i = 0; i < text.size(); ++i) width += dx[i];
    } else {
        width = WidthOf(font, text);
    }
    if (dc.backgroundMode == OPAQUE)
        Fill(target, Intersect(clip, target.ToBitmap(x, y, x + std::max(width, 0LL), y + font.Height())),
             dc.backgroundColor);
    const int k = target.Density();
    long long pen = x + target.dx;
    const long long baseline = (y + target.dy + font.ascent) * k;
    for (const Character& c : characters) {
        long long advance = AdvanceOf(font, c.code);
        if (c.code >= 0x20) {
            if (const Glyph* glyph = GlyphOf(font, c.code, k))
                DrawGlyph(target, dc.textColor, *glyph, pen * k, baseline, clip);
        }
        if (dx) {
            advance = 0;
            for (size_t u = 0; u < c.units; ++u) advance += dx[c.first + u];
        }
        pen += advance;
    }
    return width;
}

// ----- DrawTextW's lines -----

// '&' marks the next character as the one to underline; "&&" is a plain '&'.
std::u16string WithoutPrefixes(std::u16string_view text, std::optional<size_t>& underlined) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&') underlined = out.size();
        } else if (text[i] == u'&') {
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\x3000'; }

// Chinese, Japanese and full-width characters: a line may break before or after each of them.
bool IsIdeographic(char32_t c) { return c >= 0x2E80 && !(c >= 0xD800 && c < 0xF900) && c != 0xFEFF; }

// Punctuation that never starts a line, and punctuation that never ends one.
bool ClosesText(char32_t c) {
    return std::u32string_view(U",.:;!?)]}%，。、：；！？）》」』〉】〕…—·").find(c) != std::u32string_view::npos;
}
bool OpensText(char32_t c) { return std::u32string_view(U"([{（《「『〈【〔").find(c) != std::u32string_view::npos; }

struct Line {
    size_t begin, end;  // units of the text
};

// Breaks a paragraph into lines no wider than `width` where it can: after spaces and around
// ideographs, never before closing or after opening punctuation. A word wider than the line
// (a long path, say) is broken before the first character that does not fit. The spaces a
// line ends with are not drawn.
void WrapParagraph(const Font& font, std::u16string_view text, size_t begin, size_t end,
                   long long width, std::vector<Line>& lines) {
    const std::vector<Character> characters = Decode(text.substr(begin, end - begin));
    size_t lineStart = 0;  // index into characters
    while (lineStart < characters.size()) {
        long long pen = 0;
        size_t breakAt = 0;  // characters before the last break opportunity; 0: none yet
        size_t i = lineStart;
        for (; i < characters.size(); ++i) {
            const char32_t c = characters[i].code;
            if (i > lineStart) {
                const char32_t before = characters[i - 1].code;
                const bool canBreak = IsSpace(before) ||
                                      ((IsIdeographic(before) || IsIdeographic(c)) && !ClosesText(c) && !OpensText(before));
                if (canBreak && !IsSpace(c)) breakAt = i;
            }
            pen += AdvanceOf(font, c);
            if (pen > width && !IsSpace(c) && breakAt <= lineStart && i > lineStart) breakAt = i;
            if (pen > width && !IsSpace(c) && breakAt > lineStart) break;
        }
        const size_t stop = i < characters.size() ? breakAt : characters.size();
        size_t visible = stop;
        while (visible > lineStart && IsSpace(characters[visible - 1].code)) --visible;
        const size_t from = begin + characters[lineStart].first;
        const size_t to = visible > lineStart ? begin + characters[visible - 1].first + characters[visible - 1].units : from;
        lines.push_back({from, to});
        lineStart = stop;
    }
    if (characters.empty()) lines.push_back({begin, begin});
}

std::vector<Line> LinesOf(const Font& font, std::u16string_view text, UINT format,
                          long long width) {
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back({0, text.size()});
        return lines;
    }
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n') continue;
        const size_t end = i > start && text[i - 1] == u'\r' ? i - 1 : i;
        if (format & DT_WORDBREAK) WrapParagraph(font, text, start, end, width, lines);
        else lines.push_back({start, end});
        start = i + 1;
    }
    return lines;
}

}  // namespace

}  // namespace device

using namespace device;

// The text's cell has its top-left at (x, y): the baseline lies `ascent` below y.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
    const std::optional<TextDc> found = TextDcOf(dc);
    if (!found || (!text && count > 0)) return FALSE;
    if (!found->target) return TRUE;
    const Target& target = *found->target;
    Area clip = target.clip;
    if (rect) {
        const Area box = target.ToBitmap(rect->left, rect->top, rect->right, rect->bottom);
        if (options & ETO_OPAQUE) Fill(target, box, found->backgroundColor);
        if (options & ETO_CLIPPED) clip = Intersect(clip, box);
    }
    if (count > 0) {
        const Font& font = FontOf(found->font);
        if (font.face) DrawLine(*found, target, font, x, y, std::u16string_view(text, count), dx, clip);
    }
    Finish(target);
    return TRUE;
}

// Lines break at '\n' (and "\r\n") unless DT_SINGLELINE, and with DT_WORDBREAK also to fit the
// rectangle's width. DT_VCENTER and DT_BOTTOM place a single line only; several lines start at
// the top. Without DT_NOPREFIX, '&' underlines the character after it and "&&" shows one '&'.
// Returns the height of the text, or with DT_VCENTER or DT_BOTTOM the offset from the top of
// the rectangle to the bottom of the text.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
    const std::optional<TextDc> found = TextDcOf(dc);
    if (!found || !text || !rect) return 0;
    const size_t length = count < 0 ? wcslen(text) : static_cast<size_t>(count);
    std::optional<size_t> underlined;
    const std::u16string shown = format & DT_NOPREFIX ? std::u16string(text, length)
                                                      : WithoutPrefixes(std::u16string_view(text, length), underlined);

    const Font& font = FontOf(found->font);
    if (!font.face) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    const long long rectWidth = static_cast<long long>(rect->right) - rect->left;
    const std::vector<Line> lines = LinesOf(font, shown, format, rectWidth);
    const long long lineHeight = font.Height();
    const long long height = lineHeight * static_cast<long long>(lines.size());
    std::vector<long long> widths;
    long long widest = 0;
    for (const Line& line : lines) {
        widths.push_back(WidthOf(font, std::u16string_view(shown).substr(line.begin, line.end - line.begin)));
        widest = std::max(widest, widths.back());
    }
    if (format & DT_CALCRECT) {
        rect->right = static_cast<LONG>(std::min<long long>(rect->left + widest, INT32_MAX));
        rect->bottom = static_cast<LONG>(std::min<long long>(rect->top + height, INT32_MAX));
        return static_cast<int>(std::min<long long>(height, INT32_MAX));
    }

    long long top = rect->top;
    const bool single = lines.size() == 1 && (format & DT_SINGLELINE);
    if (single && (format & DT_VCENTER)) top = rect->top + (static_cast<long long>(rect->bottom) - rect->top - height) / 2;
    else if (single && (format & DT_BOTTOM)) top = rect->bottom - height;

    if (found->target) {
        const Target& target = *found->target;
        Area clip = target.clip;
        if (!(format & DT_NOCLIP)) clip = target.Clipped(rect->left, rect->top, rect->right, rect->bottom);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            long long x = rect->left;
            if (format & DT_CENTER) x = rect->left + (rectWidth - widths[i]) / 2;
            else if (format & DT_RIGHT) x = rect->right - widths[i];
            const long long y = top + static_cast<long long>(i) * lineHeight;
            const std::u16string_view part = std::u16string_view(shown).substr(line.begin, line.end - line.begin);
            DrawLine(*found, target, font, x, y, part, nullptr, clip);
            if (underlined && *underlined >= line.begin && *underlined < line.end) {
                const std::u16string_view before = std::u16string_view(shown).substr(line.begin, *underlined - line.begin);
                const long long from = x + WidthOf(font, before);
                const long long to = from + WidthOf(font, std::u16string_view(shown).substr(*underlined, 1));
                const long long under = y + font.ascent + 1;
                Fill(target, Intersect(clip, target.ToBitmap(from, under, to, under + 1)), found->textColor);
            }
        }
        Finish(target);
    }
    const long long result = single && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + height : height;
    return static_cast<int>(std::clamp<long long>(result, INT32_MIN, INT32_MAX));
}

// `dx` receives the extent after every unit of the text (its array must have `count` entries),
// `fit` the number of units whose extent stays within maxExtent (all of them when maxExtent is
// negative).
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size) {
    const std::optional<TextDc> found = TextDcOf(dc);
    if (!found || count < 0 || (!text && count > 0)) return FALSE;
    const Font& font = FontOf(found->font);
    const std::vector<long long> extents =
        font.face ? ExtentsOf(font, std::u16string_view(text ? text : u"", count)) : std::vector<long long>(count, 0);
    auto clamped = [](long long v) { return static_cast<INT>(std::min<long long>(v, INT32_MAX)); };
    if (size) {
        size->cx = count > 0 ? clamped(extents.back()) : 0;
        size->cy = font.Height();
    }
    if (fit) {
        int n = 0;
        while (n < count && (maxExtent < 0 || extents[n] <= maxExtent)) ++n;
        *fit = n;
    }
    if (dx)
        for (int i = 0; i < count; ++i) dx[i] = clamped(extents[i]);
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    return GetTextExtentExPointW(dc, text, count, -1, nullptr, nullptr, size);
}

// Without a usable font the metrics are all zero and the call fails.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    const std::optional<TextDc> found = TextDcOf(dc);
    if (!found || !metrics) return FALSE;
    *metrics = TEXTMETRICW{};
    Font& font = FontOf(found->font);
    if (!font.face) return FALSE;
    metrics->tmHeight = font.Height();
    metrics->tmAscent = font.ascent;
    metrics->tmDescent = font.descent;
    metrics->tmInternalLeading = font.internalLeading;
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = AverageCharWidth(font);
    metrics->tmMaxCharWidth = font.maxCharWidth;
    metrics->tmWeight = found->font.lfWeight > 0 ? found->font.lfWeight : FW_NORMAL;  // as asked
    metrics->tmOverhang = 0;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = u' ';
    metrics->tmLastChar = u'\xFFFD';
    metrics->tmDefaultChar = u'\xFFFD';
    metrics->tmBreakChar = u' ';
    metrics->tmItalic = 0;
    metrics->tmUnderlined = 0;
    metrics->tmStruckOut = 0;
    metrics->tmPitchAndFamily = 0x06 | 0x20;  // a variable-pitch TrueType face of the Swiss family
    metrics->tmCharSet = font.latin ? 0 : 134;  // the ANSI set of the English interface's face, or GB2312
    return TRUE;
}
