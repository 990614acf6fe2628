// Text: fonts matched by fontconfig, glyphs rendered by FreeType, and the text calls.
//
// The device has Simplified Chinese on screen and few fonts installed: every font is resolved by
// fontconfig from its face name with the language zh-cn, and a face that lacks the Chinese
// glyphs is replaced by one that has them (the game asks for "Tahoma", which a Linux host does
// not have). A character the chosen face still lacks is taken from that Chinese face; one that no
// face has shows the face's missing-glyph box. With no Chinese face installed at all, the best
// face there is draws what it can (digits, Latin letters).
//
// FreeType and fontconfig start with the first text call, not with the device, and stay for the
// process: faces are opened once per file and index, and glyph bitmaps are kept per face, size,
// boldness and glyph, since a repaint draws the same few strings again and again. The program
// on the desktop has them start on a thread of their own while the display opens, the default
// face opened and hinted once (reading fontconfig's configuration and setting up the hinting
// of a Chinese face are the longest steps of a start), and waits for that thread before it
// goes on.
//
// Metrics follow the platform's rules: a font's cell is its ascent plus descent, taken from the
// face's Windows metrics (OS/2 usWinAscent and usWinDescent); a negative height asks for the em
// in pixels, a positive one for the cell, 0 for the default 12 pixels. Advances are whole
// pixels and text is not kerned, so a string measures the sum of its characters. Glyphs are
// grey anti-aliased coverage, blended onto the pixels beneath in the text colour.
//
// Without any usable font (fontconfig finds none, FreeType fails), text draws nothing and
// measures 0; the background fills still happen.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unordered_map>

#include "device/src/internal.h"

namespace device {
namespace {

constexpr int kDefaultEm = 12;
// Heights beyond this are drawn at this size: a glyph bitmap stays below a quarter megabyte.
constexpr long long kMaxPixels = 512;
// A face must have this character ('得') to count as one with the Simplified Chinese glyphs.
constexpr FcChar32 kChineseProbe = 0x5F97;
// The glyph bitmaps kept; past this the cache starts again empty.
constexpr size_t kGlyphCacheBytes = 1 << 20;
// Fonts (a face at a size) kept; the game uses a handful.
constexpr size_t kMaxFonts = 64;

// One face of one font file, opened once for the process.
struct FaceFile {
    FT_Face face = nullptr;
    FT_F26Dot6 size = 0;  // the em last set on the face, 26.6 pixels
};

// What fontconfig chose for a face name and boldness.
struct Choice {
    FaceFile* face = nullptr;  // none: no usable font at all
    bool embolden = false;     // bold was asked for and the face is not bold itself
};

// A LOGFONTW resolved: the face at a size and the metrics GetTextMetricsW reports.
struct Font {
    FaceFile* face = nullptr;      // none: text draws nothing and measures 0
    FaceFile* fallback = nullptr;  // the Chinese face, for characters the face lacks
    FT_F26Dot6 size = 0;           // the em, 26.6 pixels
    bool embolden = false;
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

struct GlyphKey {
    const FaceFile* face;
    FT_F26Dot6 size;
    bool embolden;
    FT_UInt index;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        size_t h = std::hash<const void*>()(k.face);
        h = h * 1000003 ^ std::hash<long>()(k.size);
        h = h * 1000003 ^ std::hash<unsigned>()(k.index * 2 + (k.embolden ? 1 : 0));
        return h;
    }
};

// Synthetic bold widens every stroke by a sixteenth of the em (26.6 pixels), sideways only, and
// advances as much further: three quarters of a pixel at 12 pixels, which reads as bold while
// the dense Chinese glyphs keep their gaps.
FT_Pos BoldStrength(FT_F26Dot6 size) { return size / 16; }

std::string FaceNameOf(const LOGFONTW& font) {
    std::u16string name;
    for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) name.push_back(font.lfFaceName[i]);
    return ToUtf8(name);
}

class TextService {
public:
    TextService() {
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
        config_ = FcInitLoadConfigAndFonts();
    }
    ~TextService() {
        glyphs_.clear();
        for (auto& [key, file] : files_)
            if (file->face) FT_Done_Face(file->face);
        if (library_) FT_Done_FreeType(library_);
        if (config_) FcConfigDestroy(config_);
    }
    TextService(const TextService&) = delete;
    TextService& operator=(const TextService&) = delete;

    Font& FontOf(const LOGFONTW& asked) {
        const bool bold = asked.lfWeight >= FW_SEMIBOLD;
        const auto key = std::make_tuple(FaceNameOf(asked), bold, asked.lfHeight);
        if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
        if (fonts_.size() >= kMaxFonts) fonts_.clear();
        return fonts_.emplace(key, Resolve(std::get<0>(key), bold, asked)).first->second;
    }

    // The average width as the platform's dialogs take it: the mean advance of the Latin
    // letters, rounded. A Chinese face's own average (OS/2 xAvgCharWidth) is near an em, which
    // would make every dialog twice as wide as it was drawn. It takes drawing 52 glyphs, so it
    // is worked out only for the fonts whose metrics are asked for.
    int AverageCharWidth(Font& font) {
        if (font.aveCharWidth >= 0) return font.aveCharWidth;
        long long letters = 0, total = 0;
        for (char32_t c = U'A'; c <= U'z'; c = c == U'Z' ? U'a' : c + 1) {
            if (!font.face || FT_Get_Char_Index(font.face->face, c) == 0) continue;
            if (const Glyph* glyph = GlyphOf(font, c)) {
                total += glyph->advance;
                ++letters;
            }
        }
        font.aveCharWidth = letters > 0 ? static_cast<int>((total * 2 / letters + 1) / 2)
                                        : static_cast<int>(std::lround(font.pixels / 2));
        return font.aveCharWidth;
    }

    // Opens the device's default face and draws glyphs with it once: FreeType looks through a
    // whole face the first time it hints one of its glyphs, which takes milliseconds for a
    // Chinese face.
    void Prepare() { GlyphOf(FontOf(LOGFONTW{}), kChineseProbe); }

    // The glyph for a character in a font; null when the font has no face. The glyph stays
    // valid until the next call.
    const Glyph* GlyphOf(const Font& font, char32_t character) {
        if (!font.face) return nullptr;
        FaceFile* file = font.face;
        FT_UInt index = FT_Get_Char_Index(file->face, character);
        if (index == 0 && font.fallback) {
            if (const FT_UInt other = FT_Get_Char_Index(font.fallback->face, character)) {
                file = font.fallback;
                index = other;
            }
        }
        const GlyphKey key{file, font.size, font.embolden, index};
        if (auto found = glyphs_.find(key); found != glyphs_.end()) return &found->second;
        Glyph glyph = Render(*file, font.size, font.embolden, index);
        const size_t bytes = glyph.coverage.size() + sizeof(Glyph) + sizeof(GlyphKey);
        if (glyphBytes_ + bytes > kGlyphCacheBytes) {
            glyphs_.clear();
            glyphBytes_ = 0;
        }
        glyphBytes_ += bytes;
        return &glyphs_.emplace(key, std::move(glyph)).first->second;
    }

private:
    FaceFile* Open(const std::string& file, int index) {
        auto& slot = files_[{file, index}];
        if (!slot) {
            slot = std::make_unique<FaceFile>();
            FT_Face face = nullptr;
            if (library_ && FT_New_Face(library_, file.c_str(), index, &face) == 0) {
                // Only outline fonts scale to the sizes asked for.
                if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) slot->face = face;
                else FT_Done_Face(face);
            }
        }
        return slot->face ? slot.get() : nullptr;
    }

    // fontconfig's best face for the name (empty: the device's default face) in Simplified
    // Chinese; when it lacks the Chinese glyphs, the best Chinese face instead.
    Choice Choose(const std::string& name, bool bold) {
        const auto key = std::make_pair(name, bold);
        if (auto found = choices_.find(key); found != choices_.end()) return found->second;
        Choice choice;
        bool chinese = false;
        if (config_) {
            FcPattern* pattern = FcPatternCreate();
            if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
            FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
            FcConfigSubstitute(config_, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(config_, pattern, &result)) {
                FcChar8* file = nullptr;
                int index = 0, weight = FC_WEIGHT_REGULAR;
                FcBool synthetic = FcFalse;
                FcCharSet* characters = nullptr;
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
                // fontconfig's own configuration marks a regular face matched for bold as
                // emboldened, and reports it with the weight asked for.
                FcPatternGetBool(match, FC_EMBOLDEN, 0, &synthetic);
                chinese = FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch &&
                          FcCharSetHasChar(characters, kChineseProbe);
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                    choice = {Open(reinterpret_cast<const char*>(file), index),
                              bold && (weight < FC_WEIGHT_DEMIBOLD || synthetic)};
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        if (!name.empty() && (!chinese || !choice.face)) {
            const Choice device = Choose("", bold);
            if (device.face) choice = device;
        }
        if (!choice.face) choice.embolden = false;
        choices_.emplace(key, choice);
        return choice;
    }

    // Fonts differ only by face name, boldness and height; the rest of a LOGFONTW (width,
    // italic, underline, escapement, ...) is not drawn.
    Font Resolve(const std::string& name, bool bold, const LOGFONTW& asked) {
        Font font;
        const Choice choice = Choose(name, bold);
        if (!choice.face) return font;
        font.face = choice.face;
        font.embolden = choice.embolden;
        const Choice device = Choose("", bold);
        if (device.face && device.face != font.face) font.fallback = device.face;

        const FT_Face face = font.face->face;
        const double em = face->units_per_EM;
        double up = face->ascender, down = -static_cast<double>(face->descender);
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            up = os2->usWinAscent;
            down = os2->usWinDescent;
        }
        if (up + down <= 0) {
            up = 0.8 * em;
            down = 0.2 * em;
        }
        const long long height = asked.lfHeight;
        double pixels;  // the em
        if (height > 0) {
            const long long cell = std::min(height, kMaxPixels);
            pixels = cell * em / (up + down);
            font.ascent = static_cast<int>(std::lround(cell * up / (up + down)));
            font.descent = static_cast<int>(cell) - font.ascent;
        } else {
            pixels = static_cast<double>(height == 0 ? kDefaultEm : std::min(-height, kMaxPixels));
            font.ascent = static_cast<int>(std::lround(up * pixels / em));
            font.descent = static_cast<int>(std::lround(down * pixels / em));
        }
        font.pixels = pixels;
        font.size = std::max<FT_F26Dot6>(64, std::lround(pixels * 64));
        font.internalLeading = std::max(0, font.Height() - static_cast<int>(std::lround(pixels)));
        font.maxCharWidth = static_cast<int>(std::lround(face->max_advance_width * pixels / em +
                                                         (font.embolden ? BoldStrength(font.size) / 64.0 : 0)));
        return font;
    }

    Glyph Render(FaceFile& file, FT_F26Dot6 size, bool embolden, FT_UInt index) {
        Glyph glyph;
        const FT_Face face = file.face;
        if (file.size != size) {
            if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return glyph;
            file.size = size;
        }
        // Light hinting fits strokes to whole pixels vertically only, which keeps the Chinese
        // strokes even at 10 to 12 pixels without distorting the glyphs' shapes.
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) return glyph;
        const FT_GlyphSlot slot = face->glyph;
        const bool outline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
        if (embolden && outline) {
            FT_Outline_EmboldenXY(&slot->outline, BoldStrength(size), 0);
            slot->advance.x += BoldStrength(size);
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
        for (int y = 0; y < glyph.rows; ++y) {
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            uint8_t* out = &glyph.coverage[static_cast<size_t>(y) * glyph.width];
            for (int x = 0; x < glyph.width; ++x) {
                switch (bitmap.pixel_mode) {
                    case FT_PIXEL_MODE_GRAY:
                        out[x] = static_cast<uint8_t>(row[x] * 255 / std::max(1, bitmap.num_grays - 1));
                        break;
                    case FT_PIXEL_MODE_MONO: out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0; break;
                    case FT_PIXEL_MODE_BGRA: out[x] = row[4 * x + 3]; break;
                    default: break;
                }
            }
        }
        if (embolden && !outline) Embolden(glyph, 1);
        return glyph;
    }

    // A bitmap glyph (a face's own strike) is emboldened by drawing each stroke again `strength`
    // pixels further right.
    static void Embolden(Glyph& glyph, int strength) {
        if (glyph.width > 0) {
            const int width = glyph.width + strength;
            std::vector<uint8_t> wider(static_cast<size_t>(width) * glyph.rows, 0);
            for (int y = 0; y < glyph.rows; ++y) {
                const uint8_t* in = &glyph.coverage[static_cast<size_t>(y) * glyph.width];
                uint8_t* out = &wider[static_cast<size_t>(y) * width];
                for (int x = 0; x < width; ++x) {
                    int c = 0;
                    for (int k = 0; k <= strength; ++k)
                        if (x - k >= 0 && x - k < glyph.width) c = std::max<int>(c, in[x - k]);
                    out[x] = static_cast<uint8_t>(c);
                }
            }
            glyph.coverage = std::move(wider);
            glyph.width = width;
        }
        if (glyph.advance > 0) glyph.advance += strength;
    }

    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<FaceFile>> files_;
    std::map<std::pair<std::string, bool>, Choice> choices_;
    std::map<std::tuple<std::string, bool, LONG>, Font> fonts_;
    std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs_;
    size_t glyphBytes_ = 0;
};

std::unique_ptr<TextService>& ServiceSlot() {
    static std::unique_ptr<TextService> service;
    return service;
}

std::future<std::unique_ptr<TextService>>& Starting() {
    static std::future<std::unique_ptr<TextService>> starting;
    return starting;
}

TextService& Service() {
    WaitForTextService();
    std::unique_ptr<TextService>& service = ServiceSlot();
    if (!service) service = std::make_unique<TextService>();
    return *service;
}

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
int AdvanceOf(TextService& service, const Font& font, char32_t code) {
    if (code < 0x20) return 0;
    const Glyph* glyph = service.GlyphOf(font, code);
    return glyph ? glyph->advance : 0;
}

// The width of the text up to and including each of its UTF-16 units; the two units of a
// surrogate pair share the extent of their character.
std::vector<long long> ExtentsOf(TextService& service, const Font& font, std::u16string_view text) {
    std::vector<long long> extents(text.size(), 0);
    long long pen = 0;
    for (const Character& c : Decode(text)) {
        pen += AdvanceOf(service, font, c.code);
        for (size_t u = 0; u < c.units; ++u) extents[c.first + u] = pen;
    }
    return extents;
}

long long WidthOf(TextService& service, const Font& font, std::u16string_view text) {
    long long pen = 0;
    for (const Character& c : Decode(text)) pen += AdvanceOf(service, font, c.code);
    return pen;
}

// ----- pixels -----

// A rectangle of bitmap pixels, right and bottom exclusive.
struct Area {
    long long left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

Area Intersect(const Area& a, const Area& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

Area ClipOf(const TextDc& dc) { return {dc.clip.left, dc.clip.top, dc.clip.right, dc.clip.bottom}; }

// A DC-space rectangle in bitmap coordinates.
Area ToBitmap(const TextDc& dc, long long left, long long top, long long right, long long bottom) {
    return {left + dc.dx, top + dc.dy, right + dc.dx, bottom + dc.dy};
}

void Fill(const TextDc& dc, const Area& area, COLORREF color) {
    if (area.Empty()) return;
    for (long long y = area.top; y < area.bottom; ++y) {
        COLORREF* row = &dc.bitmap->At(static_cast<int>(area.left), static_cast<int>(y));
        std::fill(row, row + (area.right - area.left), color);
    }
}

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
void DrawGlyph(const TextDc& dc, const Glyph& glyph, long long penX, long long baseline, const Area& clip) {
    const long long left = penX + glyph.left, top = baseline - glyph.top;
    const Area box = Intersect(clip, {left, top, left + glyph.width, top + glyph.rows});
    for (long long y = box.top; y < box.bottom; ++y) {
        const uint8_t* row = &glyph.coverage[static_cast<size_t>(y - top) * glyph.width];
        COLORREF* pixel = &dc.bitmap->At(static_cast<int>(box.left), static_cast<int>(y));
        for (long long x = box.left; x < box.right; ++x, ++pixel)
            if (const uint8_t c = row[x - left]) *pixel = Blend(*pixel, dc.textColor, c);
    }
}

// One line with the top-left of its cell at (x, y), DC coordinates; `dx`, when given, holds the
// advance after each unit. In OPAQUE mode the line's box is filled with the background first.
// Returns the line's width.
long long DrawLine(TextService& service, const TextDc& dc, const Font& font, long long x, long long y,
                   std::u16string_view text, const INT* dx, const Area& clip) {
    const std::vector<Character> characters = Decode(text);
    long long width = 0;
    if (dx) {
        for (size_t i = 0; i < text.size(); ++i) width += dx[i];
    } else {
        width = WidthOf(service, font, text);
    }
    if (dc.backgroundMode == OPAQUE)
        Fill(dc, Intersect(clip, ToBitmap(dc, x, y, x + std::max(width, 0LL), y + font.Height())), dc.backgroundColor);
    long long pen = x + dc.dx;
    const long long baseline = y + dc.dy + font.ascent;
    for (const Character& c : characters) {
        long long advance = 0;
        if (c.code >= 0x20) {
            if (const Glyph* glyph = service.GlyphOf(font, c.code)) {
                DrawGlyph(dc, *glyph, pen, baseline, clip);
                advance = glyph->advance;
            }
        }
        if (dx) {
            advance = 0;
            for (size_t u = 0; u < c.units; ++u) advance += dx[c.first + u];
        }
        pen += advance;
    }
    return width;
}

void Finish(const TextDc& dc) {
    if (dc.window) CurrentBackend().Drew();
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
// stays whole. The spaces a line ends with are not drawn.
void WrapParagraph(TextService& service, const Font& font, std::u16string_view text, size_t begin, size_t end,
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
            pen += AdvanceOf(service, font, c);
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

std::vector<Line> LinesOf(TextService& service, const Font& font, std::u16string_view text, UINT format,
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
        if (format & DT_WORDBREAK) WrapParagraph(service, font, text, start, end, width, lines);
        else lines.push_back({start, end});
        start = i + 1;
    }
    return lines;
}

}  // namespace

void StartTextService() {
    if (ServiceSlot() || Starting().valid()) return;
    try {
        Starting() = std::async(std::launch::async, [] {
            auto service = std::make_unique<TextService>();
            service->Prepare();
            return service;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the first text call starts the service.
    }
}

void WaitForTextService() {
    if (Starting().valid()) ServiceSlot() = Starting().get();
}

void ResetTextService() {
    WaitForTextService();
    ServiceSlot().reset();
}

}  // namespace device

using namespace device;

// The text's cell has its top-left at (x, y): the baseline lies `ascent` below y.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
    const std::optional<TextDc> found = TextDcOf(dc);
    if (!found || (!text && count > 0)) return FALSE;
    if (!found->bitmap) return TRUE;
    Area clip = ClipOf(*found);
    if (rect) {
        const Area box = ToBitmap(*found, rect->left, rect->top, rect->right, rect->bottom);
        if (options & ETO_OPAQUE) Fill(*found, Intersect(clip, box), found->backgroundColor);
        if (options & ETO_CLIPPED) clip = Intersect(clip, box);
    }
    if (count > 0) {
        TextService& service = Service();
        const Font& font = service.FontOf(found->font);
        if (font.face) DrawLine(service, *found, font, x, y, std::u16string_view(text, count), dx, clip);
    }
    Finish(*found);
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

    TextService& service = Service();
    const Font& font = service.FontOf(found->font);
    if (!font.face) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    const long long rectWidth = static_cast<long long>(rect->right) - rect->left;
    const std::vector<Line> lines = LinesOf(service, font, shown, format, rectWidth);
    const long long lineHeight = font.Height();
    const long long height = lineHeight * static_cast<long long>(lines.size());
    std::vector<long long> widths;
    long long widest = 0;
    for (const Line& line : lines) {
        widths.push_back(WidthOf(service, font, std::u16string_view(shown).substr(line.begin, line.end - line.begin)));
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

    if (found->bitmap) {
        Area clip = ClipOf(*found);
        if (!(format & DT_NOCLIP)) clip = Intersect(clip, ToBitmap(*found, rect->left, rect->top, rect->right, rect->bottom));
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            long long x = rect->left;
            if (format & DT_CENTER) x = rect->left + (rectWidth - widths[i]) / 2;
            else if (format & DT_RIGHT) x = rect->right - widths[i];
            const long long y = top + static_cast<long long>(i) * lineHeight;
            const std::u16string_view part = std::u16string_view(shown).substr(line.begin, line.end - line.begin);
            DrawLine(service, *found, font, x, y, part, nullptr, clip);
            if (underlined && *underlined >= line.begin && *underlined < line.end) {
                const std::u16string_view before = std::u16string_view(shown).substr(line.begin, *underlined - line.begin);
                const long long from = x + WidthOf(service, font, before);
                const long long to = from + WidthOf(service, font, std::u16string_view(shown).substr(*underlined, 1));
                const long long under = y + font.ascent + 1;
                Fill(*found, Intersect(clip, ToBitmap(*found, from, under, to, under + 1)), found->textColor);
            }
        }
        Finish(*found);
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
    TextService& service = Service();
    const Font& font = service.FontOf(found->font);
    const std::vector<long long> extents =
        font.face ? ExtentsOf(service, font, std::u16string_view(text ? text : u"", count)) : std::vector<long long>(count, 0);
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
    TextService& service = Service();
    Font& font = service.FontOf(found->font);
    if (!font.face) return FALSE;
    metrics->tmHeight = font.Height();
    metrics->tmAscent = font.ascent;
    metrics->tmDescent = font.descent;
    metrics->tmInternalLeading = font.internalLeading;
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = service.AverageCharWidth(font);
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
    metrics->tmCharSet = 134;                 // GB2312
    return TRUE;
}
