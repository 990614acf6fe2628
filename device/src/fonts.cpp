// The font service: fonts matched by fontconfig and glyphs rendered by FreeType, for the text
// calls of text.cpp.
//
// In the Chinese interface the device has Simplified Chinese on screen and few fonts installed:
// every font is resolved by fontconfig from its face name with the language zh-cn, and a face
// that lacks the Chinese glyphs is replaced by one that has them (the game asks for "Tahoma",
// which a Linux host does not have). In the English interface a font is the named face when it
// is installed, else the device's Latin face (kLatinFaces). Either way, a character the chosen
// face lacks is taken from the Chinese face, so a text that mixes both scripts draws whole; one
// that no face has shows the face's missing-glyph box. With no Chinese face installed at all,
// the best face there is draws what it can (digits, Latin letters). Metrics are the chosen
// face's.
//
// FreeType and fontconfig start with the first text call, not with the device, and stay for the
// process: faces are opened once per file and index, and glyph bitmaps are kept per face, size,
// density, boldness and glyph, since a repaint draws the same few strings again and again. The
// program on the desktop has them start on a thread of their own while the display opens, the
// default face opened and hinted once (reading fontconfig's configuration and setting up the
// hinting of a Chinese face are the longest steps of a start), and waits for that thread before
// it goes on; what time the thread has left before that goes to the fonts and letters a first
// screen is likely to draw, at 1 and at the density the program draws at (TextService::Warm).
//
// Metrics follow the platform's rules: a font's cell is its ascent plus descent, taken from the
// face's Windows metrics (OS/2 usWinAscent and usWinDescent); a negative height asks for the em
// in pixels, a positive one for the cell, 0 for the default 12 pixels. Advances are whole
// pixels. Glyphs up to 12 pixels (the handheld's 8 and 9 points) are drawn in whole pixels, as
// the handheld's screen showed them; larger ones are grey anti-aliased coverage.
//
// On a surface of a higher density k the glyphs are rendered at k times the em (smooth, as the
// em is then large) while the font's metrics and advances stay those at 1, which text lays out
// with.
//
// Without any usable font (fontconfig finds none, FreeType fails), a font has no face.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "device/inspect.h"
#include "device/src/density.h"
#include "device/src/fonts.h"
#include "device/src/handheld.h"
#include "device/src/text_service.h"

namespace device {

struct FaceFile {
    FT_Face face = nullptr;
    FT_F26Dot6 size = 0;  // the em last set on the face, 26.6 pixels
};

static_assert(std::is_same_v<FT_F26Dot6, decltype(Font::size)>, "a font's size is FreeType's 26.6 pixels");

namespace {

constexpr int kDefaultEm = 12;
// Text with an em below this (26.6 pixels) is drawn sharp, larger text smooth.
constexpr FT_F26Dot6 kSmoothFrom = 13 * 64;
// Heights beyond this are drawn at this size: a glyph bitmap stays below a quarter megabyte.
constexpr long long kMaxPixels = 512;
// On a surface of a higher density a glyph is rendered at most this large (its em, pixels).
constexpr double kMaxDensePixels = 2 * kMaxPixels;
// A face must have this character ('得') to count as one with the Simplified Chinese glyphs.
constexpr FcChar32 kChineseProbe = 0x5F97;
// A face must have this letter to count as one with the Latin glyphs.
constexpr FcChar32 kLatinProbe = U'g';
// The device's face for an English interface (fonts-dejavu-core), else fontconfig's sans face:
// an open sans face of the handheld's kind, hinted by hand for the screen, whose letters stay
// crisp in whole pixels at 10 to 12 pixels, bold too (its condensed cut fuses "ti" there), and
// whose average width at the dialogs' 12 pixels is the Chinese face's, so dialogs keep their size.
constexpr const char* kLatinFaces[] = {"DejaVu Sans", "sans-serif"};
// The handheld's own face, the one its programs name for their text.
constexpr const char16_t* kHandheldFace = u"Tahoma";

// The script of the interface: which face a font starts from.
enum class Script { Chinese, Latin };

Script ScriptOf(LANGID language) { return PRIMARYLANGID(language) == LANG_CHINESE ? Script::Chinese : Script::Latin; }
// The glyph bitmaps kept at density 1; past this the cache starts again empty. At a higher
// density the glyphs are as many times larger as its square, and so is the room kept for them,
// up to kMaxGlyphCacheBytes.
constexpr size_t kGlyphCacheBytes = 1 << 20;
constexpr size_t kMaxGlyphCacheBytes = 32 << 20;
// Fonts (a face at a size) kept; the game uses a handful.
constexpr size_t kMaxFonts = 64;

// What fontconfig chose for a face name and boldness.
struct Choice {
    FaceFile* face = nullptr;  // none: no usable font at all
    bool embolden = false;     // bold was asked for and the face is not bold itself
};


// A glyph rendered: its face, the em it is rendered at (the font's times the density) and the
// density, so that the glyphs of each size and density are kept apart.
struct GlyphKey {
    const FaceFile* face;
    FT_F26Dot6 size;
    int density;
    bool embolden;
    bool hintedAdvance;
    FT_UInt index;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        size_t h = std::hash<const void*>()(k.face);
        h = h * 1000003 ^ std::hash<long>()(k.size);
        h = h * 1000003 ^ std::hash<int>()(k.density);
        h = h * 1000003 ^ std::hash<unsigned>()(k.index * 4 + (k.embolden ? 1 : 0) + (k.hintedAdvance ? 2 : 0));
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

    Font& FontOf(const LOGFONTW& asked, Script script) {
        const bool bold = asked.lfWeight >= FW_SEMIBOLD;
        const auto key = std::make_tuple(FaceNameOf(asked), bold, asked.lfHeight, script);
        if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
        if (fonts_.size() >= kMaxFonts) fonts_.clear();
        return fonts_.emplace(key, Resolve(std::get<0>(key), bold, asked, script)).first->second;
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

    // Opens the device's default faces, Chinese and Latin, and draws a glyph with each once:
    // FreeType looks through a whole face the first time it hints one of its glyphs, which takes
    // milliseconds for a Chinese face. (Both, as the service starts before the settings are read.)
    void Prepare() {
        GlyphOf(FontOf(LOGFONTW{}, Script::Chinese), kChineseProbe);
        GlyphOf(FontOf(LOGFONTW{}, Script::Latin), kLatinProbe);
    }

    // Then, while the display opens, what a first screen is likely to need: the handheld's own
    // face and the default one at the default size, plain and bold, matched (fontconfig takes
    // about half a millisecond a name), then their printable ASCII drawn. It is done a step at
    // a time and stops as soon as `enough` says the program wants the service: the program
    // never waits for more than one step, and does what is left when it needs it. Then the same
    // glyphs at the density the program draws at, when that is not 1 (some 20 to 40
    // microseconds a glyph at 4).
    void Warm(const std::atomic<bool>& enough, int density) {
        std::vector<Font*> warmed;
        for (const Script script : {Script::Latin, Script::Chinese}) {
            for (const LONG weight : {FW_NORMAL, FW_BOLD}) {
                for (const char16_t* name : {u"", kHandheldFace}) {
                    if (enough.load(std::memory_order_relaxed)) return;
                    LOGFONTW asked{};
                    asked.lfHeight = -kDefaultEm;
                    asked.lfWeight = weight;
                    for (int i = 0; name[i] && i < LF_FACESIZE - 1; ++i) asked.lfFaceName[i] = name[i];
                    warmed.push_back(&FontOf(asked, script));
                }
            }
        }
        std::vector<int> densities{1};
        if (density > 1) densities.push_back(density);
        for (const int k : densities) {
            for (const Font* font : warmed) {
                for (char32_t c = U' '; c <= U'~'; ++c) {
                    if (enough.load(std::memory_order_relaxed)) return;
                    GlyphOf(*font, c, k);
                }
            }
        }
    }

    // The glyph for a character in a font at a density; null when the font has no face. The
    // glyph stays valid until the next call.
    const Glyph* GlyphOf(const Font& font, char32_t character, int density = 1) {
        if (!font.face) return nullptr;
        density = std::max(1, density);
        FaceFile* file = font.face;
        bool embolden = font.embolden;
        FT_UInt index = FT_Get_Char_Index(file->face, character);
        if (index == 0 && font.fallback) {
            if (const FT_UInt other = FT_Get_Char_Index(font.fallback->face, character)) {
                file = font.fallback;
                embolden = font.fallbackEmbolden;
                index = other;
            }
        }
        const bool hintedAdvance = font.latin && file == font.face;
        const FT_F26Dot6 size = density == 1 ? font.size : DenseSize(font, density);
        const GlyphKey key{file, size, density, embolden, hintedAdvance, index};
        if (auto found = glyphs_.find(key); found != glyphs_.end()) return &found->second;
        Glyph glyph = Render(*file, size, embolden, hintedAdvance, index, density);
        const size_t bytes = glyph.coverage.size() + sizeof(Glyph) + sizeof(GlyphKey);
        cacheDensity_ = std::max(cacheDensity_, density);
        const size_t room = std::min(kMaxGlyphCacheBytes, kGlyphCacheBytes * cacheDensity_ * cacheDensity_);
        if (glyphBytes_ + bytes > room) {
            glyphs_.clear();
            glyphBytes_ = 0;
        }
        glyphBytes_ += bytes;
        return &glyphs_.emplace(key, std::move(glyph)).first->second;
    }

private:
    // The em a font's glyphs are rendered at on a surface of a density above 1 (26.6 pixels).
    static FT_F26Dot6 DenseSize(const Font& font, int density) {
        const double pixels = std::min(font.pixels * density, std::max(kMaxDensePixels, font.pixels));
        return std::max<FT_F26Dot6>(64 * density, std::lround(pixels * 64));
    }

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

    // fontconfig's best face for the families (none: its default face) in a language, and
    // whether it has the probe character and one of the families asked for.
    struct Match {
        Choice choice;
        bool hasProbe = false;
        bool asked = false;
    };
    Match MatchFace(const std::vector<std::string>& families, const char* language, FcChar32 probe, bool bold) {
        Match found;
        Choice& choice = found.choice;
        if (config_) {
            FcPattern* pattern = FcPatternCreate();
            for (const std::string& family : families)
                FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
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
                found.hasProbe = FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch &&
                                 FcCharSetHasChar(characters, probe);
                FcChar8* family = nullptr;
                for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
                    for (const std::string& wanted : families)
                        found.asked = found.asked || FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0;
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                    choice = {Open(reinterpret_cast<const char*>(file), index),
                              bold && (weight < FC_WEIGHT_DEMIBOLD || synthetic)};
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        if (!choice.face) choice.embolden = false;
        return found;
    }

    // The face for a name (empty: the device's default face) in the interface's script.
    //
    // Chinese: fontconfig's best face for the name in Simplified Chinese; when it lacks the
    // Chinese glyphs, the best Chinese face instead.
    //
    // Latin: the named face when it is installed, else the device's Latin face (kLatinFaces, the
    // first installed); when neither is there, the Chinese face, whose Latin letters serve.
    // Characters the face lacks come from the Chinese face (Resolve).
    Choice Choose(const std::string& name, bool bold, Script script) {
        const auto key = std::make_tuple(name, bold, script);
        if (auto found = choices_.find(key); found != choices_.end()) return found->second;
        Choice choice;
        if (script == Script::Chinese) {
            const Match match = MatchFace(name.empty() ? std::vector<std::string>{} : std::vector{name}, "zh-cn",
                                          kChineseProbe, bold);
            choice = match.choice;
            if (!name.empty() && (!match.hasProbe || !choice.face)) {
                const Choice device = Choose("", bold, Script::Chinese);
                if (device.face) choice = device;
            }
        } else {
            Match match;
            if (!name.empty()) match = MatchFace({name}, "en", kLatinProbe, bold);
            if (!match.choice.face || !match.asked || !match.hasProbe) {
                match = MatchFace(std::vector<std::string>(std::begin(kLatinFaces), std::end(kLatinFaces)), "en",
                                  kLatinProbe, bold);
            }
            choice = match.choice.face && match.hasProbe ? match.choice : Choose("", bold, Script::Chinese);
        }
        choices_.emplace(key, choice);
        return choice;
    }

    // Fonts differ only by face name, boldness and height; the rest of a LOGFONTW (width,
    // italic, underline, escapement, ...) is not drawn.
    Font Resolve(const std::string& name, bool bold, const LOGFONTW& asked, Script script) {
        Font font;
        const Choice choice = Choose(name, bold, script);
        if (!choice.face) return font;
        font.face = choice.face;
        font.embolden = choice.embolden;
        font.latin = script == Script::Latin;
        const Choice device = Choose("", bold, Script::Chinese);
        if (device.face && device.face != font.face) {
            font.fallback = device.face;
            font.fallbackEmbolden = script == Script::Latin ? device.embolden : font.embolden;
        }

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

    // A bitmap glyph of a face's own strike is emboldened by `density` pixels.
    Glyph Render(FaceFile& file, FT_F26Dot6 size, bool embolden, bool hintedAdvance, FT_UInt index, int density) {
        Glyph glyph;
        const FT_Face face = file.face;
        if (file.size != size) {
            if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return glyph;
            file.size = size;
        }
        // Text measures the same at every size and however it is drawn: advances come from light
        // hinting, which fits strokes to whole pixels vertically only and keeps the widths.
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) return glyph;
        const FT_GlyphSlot slot = face->glyph;
        FT_Pos advance = slot->advance.x;
        // At the handheld's sizes grey coverage turns the dense strokes of a Chinese glyph into a
        // blur: there the glyph is drawn in whole pixels, on or off, from the face's hinting
        // for monochrome screens. Larger text stays smooth.
        const bool sharp = size < kSmoothFrom;
        if (sharp && FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return glyph;
        // A Latin face's hinting fits each letter's advance to its whole-pixel shape: sharp Latin
        // letters keep those advances, so that they stand evenly spaced.
        if (sharp && hintedAdvance) advance = slot->advance.x;
        const bool outline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
        if (embolden && outline) {
            FT_Outline_EmboldenXY(&slot->outline, BoldStrength(size), 0);
            advance += BoldStrength(size);
        }
        if (FT_Render_Glyph(slot, sharp ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return glyph;
        glyph.advance = static_cast<int>((advance + 32) >> 6);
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
        if (embolden && !outline) Embolden(glyph, density);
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
    std::map<std::tuple<std::string, bool, Script>, Choice> choices_;
    std::map<std::tuple<std::string, bool, LONG, Script>, Font> fonts_;
    std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs_;
    size_t glyphBytes_ = 0;
    int cacheDensity_ = 1;  // the highest density a glyph was rendered at
};

// The service, and its start on a thread of its own while that runs. They are the process's,
// not a device's: a fresh device keeps them.
struct FontsState {
    std::unique_ptr<TextService> service;
    std::future<std::unique_ptr<TextService>> starting;
    std::atomic<bool> wanted{false};  // the program waits for the service: the thread stops warming
};

FontsState& State() {
    static FontsState state;
    return state;
}

TextService& Service() {
    WaitForTextService();
    std::unique_ptr<TextService>& service = State().service;
    if (!service) service = std::make_unique<TextService>();
    return *service;
}

}  // namespace

void StartTextService(int density) {
    FontsState& fonts = State();
    if (fonts.service || fonts.starting.valid()) return;
    try {
        fonts.wanted = false;
        fonts.starting = std::async(std::launch::async, [&wanted = fonts.wanted, density] {
            auto service = std::make_unique<TextService>();
            service->Prepare();
            service->Warm(wanted, std::clamp(density, 1, kMaxDrawingDensity));
            return service;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the first text call starts the service.
    }
}

void WaitForTextService() {
    FontsState& fonts = State();
    if (!fonts.starting.valid()) return;
    fonts.wanted = true;
    fonts.service = fonts.starting.get();
}

void ResetTextService() {
    WaitForTextService();
    State().service.reset();
}

Font& FontOf(const LOGFONTW& asked) { return Service().FontOf(asked, ScriptOf(InterfaceLanguage())); }

const Glyph* GlyphOf(const Font& font, char32_t character) { return Service().GlyphOf(font, character); }

const Glyph* GlyphOf(const Font& font, char32_t character, int density) {
    return Service().GlyphOf(font, character, density);
}

int AverageCharWidth(Font& font) { return Service().AverageCharWidth(font); }

}  // namespace device
