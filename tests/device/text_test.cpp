// Text on memory DCs: where the ink of a string lands, in which colours, and how text measures.
//
// Glyph shapes depend on the installed face, so the pictures are checked through their ink: the
// pixels that differ from what lay beneath, their bounding box and their colours.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/inspect.h"
#include "device/src/text_service.h"
#include "tests/support/device_fixture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

using device::Canvas;

// A font made as the game makes them: all zero but the face name, height and weight.
HFONT MakeFont(LONG height, LONG weight = FW_DONTCARE, const char16_t* face = u"Tahoma") {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    std::char_traits<char16_t>::copy(font.lfFaceName, face, std::char_traits<char16_t>::length(face) + 1);
    return CreateFontIndirectW(&font);
}

// Selects a font for its lifetime, then puts the previous one back and deletes it.
struct SelectedFont {
    SelectedFont(HDC dc, HFONT font) : dc(dc), font(font), previous(SelectObject(dc, font)) {}
    ~SelectedFont() {
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;
    HDC dc;
    HFONT font;
    HGDIOBJ previous;
};

// The pixels that differ from `background`: their box (right and bottom exclusive), their
// number, and how much colour they took away from the background in all.
struct Ink {
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int pixels = 0;
    long long weight = 0;
    bool Empty() const { return pixels == 0; }
    double CentreX() const { return (box.left + box.right) / 2.0; }
    double CentreY() const { return (box.top + box.bottom) / 2.0; }
};

Ink InkOf(const device::Bitmap& bitmap, COLORREF background, RECT area = {0, 0, INT_MAX, INT_MAX}) {
    Ink ink;
    for (int y = std::max(0, int(area.top)); y < std::min(bitmap.height, int(area.bottom)); ++y)
        for (int x = std::max(0, int(area.left)); x < std::min(bitmap.width, int(area.right)); ++x) {
            const COLORREF c = bitmap.At(x, y);
            if (c == background) continue;
            ++ink.pixels;
            ink.weight += std::abs(GetRValue(c) - GetRValue(background)) + std::abs(GetGValue(c) - GetGValue(background)) +
                          std::abs(GetBValue(c) - GetBValue(background));
            ink.box = {std::min(ink.box.left, LONG(x)), std::min(ink.box.top, LONG(y)), std::max(ink.box.right, LONG(x + 1)),
                       std::max(ink.box.bottom, LONG(y + 1))};
        }
    return ink;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

std::string Describe(const RECT& r) {
    std::string text = "(";
    for (const auto& [value, after] : {std::pair{r.left, ", "}, {r.top, ") - ("}, {r.right, ", "}, {r.bottom, ")"}})
        text += std::to_string(value) + after;
    return text;
}

SIZE ExtentOf(HDC dc, std::u16string_view text) {
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size));
    return size;
}

BOOL Draw(HDC dc, int x, int y, std::u16string_view text, UINT options = 0, const RECT* rect = nullptr) {
    return ExtTextOutW(dc, x, y, options, rect, text.data(), static_cast<UINT>(text.size()), nullptr);
}

using Text = DeviceTest;

TEXTMETRICW MetricsOf(HDC dc) {
    TEXTMETRICW metrics{};
    EXPECT_TRUE(GetTextMetricsW(dc, &metrics));
    return metrics;
}

// ----- drawing -----

TEST_F(Text, ChineseTextInksInsideItsCellInTheTextColour) {
    Canvas canvas(100, 30);
    SelectedFont bold(canvas.dc, MakeFont(-12, FW_BOLD));
    SetTextColor(canvas.dc, kBlue);
    const SIZE size = ExtentOf(canvas.dc, u"得分:");
    ASSERT_TRUE(Draw(canvas.dc, 10, 5, u"得分:"));

    const Ink ink = InkOf(*canvas.pixels, kWhite);
    ASSERT_FALSE(ink.Empty());
    const RECT cell{10, 5, 10 + size.cx, 5 + size.cy};
    EXPECT_TRUE(Inside(ink.box, cell)) << Describe(ink.box) << " outside the cell " << Describe(cell);
    EXPECT_GE(ink.box.right - ink.box.left, size.cx * 3 / 4);
    EXPECT_GE(ink.box.bottom - ink.box.top, 9);
    bool solid = false;
    for (COLORREF c : canvas.pixels->pixels) {
        ASSERT_TRUE(GetRValue(c) == GetGValue(c) && GetBValue(c) == 255) << std::hex << c << " is no mix of white and blue";
        solid = solid || c == kBlue;
    }
    EXPECT_TRUE(solid);

    // Drawn again from the cached glyphs, after the service started anew with the first call,
    // and after it started on a thread of its own as the desktop program starts it: the same
    // pixels.
    const std::vector<COLORREF> first = canvas.pixels->pixels;
    for (const char* start : {"cached", "restarted", "started on its own thread"}) {
        if (start != std::string_view("cached")) device::ResetTextService();
        if (start == std::string_view("started on its own thread")) device::StartTextService();
        std::fill(canvas.pixels->pixels.begin(), canvas.pixels->pixels.end(), kWhite);
        Draw(canvas.dc, 10, 5, u"得分:");
        EXPECT_EQ(canvas.pixels->pixels, first) << start;
    }
}

// Whatever face is asked for, one not installed ("Tahoma") or one without Chinese ("DejaVu
// Sans"), the face used has the glyphs: two characters draw differently, and differently from a
// character no face has.
TEST_F(Text, ChineseCharactersHaveGlyphsOfTheirOwn) {
    for (const char16_t* face : {u"Tahoma", u"DejaVu Sans"}) {
        SCOPED_TRACE(device::ToUtf8(face));
        std::vector<std::vector<COLORREF>> pictures;
        for (std::u16string_view character : {u"得", u"分", u"\U0010FFFD"}) {
            Canvas canvas(20, 20);
            SelectedFont font(canvas.dc, MakeFont(-12, FW_NORMAL, face));
            Draw(canvas.dc, 2, 2, character);
            pictures.push_back(canvas.pixels->pixels);
        }
        EXPECT_NE(pictures[0], pictures[1]);
        EXPECT_NE(pictures[0], pictures[2]);
        EXPECT_NE(pictures[1], pictures[2]);
    }
}

// Red beneath, black text, a green background colour: what each mode and option leaves.
TEST_F(Text, BackgroundModesAndOptionsFillAndClip) {
    Canvas probe(1, 1);
    const SIZE size = ExtentOf(probe.dc, u"标准");
    const RECT box{5, 4, 5 + size.cx, 4 + size.cy};
    const RECT none{0, 0, 0, 0};
    struct Case {
        const char* name;
        int mode;
        UINT options;
        RECT rect;
        RECT filled;  // green, or ink over green
        RECT inked;   // where ink may be
    };
    const std::vector<Case> cases = {
        {"transparent", TRANSPARENT, 0, none, none, box},
        {"opaque fills the box", OPAQUE, 0, none, box, box},
        {"rectangle ignored without options", OPAQUE, 0, {0, 0, 60, 3}, box, box},
        {"ETO_OPAQUE fills the rectangle", TRANSPARENT, ETO_OPAQUE, {0, 0, 60, 3}, {0, 0, 60, 3}, box},
        {"ETO_CLIPPED clips the ink", TRANSPARENT, ETO_CLIPPED, {0, 0, 12, 24}, none, {5, box.top, 12, box.bottom}},
        {"ETO_CLIPPED clips the box", OPAQUE, ETO_CLIPPED, {0, 0, 12, 24}, {5, box.top, 12, box.bottom}, {5, box.top, 12, box.bottom}},
        {"both", OPAQUE, ETO_OPAQUE | ETO_CLIPPED, {0, 0, 12, 24}, {0, 0, 12, 24}, {5, box.top, 12, box.bottom}},
    };
    auto in = [](const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(60, 24, kRed);
        SetBkMode(canvas.dc, c.mode);
        SetBkColor(canvas.dc, kGreen);
        ASSERT_TRUE(Draw(canvas.dc, 5, 4, u"标准", c.options, &c.rect));
        int inked = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x) {
                const COLORREF p = canvas.pixels->At(x, y);
                const bool overGreen = GetRValue(p) == 0 && GetBValue(p) == 0;
                const bool overRed = GetGValue(p) == 0 && GetBValue(p) == 0;
                if (p != kRed && p != kGreen) ++inked;
                if (in(c.filled, x, y)) {
                    ASSERT_TRUE(overGreen) << x << "," << y << " is " << std::hex << p;
                } else if (in(c.inked, x, y)) {
                    ASSERT_TRUE(overRed) << x << "," << y << " is " << std::hex << p;
                } else {
                    ASSERT_EQ(p, kRed) << x << "," << y;
                }
                if (!in(c.inked, x, y)) {
                    ASSERT_TRUE(p == kRed || p == kGreen) << "ink at " << x << "," << y;
                }
            }
        EXPECT_GT(inked, 10);
    }
}

TEST_F(Text, BoldIsWiderAndDarker) {
    struct Result {
        SIZE size;
        Ink ink;
        LONG weight;
    };
    auto measure = [](LONG weight) {
        Canvas canvas(60, 20);
        SelectedFont font(canvas.dc, MakeFont(-12, weight));
        Draw(canvas.dc, 2, 2, u"得分移位");
        return Result{ExtentOf(canvas.dc, u"得分移位"), InkOf(*canvas.pixels, kWhite), MetricsOf(canvas.dc).tmWeight};
    };
    const Result regular = measure(FW_NORMAL), semibold = measure(FW_SEMIBOLD), bold = measure(FW_BOLD);
    EXPECT_GE(bold.size.cx, regular.size.cx);
    EXPECT_EQ(bold.size.cy, regular.size.cy);
    EXPECT_GT(bold.ink.weight, regular.ink.weight * 115 / 100);
    EXPECT_EQ(semibold.ink.weight, bold.ink.weight);  // 600 is already bold
    EXPECT_EQ(regular.weight, FW_NORMAL);
    EXPECT_EQ(semibold.weight, FW_SEMIBOLD);
    EXPECT_EQ(bold.weight, FW_BOLD);
}

// At the handheld's sizes the dense Chinese glyphs are drawn in whole pixels, ink or none; only
// larger text is smoothed.
TEST_F(Text, SmallTextIsSharpAndLargeTextSmooth) {
    struct Case {
        LONG height, weight;
        bool sharp;
    };
    for (const Case& c : {Case{-10, FW_NORMAL, true}, Case{-11, FW_NORMAL, true}, Case{0, FW_NORMAL, true},
                          Case{-12, FW_BOLD, true}, Case{-12, FW_SEMIBOLD, true}, Case{-18, FW_NORMAL, false},
                          Case{-18, FW_BOLD, false}}) {
        SCOPED_TRACE(testing::Message() << c.height << " weight " << c.weight);
        Canvas canvas(120, 30);
        SelectedFont font(canvas.dc, MakeFont(c.height, c.weight));
        SetTextColor(canvas.dc, kBlue);
        Draw(canvas.dc, 2, 2, u"重置挪得分 Ok");
        int ink = 0, partial = 0;
        for (int y = 0; y < canvas.pixels->height; ++y)
            for (int x = 0; x < canvas.pixels->width; ++x) {
                const COLORREF pixel = canvas.pixels->At(x, y);
                ink += pixel == kBlue;
                partial += pixel != kBlue && pixel != kWhite;
            }
        EXPECT_GT(ink, 100);
        if (c.sharp) {
            EXPECT_EQ(partial, 0);
        } else {
            EXPECT_GT(partial, 50);
        }
    }
}

// ----- measuring -----

TEST_F(Text, ExtentsAddUpAndFitFollowsThem) {
    Canvas canvas(1, 1);
    const HDC dc = canvas.dc;
    LONG previous = 0;
    for (std::u16string_view text : {u"1", u"12", u"123", u"123得", u"123得分"}) {
        const SIZE size = ExtentOf(dc, text);
        EXPECT_GT(size.cx, previous) << device::ToUtf8(std::u16string(text));
        EXPECT_EQ(size.cy, MetricsOf(dc).tmHeight);
        previous = size.cx;
    }
    EXPECT_EQ(ExtentOf(dc, u"得分").cx + ExtentOf(dc, u"12").cx, ExtentOf(dc, u"得分12").cx);
    EXPECT_EQ(ExtentOf(dc, u"").cx, 0);

    const std::u16string text = u"得分: 98";
    const int count = static_cast<int>(text.size());
    std::vector<INT> dx(count, -1);
    INT fit = -1;
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPointW(dc, text.c_str(), count, 1000, &fit, dx.data(), &size));
    EXPECT_EQ(fit, count);
    EXPECT_EQ(size.cx, dx.back());
    for (int i = 0; i < count; ++i) EXPECT_EQ(dx[i], ExtentOf(dc, std::u16string_view(text).substr(0, i + 1)).cx) << i;
    struct Case {
        int maxExtent, fit;
    };
    for (const Case& c : {Case{dx[2], 3}, Case{dx[2] - 1, 2}, Case{dx[0] - 1, 0}, Case{0, 0}, Case{-1, count}}) {
        ASSERT_TRUE(GetTextExtentExPointW(dc, text.c_str(), count, c.maxExtent, &fit, nullptr, nullptr));
        EXPECT_EQ(fit, c.fit) << "within " << c.maxExtent;
    }

    // A character beyond the first plane takes two units, which share its extent.
    const std::u16string wide = u"A\U0001F600B";
    std::vector<INT> wideDx(4, -1);
    ASSERT_TRUE(GetTextExtentExPointW(dc, wide.c_str(), 4, -1, nullptr, wideDx.data(), nullptr));
    EXPECT_LT(wideDx[0], wideDx[1]);
    EXPECT_EQ(wideDx[1], wideDx[2]);
    EXPECT_LT(wideDx[2], wideDx[3]);

    EXPECT_FALSE(GetTextExtentExPointW(dc, nullptr, 2, 0, nullptr, nullptr, &size));
    EXPECT_FALSE(GetTextExtentExPointW(dc, text.c_str(), -1, 0, nullptr, nullptr, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(reinterpret_cast<HDC>(0x1234), text.c_str(), count, &size));
}

// Negative: the em in pixels; positive: the cell; zero: the default 12-pixel em.
TEST_F(Text, HeightsAskForTheEmOrTheCell) {
    struct Case {
        LONG height;
        LONG em;    // 0: not checked
        LONG cell;  // 0: not checked
    };
    int lastInk = 0;
    for (const Case& c : {Case{-10, 10, 0}, Case{0, 12, 0}, Case{-12, 12, 0}, Case{14, 0, 14}, Case{20, 0, 20}, Case{-30, 30, 0}}) {
        SCOPED_TRACE(c.height);
        Canvas canvas(60, 50);
        SelectedFont font(canvas.dc, MakeFont(c.height));
        const TEXTMETRICW metrics = MetricsOf(canvas.dc);
        EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
        if (c.em) {
            EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, c.em);
        }
        if (c.cell) {
            EXPECT_EQ(metrics.tmHeight, c.cell);
        }
        Draw(canvas.dc, 0, 0, u"得");
        const Ink ink = InkOf(*canvas.pixels, kWhite);
        EXPECT_LE(ink.box.bottom, metrics.tmHeight);
        EXPECT_GE(ink.box.bottom - ink.box.top, lastInk);
        lastInk = ink.box.bottom - ink.box.top;
    }

    // Asking for the cell of the 12-pixel font gives that font back.
    Canvas canvas(1, 1);
    LONG cell = 0;
    {
        SelectedFont em(canvas.dc, MakeFont(-12));
        cell = MetricsOf(canvas.dc).tmHeight;
    }
    SelectedFont same(canvas.dc, MakeFont(cell));
    const TEXTMETRICW metrics = MetricsOf(canvas.dc);
    EXPECT_EQ(metrics.tmHeight, cell);
    EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, 12, 1);
}

TEST_F(Text, TheSystemFontIsEveryDcsDefault) {
    HDC screen = GetDC(nullptr);
    Canvas canvas(1, 1);
    for (HDC dc : {screen, canvas.dc}) {
        const TEXTMETRICW metrics = MetricsOf(dc);
        EXPECT_GE(metrics.tmHeight, 12);
        EXPECT_LE(metrics.tmHeight, 16);
        EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 12);
        EXPECT_GE(metrics.tmAveCharWidth, 4);
        EXPECT_LE(metrics.tmAveCharWidth, 8);
        EXPECT_GE(metrics.tmMaxCharWidth, 11);  // a Chinese character is about an em wide
        EXPECT_EQ(metrics.tmWeight, FW_NORMAL);
    }

    LOGFONTW system{};
    ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system), static_cast<int>(sizeof system));
    EXPECT_EQ(system.lfHeight, -12);
    EXPECT_EQ(system.lfWeight, FW_NORMAL);
    const SIZE byDefault = ExtentOf(screen, u"得分 12");
    EXPECT_GT(byDefault.cx, 0);
    SelectedFont same(screen, CreateFontIndirectW(&system));
    EXPECT_EQ(ExtentOf(screen, u"得分 12").cx, byDefault.cx);
    ReleaseDC(nullptr, screen);
}

// Dialogs are laid out in units of the average character width and the line height, and the
// game's texts are placed by their extents: drawing small text sharp must not move any of them.
// The numbers are those of WenQuanYi Micro Hei, the face tools/deps.sh installs.
TEST_F(Text, SharpTextMeasuresAsSmoothTextDid) {
    struct Case {
        LONG height, weight;
        LONG average, cell, extent;
    };
    for (const Case& c : {Case{-10, FW_NORMAL, 6, 11, 152}, Case{-11, FW_NORMAL, 6, 13, 157},
                          Case{0, FW_NORMAL, 7, 14, 174}, Case{-12, FW_SEMIBOLD, 8, 14, 201},
                          Case{-10, FW_BOLD, 7, 11, 179}, Case{-18, FW_BOLD, 11, 21, 289}}) {
        SCOPED_TRACE(testing::Message() << c.height << " weight " << c.weight);
        Canvas canvas(1, 1);
        SelectedFont font(canvas.dc, MakeFont(c.height, c.weight));
        const TEXTMETRICW metrics = MetricsOf(canvas.dc);
        const LONG extent = ExtentOf(canvas.dc, u"Globbolino 1.0 得分: 12345 重置").cx;
        EXPECT_EQ(metrics.tmAveCharWidth, c.average);
        EXPECT_EQ(metrics.tmHeight, c.cell);
        EXPECT_EQ(extent, c.extent);
    }
}

// ----- the English interface -----

constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr LANGID kChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// Ink of a text drawn at (2, 2) with a font, in an interface language.
struct Drawn {
    SIZE extent;
    TEXTMETRICW metrics;
    Ink ink;
};
Drawn DrawIn(LANGID language, std::u16string_view text, LONG height = -12, LONG weight = FW_NORMAL,
             const char16_t* face = u"Tahoma") {
    headless::SetLanguage(language);
    Canvas canvas(200, 30);
    SelectedFont font(canvas.dc, MakeFont(height, weight, face));
    Drawn drawn{ExtentOf(canvas.dc, text), MetricsOf(canvas.dc), {}};
    Draw(canvas.dc, 2, 2, text);
    drawn.ink = InkOf(*canvas.pixels, kWhite);
    return drawn;
}

// In English, Latin letters come from the Latin face and a Chinese character from the Chinese
// face, the same glyph as in the Chinese interface; a mixed text measures as its parts do.
TEST_F(Text, EnglishTextTakesChineseCharactersFromTheChineseFace) {
    for (const LONG weight : {FW_NORMAL, FW_BOLD}) {
        SCOPED_TRACE(weight);
        const Drawn latin = DrawIn(kEnglish, u"Globber", -12, weight), chineseLatin = DrawIn(kChinese, u"Globber", -12, weight);
        EXPECT_NE(latin.extent.cx, chineseLatin.extent.cx) << "the Latin face is not the Chinese one";
        EXPECT_NE(latin.ink.pixels, chineseLatin.ink.pixels);

        const Drawn set = DrawIn(kEnglish, u"设", -12, weight), chineseSet = DrawIn(kChinese, u"设", -12, weight);
        ASSERT_FALSE(set.ink.Empty());
        EXPECT_EQ(set.extent.cx, chineseSet.extent.cx);
        EXPECT_EQ(set.ink.pixels, chineseSet.ink.pixels);
        EXPECT_EQ(set.ink.box.right - set.ink.box.left, chineseSet.ink.box.right - chineseSet.ink.box.left);
        EXPECT_EQ(set.ink.box.bottom - set.ink.box.top, chineseSet.ink.box.bottom - chineseSet.ink.box.top);

        const Drawn mixed = DrawIn(kEnglish, u"Globber 设置", -12, weight);
        EXPECT_EQ(mixed.extent.cx, latin.extent.cx + DrawIn(kEnglish, u" ", -12, weight).extent.cx +
                                       DrawIn(kChinese, u"设置", -12, weight).extent.cx);
        EXPECT_EQ(mixed.extent.cy, latin.extent.cy) << "the line is the Latin face's";
        EXPECT_GE(mixed.ink.box.right, 2 + latin.extent.cx + 2 * set.ink.box.right / 3) << "both ideographs drawn";
    }
}

// The metrics dialogs are laid out with are the interface face's. The numbers are those of
// DejaVu Sans, the face tools/deps.sh installs; the Chinese interface keeps its own
// (SharpTextMeasuresAsSmoothTextDid).
TEST_F(Text, EnglishMetricsAreTheLatinFaces) {
    struct Case {
        LONG height, weight;
        LONG average, cell, extent;
    };
    for (const Case& c : {Case{-10, FW_NORMAL, 6, 11, 158}, Case{-11, FW_NORMAL, 7, 13, 188},
                          Case{0, FW_NORMAL, 7, 14, 206}, Case{-12, FW_BOLD, 8, 14, 224}}) {
        SCOPED_TRACE(testing::Message() << c.height << " weight " << c.weight);
        const Drawn drawn = DrawIn(kEnglish, u"Globbolino 1.0 Score: 12345 重置", c.height, c.weight);
        EXPECT_EQ(drawn.metrics.tmAveCharWidth, c.average);
        EXPECT_EQ(drawn.metrics.tmHeight, c.cell);
        EXPECT_EQ(drawn.extent.cx, c.extent);
        EXPECT_EQ(drawn.metrics.tmCharSet, 0) << "the ANSI character set";
    }
    EXPECT_EQ(DrawIn(kChinese, u"Globber").metrics.tmCharSet, 134) << "GB2312";
    // The stock system font, with no face name, is the Latin face too.
    headless::SetLanguage(kEnglish);
    Canvas canvas(1, 1);
    EXPECT_EQ(ExtentOf(canvas.dc, u"Globber").cx, DrawIn(kEnglish, u"Globber", -12).extent.cx);
}

// In English a face that is installed is taken as named; one that is not ("Tahoma") is the
// device's Latin face. A monospaced face shows which it was.
TEST_F(Text, EnglishTakesANamedFaceWhenItIsInstalled) {
    const struct {
        const char16_t* face;
        bool monospaced;
    } cases[] = {{u"DejaVu Sans Mono", true}, {u"dejavu sans mono", true}, {u"Tahoma", false}, {u"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(device::ToUtf8(c.face));
        const LONG narrow = DrawIn(kEnglish, u"iiii", -12, FW_NORMAL, c.face).extent.cx;
        const LONG wide = DrawIn(kEnglish, u"MMMM", -12, FW_NORMAL, c.face).extent.cx;
        EXPECT_EQ(narrow == wide, c.monospaced) << narrow << " and " << wide;
    }
}

// ----- DrawTextW -----

TEST_F(Text, DrawTextPlacesTheLineInItsRectangle) {
    // The score bubble: 8-point digits centred in circles of 25 to 35 pixels.
    for (const auto& [d, digits] : std::vector<std::pair<int, std::u16string>>{{25, u"6"}, {30, u"42"}, {35, u"380"}}) {
        SCOPED_TRACE(d);
        Canvas canvas(50, 50);
        SelectedFont font(canvas.dc, MakeFont(-10));
        SetBkMode(canvas.dc, TRANSPARENT);
        RECT rect{6, 7, 5 + d, 7 + d};
        const int height = DrawTextW(canvas.dc, digits.c_str(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        const Ink ink = InkOf(*canvas.pixels, kWhite);
        ASSERT_FALSE(ink.Empty());
        EXPECT_NEAR(ink.CentreX(), (rect.left + rect.right) / 2.0, 1.5) << Describe(ink.box);
        EXPECT_NEAR(ink.CentreY(), (rect.top + rect.bottom) / 2.0, 1.5) << Describe(ink.box);
        const int cell = MetricsOf(canvas.dc).tmHeight;
        EXPECT_EQ(height, (d - cell) / 2 + cell);  // from the rectangle's top to the text's bottom
    }

    struct Case {
        const char* name;
        UINT format;
        bool right, bottom;  // the ink's side hugging the rectangle's side
    };
    for (const Case& c : {Case{"left top", DT_LEFT | DT_TOP | DT_SINGLELINE, false, false},
                          Case{"right bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, true, true}}) {
        SCOPED_TRACE(c.name);
        Canvas canvas(80, 50);
        RECT rect{10, 10, 70, 40};
        DrawTextW(canvas.dc, u"得分 12", -1, &rect, c.format);
        const Ink ink = InkOf(*canvas.pixels, kWhite);
        ASSERT_TRUE(Inside(ink.box, rect)) << Describe(ink.box);
        const int descent = MetricsOf(canvas.dc).tmDescent;
        EXPECT_TRUE(c.right ? ink.box.right >= rect.right - 2 : ink.box.left <= rect.left + 2) << Describe(ink.box);
        EXPECT_TRUE(c.bottom ? ink.box.bottom >= rect.bottom - descent - 1 : ink.box.top <= rect.top + 4) << Describe(ink.box);
    }
}

TEST_F(Text, DrawTextMeasuresLinesWithCalcRect) {
    Canvas canvas(100, 60);
    const int cell = MetricsOf(canvas.dc).tmHeight;
    auto calc = [&](std::u16string_view text, UINT format, LONG width = 100) {
        RECT rect{3, 4, 3 + width, 5};
        const int height = DrawTextW(canvas.dc, text.data(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
        EXPECT_EQ(height, rect.bottom - rect.top);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    };
    const SIZE one = calc(u"标准 连续", DT_SINGLELINE);
    EXPECT_EQ(one.cx, ExtentOf(canvas.dc, u"标准 连续").cx);
    EXPECT_EQ(one.cy, cell);
    EXPECT_EQ(calc(u"标准\n连续", DT_SINGLELINE).cy, cell);

    const SIZE two = calc(u"标准\r\n大挪移", 0);
    EXPECT_EQ(two.cx, ExtentOf(canvas.dc, u"大挪移").cx);
    EXPECT_EQ(two.cy, 2 * cell);

    const SIZE wrapped = calc(u"标准 连续 移位 大挪移。", DT_WORDBREAK, 40);
    EXPECT_LE(wrapped.cx, 40);
    EXPECT_GE(wrapped.cy, 3 * cell);
    EXPECT_EQ(wrapped.cy % cell, 0);
    // A word wider than the line, such as a folder's path, is broken to fit it.
    const SIZE path = calc(u"in /home/someone/.local/share/globbolino/Windows.", DT_WORDBREAK, 60);
    EXPECT_LE(path.cx, 60);
    EXPECT_GE(path.cy, 3 * cell);

    // '&' marks a mnemonic and takes no room; "&&" is one '&'; DT_NOPREFIX shows them as they are.
    EXPECT_EQ(calc(u"&a", DT_SINGLELINE).cx, ExtentOf(canvas.dc, u"a").cx);
    EXPECT_EQ(calc(u"&&", DT_SINGLELINE).cx, ExtentOf(canvas.dc, u"&").cx);
    EXPECT_EQ(calc(u"&a", DT_SINGLELINE | DT_NOPREFIX).cx, ExtentOf(canvas.dc, u"&a").cx);

    EXPECT_TRUE(InkOf(*canvas.pixels, kWhite).Empty());  // measuring draws nothing

    RECT rect{2, 2, 98, 58};
    EXPECT_EQ(DrawTextW(canvas.dc, u"标准\n连续", -1, &rect, DT_LEFT), 2 * cell);
    EXPECT_FALSE(InkOf(*canvas.pixels, kWhite, {0, 2, 100, 2 + cell}).Empty());
    EXPECT_FALSE(InkOf(*canvas.pixels, kWhite, {0, 2 + cell, 100, 2 + 2 * cell}).Empty());
    EXPECT_TRUE(InkOf(*canvas.pixels, kWhite, {0, 2 + 2 * cell, 100, 60}).Empty());
    EXPECT_EQ(DrawTextW(canvas.dc, nullptr, -1, &rect, 0), 0);
    EXPECT_EQ(DrawTextW(canvas.dc, u"x", -1, nullptr, 0), 0);
}

// ----- clipping -----

TEST_F(Text, TextStaysInsideTheBitmapAndTheRectangle) {
    Canvas canvas(20, 10);
    const std::vector<POINT> origins = {{-5, -3}, {15, 6}, {-30, 0}, {INT_MIN, INT_MIN}, {INT_MAX - 3, 0}, {0, INT_MAX}};
    for (const POINT& at : origins) {
        SetBkMode(canvas.dc, at.x == -5 ? OPAQUE : TRANSPARENT);
        EXPECT_TRUE(Draw(canvas.dc, at.x, at.y, u"得分得分得分"));
    }
    EXPECT_FALSE(InkOf(*canvas.pixels, kWhite).Empty());  // the visible parts were drawn
    const INT far[] = {INT_MAX, INT_MAX, INT_MAX};
    EXPECT_TRUE(ExtTextOutW(canvas.dc, 0, 0, 0, nullptr, u"得分:", 3, far));

    for (bool noClip : {false, true}) {
        Canvas wide(60, 30);
        RECT rect{5, 5, 25, 25};
        DrawTextW(wide.dc, u"得分得分得分", -1, &rect, DT_LEFT | DT_SINGLELINE | (noClip ? DT_NOCLIP : 0));
        const Ink ink = InkOf(*wide.pixels, kWhite);
        EXPECT_EQ(Inside(ink.box, rect), !noClip) << Describe(ink.box);
    }
}

// ----- font objects -----

TEST_F(Text, FontsAreObjectsLikeTheOthers) {
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    LOGFONTW asked{};
    asked.lfHeight = -12;
    asked.lfWeight = FW_SEMIBOLD;
    std::fill(std::begin(asked.lfFaceName), std::end(asked.lfFaceName), u'T');  // no terminating zero
    HFONT font = CreateFontIndirectW(&asked);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));

    LOGFONTW described{};
    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(GetObjectW(font, sizeof(LOGFONTW) - 1, &described), 0);
    ASSERT_EQ(GetObjectW(font, sizeof described, &described), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(described.lfHeight, -12);
    EXPECT_EQ(described.lfWeight, FW_SEMIBOLD);
    EXPECT_EQ(std::u16string(described.lfFaceName), std::u16string(LF_FACESIZE - 1, u'T'));

    Canvas canvas(1, 1);
    HFONT other = MakeFont(-20);
    EXPECT_EQ(SelectObject(canvas.dc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(canvas.dc, other), font);
    EXPECT_FALSE(DeleteObject(other));  // selected
    EXPECT_EQ(MetricsOf(canvas.dc).tmHeight - MetricsOf(canvas.dc).tmInternalLeading, 20);
    EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT)), other);
    EXPECT_TRUE(DeleteObject(other));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(SelectObject(canvas.dc, font), nullptr);
    EXPECT_EQ(GetObjectW(font, sizeof described, &described), 0);
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_TRUE(DeleteObject(GetStockObject(SYSTEM_FONT)));  // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(SYSTEM_FONT)), static_cast<DWORD>(OBJ_FONT));
}

// A device without fonts: text draws nothing and measures nothing, and nothing fails badly.
TEST_F(Text, WithoutFontsTextDrawsNothingAndMeasuresZero) {
    const std::filesystem::path config = root / "no-fonts.conf";
    std::filesystem::create_directories(root);
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << (root / "font-cache").string()
                          << "</cachedir></fontconfig>\n";
    const char* previous = std::getenv("FONTCONFIG_FILE");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    device::ResetTextService();

    Canvas canvas(40, 20, kRed);
    SetBkColor(canvas.dc, kGreen);
    const RECT strip{0, 0, 40, 2};
    EXPECT_TRUE(Draw(canvas.dc, 2, 2, u"得分: 12", ETO_OPAQUE, &strip));
    EXPECT_EQ(InkOf(*canvas.pixels, kRed).box.bottom, 2);  // only the rectangle was filled
    EXPECT_EQ(ExtentOf(canvas.dc, u"得分: 12").cx, 0);
    TEXTMETRICW metrics{};
    metrics.tmHeight = 99;
    EXPECT_FALSE(GetTextMetricsW(canvas.dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 0);
    RECT rect{5, 5, 30, 15};
    EXPECT_EQ(DrawTextW(canvas.dc, u"12", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
    EXPECT_EQ(DrawTextW(canvas.dc, u"12", -1, &rect, DT_CALCRECT), 0);
    EXPECT_EQ(rect.right, rect.left);
    EXPECT_EQ(InkOf(*canvas.pixels, kRed).box.bottom, 2);

    if (saved) setenv("FONTCONFIG_FILE", saved->c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    device::ResetTextService();
    EXPECT_GT(ExtentOf(canvas.dc, u"得分").cx, 0);
}

// ----- a look at the result -----

// Copies `from` into `to` at (x, y), each pixel as a zoom × zoom square.
void Paste(device::Bitmap& to, const device::Bitmap& from, int x, int y, int zoom) {
    for (int row = 0; row < from.height * zoom; ++row)
        for (int col = 0; col < from.width * zoom; ++col)
            if (to.Contains(x + col, y + row)) to.At(x + col, y + row) = from.At(col / zoom, row / zoom);
}

// The game's texts at the game's sizes, as a 240-pixel-wide strip and as a 4x zoom, written to
// the test's folder and, when GLOBBOLINO_TEXT_PREVIEW names a folder, there as well.
TEST_F(Text, PreviewOfTheGameTexts) {
    Canvas canvas(240, 118);
    HDC dc = canvas.dc;
    {  // the header: label, score, style name
        SelectedFont bold(dc, MakeFont(-12, FW_BOLD));
        SetTextColor(dc, kBlue);
        Draw(dc, 20, 3, u"得分:");
    }
    SetTextColor(dc, kBlack);
    Draw(dc, 66, 3, u"12345");
    {
        SelectedFont semibold(dc, MakeFont(-12, FW_SEMIBOLD));
        SetTextColor(dc, kBlue);
        const SIZE size = ExtentOf(dc, u"大挪移");
        Draw(dc, 240 - size.cx - 20, 3, u"大挪移");
    }
    SetTextColor(dc, kBlack);
    const POINT line[] = {{0, 20}, {240, 20}};
    Polyline(dc, line, 2);
    {  // score bubbles
        SelectedFont small(dc, MakeFont(-10));
        SetBkMode(dc, TRANSPARENT);
        const std::vector<std::pair<int, std::u16string>> bubbles = {{25, u"6"}, {30, u"42"}, {35, u"380"}};
        int left = 4;
        for (const auto& [d, digits] : bubbles) {
            HBRUSH brush = CreateSolidBrush(RGB(255, 200, 0));
            HGDIOBJ previous = SelectObject(dc, brush);
            Ellipse(dc, left, 24, left + d, 24 + d);
            SelectObject(dc, previous);
            DeleteObject(brush);
            RECT rect{left + 1, 24, left + d, 24 + d};
            DrawTextW(dc, digits.c_str(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            left += d + 6;
        }
        SetBkMode(dc, OPAQUE);
    }
    // the four style names, regular and bold, and the system font's dialog texts
    {
        SelectedFont regular(dc, MakeFont(-12, FW_NORMAL));
        Draw(dc, 120, 24, u"标准 连续");
        Draw(dc, 120, 40, u"移位 大挪移");
    }
    Draw(dc, 4, 62, u"选项 战况 关于 Globbolino 1.0");
    Draw(dc, 4, 78, u"游戏结束！最高分: 98765");
    {
        SelectedFont eleven(dc, MakeFont(-11));
        Draw(dc, 4, 96, u"11px 得分 0123456789");
    }
    {
        SelectedFont ten(dc, MakeFont(-10, FW_BOLD));
        Draw(dc, 130, 96, u"10px 粗 得分 789");
    }

    device::Bitmap zoomed(240 * 4, 118 * 4, 32);
    Paste(zoomed, *canvas.pixels, 0, 0, 4);
    std::vector<std::filesystem::path> folders = {root};
    if (const char* folder = std::getenv("GLOBBOLINO_TEXT_PREVIEW")) folders.emplace_back(folder);
    for (const auto& folder : folders) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(device::WritePng(folder / "text-1x.png", *canvas.pixels));
        EXPECT_TRUE(device::WritePng(folder / "text-4x.png", zoomed));
    }
    EXPECT_FALSE(InkOf(*canvas.pixels, kWhite, {0, 62, 240, 118}).Empty());
}

}  // namespace
