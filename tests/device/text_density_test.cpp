// Text on surfaces of a higher density: drawn with k times the detail where it is drawn at 1,
// measured exactly as at 1.
//
// Glyph shapes depend on the installed face and differ in detail between sizes, so the pictures
// are compared through their ink: the box of the pixels that differ from the background, at k
// against k times the box at 1, within a handheld pixel.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device/inspect.h"
#include "device/src/text_service.h"
#include "tests/support/device_fixture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr LANGID kChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// A font of the game's kind selected into a DC for its lifetime.
struct SelectedFont {
    SelectedFont(HDC dc, LONG height, LONG weight) : dc(dc) {
        LOGFONTW asked{};
        asked.lfHeight = height;
        asked.lfWeight = weight;
        std::char_traits<char16_t>::copy(asked.lfFaceName, u"Tahoma", 7);
        font = CreateFontIndirectW(&asked);
        previous = SelectObject(dc, font);
    }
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

// The box (right and bottom exclusive) of the pixels of `area` that are not `background`.
struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Empty() const { return left >= right; }
};

Box InkOf(const device::Bitmap& bitmap, COLORREF background, int top = 0, int bottom = INT_MAX) {
    Box box;
    for (int y = std::max(0, top); y < std::min(bitmap.height, bottom); ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.At(x, y) != background) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
            }
    return box;
}

std::string Describe(const Box& b) {
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ") - (" + std::to_string(b.right) + ", " +
           std::to_string(b.bottom) + ")";
}

// The box at k is the box at 1 times k, each side within a handheld pixel.
void ExpectScaled(const Box& dense, const Box& plain, int k) {
    ASSERT_FALSE(plain.Empty());
    ASSERT_FALSE(dense.Empty());
    const Box expected{plain.left * k, plain.top * k, plain.right * k, plain.bottom * k};
    EXPECT_NEAR(dense.left, expected.left, k) << Describe(dense) << " against " << Describe(expected);
    EXPECT_NEAR(dense.top, expected.top, k) << Describe(dense) << " against " << Describe(expected);
    EXPECT_NEAR(dense.right, expected.right, k) << Describe(dense) << " against " << Describe(expected);
    EXPECT_NEAR(dense.bottom, expected.bottom, k) << Describe(dense) << " against " << Describe(expected);
}

struct Sample {
    const char* name;
    LANGID language;
    const char16_t* text;
    LONG height, weight;
};

// The game's kinds of text: its 12-pixel labels and 9-pixel small print, headings, plain and
// bold, in the Chinese face and in the Latin face with Chinese characters from the fallback.
const Sample kSamples[] = {
    {"Chinese label", kChinese, u"得分: 1250", -12, FW_NORMAL},
    {"Chinese bold", kChinese, u"游戏结束 (按一下)", -12, FW_BOLD},
    {"Chinese small", kChinese, u"最高分 98765", -11, FW_NORMAL},
    {"Chinese heading", kChinese, u"统计", -18, FW_BOLD},
    {"Latin label", kEnglish, u"Score: 1250 Options", -12, FW_NORMAL},
    {"Latin bold", kEnglish, u"Game over! gjpqy", -12, FW_BOLD},
    {"Latin small", kEnglish, u"Highest 98765", -10, FW_NORMAL},
    {"Latin with fallback", kEnglish, u"Name 得分", -12, FW_NORMAL},
};

class TextDensity : public DeviceTest {};

// ----- drawing -----

// Also with the advances given (ExtTextOutW's dx): each character where it is at 1, so the
// last one's ink ends where it does.
TEST_F(TextDensity, ALineInksWhereItDoesAtOneTimesTheDensity) {
    for (const Sample& sample : kSamples) {
        for (const bool spaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << sample.name << (spaced ? ", 11 pixels a character" : ""));
            headless::SetLanguage(sample.language);
            const std::u16string_view text = sample.text;
            const std::vector<INT> dx(text.size(), 11);
            std::vector<Box> boxes;
            for (const int k : {1, 3}) {
                device::Canvas canvas(240, 40, kWhite, k);
                SelectedFont font(canvas.dc, sample.height, sample.weight);
                SetTextColor(canvas.dc, kBlack);
                ASSERT_TRUE(ExtTextOutW(canvas.dc, 7, 5, 0, nullptr, text.data(), UINT(text.size()),
                                        spaced ? dx.data() : nullptr));
                boxes.push_back(InkOf(*canvas.pixels, kWhite));
            }
            ExpectScaled(boxes[1], boxes[0], 3);
        }
    }
}

// Each line of a centred, wrapped text sits where it does at 1: the lines break alike and each
// line's ink, within its band of line height, is the ink at 1 times the density.
TEST_F(TextDensity, WrappedCentredLinesBreakAndSitAsAtOne) {
    struct Case {
        const char* name;
        LANGID language;
        const char16_t* text;
        LONG weight;
    };
    const Case cases[] = {
        {"Chinese", kChinese, u"点一下同色的相连泡泡，再点一下把它们消去。消去越多得分越高。", FW_NORMAL},
        {"Chinese bold", kChinese, u"没有可以消去的泡泡了：游戏结束。再点一下开始新的一局。", FW_BOLD},
        {"Latin", kEnglish, u"Tap a group of bubbles of one colour, then tap it again to pop it.", FW_NORMAL},
        {"Latin bold", kEnglish, u"No more groups to pop: the game is over. 得分", FW_BOLD},
    };
    const RECT rect{10, 4, 150, 96};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::SetLanguage(c.language);
        std::vector<std::unique_ptr<device::Canvas>> canvases;
        LONG lineHeight = 0;
        for (const int k : {1, 3}) {
            canvases.push_back(std::make_unique<device::Canvas>(160, 100, kWhite, k));
            device::Canvas& canvas = *canvases.back();
            SelectedFont font(canvas.dc, -12, c.weight);
            TEXTMETRICW metrics{};
            ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metrics));
            lineHeight = metrics.tmHeight;
            RECT r = rect;
            ASSERT_GT(DrawTextW(canvas.dc, c.text, -1, &r, DT_CENTER | DT_WORDBREAK), 2 * lineHeight);
        }
        int lines = 0;
        for (LONG top = rect.top; top < rect.bottom; top += lineHeight) {
            const Box plain = InkOf(*canvases[0]->pixels, kWhite, top, top + lineHeight);
            const Box dense = InkOf(*canvases[1]->pixels, kWhite, top * 3, (top + lineHeight) * 3);
            ASSERT_EQ(plain.Empty(), dense.Empty()) << "the line at " << top;
            if (plain.Empty()) continue;
            SCOPED_TRACE(testing::Message() << "the line at " << top);
            ++lines;
            ExpectScaled(dense, plain, 3);
        }
        EXPECT_GE(lines, 3);
    }
}

// What a text draws at k stays inside the clip rectangle times k: ETO_CLIPPED's rectangle, and
// DrawTextW's rectangle for a text that overflows it on every side.
TEST_F(TextDensity, NothingIsDrawnOutsideTheClipTimesTheDensity) {
    const RECT clip{20, 6, 61, 17};
    const std::u16string_view text = u"得分统计 Options";
    for (const LANGID language : {kChinese, kEnglish}) {
        headless::SetLanguage(language);
        for (const int k : {1, 2, 3}) {
            for (const bool drawText : {false, true}) {
                SCOPED_TRACE(testing::Message() << "density " << k << (drawText ? " DrawTextW" : " ExtTextOutW"));
                device::Canvas canvas(100, 30, kRed, k);
                SelectedFont font(canvas.dc, -18, FW_BOLD);
                SetTextColor(canvas.dc, kBlack);
                if (drawText) {
                    RECT r = clip;
                    DrawTextW(canvas.dc, text.data(), int(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                } else {
                    ExtTextOutW(canvas.dc, clip.left - 9, clip.top - 7, ETO_CLIPPED, &clip, text.data(),
                                UINT(text.size()), nullptr);
                }
                const Box ink = InkOf(*canvas.pixels, kRed);
                ASSERT_FALSE(ink.Empty());
                EXPECT_GE(ink.left, clip.left * k) << Describe(ink);
                EXPECT_GE(ink.top, clip.top * k) << Describe(ink);
                EXPECT_LE(ink.right, clip.right * k) << Describe(ink);
                EXPECT_LE(ink.bottom, clip.bottom * k) << Describe(ink);
                // The text overflows the rectangle: the ink reaches to within a pixel of each side.
                EXPECT_LE(ink.left, clip.left * k + k);
                EXPECT_GE(ink.right, clip.right * k - k);
            }
        }
    }
}

// The backgrounds (ETO_OPAQUE's rectangle, OPAQUE mode's cell) cover k times the pixels they
// cover at 1, and the underline of a prefix is the k x k blocks of its pixels at 1.
TEST_F(TextDensity, BackgroundsAndUnderlinesCoverTheirRectanglesTimesTheDensity) {
    for (const LANGID language : {kChinese, kEnglish}) {
        SCOPED_TRACE(language == kChinese ? "Chinese" : "English");
        headless::SetLanguage(language);
        const char16_t* prefixed = language == kChinese ? u"选项(&O)" : u"&Options";
        const char16_t* plainText = language == kChinese ? u"选项(O)" : u"Options";
        // [density][0]: backgrounds; [density][1]: the prefixed text; [density][2]: the same
        // text without its prefix.
        std::vector<std::vector<std::unique_ptr<device::Canvas>>> canvases(2);
        for (const int k : {1, 3}) {
            auto& set = canvases[k == 1 ? 0 : 1];
            for (int i = 0; i < 3; ++i) set.push_back(std::make_unique<device::Canvas>(120, 24, kRed, k));
            {
                const HDC dc = set[0]->dc;
                SelectedFont font(dc, -12, FW_NORMAL);
                SetTextColor(dc, kBlack);
                SetBkColor(dc, kGreen);
                const RECT opaque{3, 2, 50, 9};
                ExtTextOutW(dc, 60, 2, ETO_OPAQUE, &opaque, u"", 0, nullptr);
                SetBkMode(dc, OPAQUE);
                ExtTextOutW(dc, 60, 2, 0, nullptr, u"得分 Op", 6, nullptr);
            }
            for (int i = 1; i < 3; ++i) {
                const HDC dc = set[i]->dc;
                SelectedFont font(dc, -12, FW_NORMAL);
                SetTextColor(dc, kBlack);
                RECT r{10, 3, 110, 20};
                DrawTextW(dc, i == 1 ? prefixed : plainText, -1, &r, DT_LEFT | DT_SINGLELINE);
            }
        }
        // Backgrounds: where there is no ink at 1, the same colour in the whole block at 3, but
        // for the glyphs at 3, which may reach a little further.
        const device::Bitmap &plain = *canvases[0][0]->pixels, &dense = *canvases[1][0]->pixels;
        int green = 0;
        for (int y = 0; y < plain.height; ++y)
            for (int x = 0; x < plain.width; ++x) {
                const COLORREF p = plain.At(x, y);
                green += p == kGreen;
                if (p != kRed && p != kGreen) continue;
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx) {
                        const COLORREF q = dense.At(3 * x + dx, 3 * y + dy);
                        ASSERT_TRUE(q == p || (q != kRed && q != kGreen)) << x << "," << y << " is not filled alike";
                    }
            }
        EXPECT_GT(green, 47 * 7);

        // The underline: what the prefix adds to the text.
        auto underlineOf = [](const device::Bitmap& with, const device::Bitmap& without) {
            std::vector<bool> line(with.pixels.size());
            for (size_t i = 0; i < line.size(); ++i) line[i] = with.pixels[i] != without.pixels[i];
            return line;
        };
        const std::vector<bool> one = underlineOf(*canvases[0][1]->pixels, *canvases[0][2]->pixels);
        const std::vector<bool> three = underlineOf(*canvases[1][1]->pixels, *canvases[1][2]->pixels);
        const device::Bitmap& denseText = *canvases[1][2]->pixels;
        ASSERT_GE(std::count(one.begin(), one.end(), true), 4);
        for (int y = 0; y < dense.height; ++y)
            for (int x = 0; x < dense.width; ++x) {
                const bool under = one[size_t(y / 3) * plain.width + x / 3];
                const bool drawn = three[size_t(y) * dense.width + x];
                // An underline pixel already inked black by a glyph shows no difference.
                if (under && denseText.At(x, y) == kBlack) continue;
                ASSERT_EQ(drawn, under) << "the underline at " << x << "," << y;
                if (drawn) {
                    ASSERT_EQ(canvases[1][1]->pixels->At(x, y), kBlack);
                }
            }
    }
}

// The glyphs the fonts thread renders ahead at the density the program draws at are those the
// program would render itself: text draws the same whether the thread had time for them or not.
TEST_F(TextDensity, TextRenderedAheadAtTheDensityIsTheSame) {
    auto draw = [] {
        device::Canvas canvas(200, 20, kWhite, 3);
        std::vector<COLORREF> pixels;
        for (const LONG weight : {FW_NORMAL, FW_BOLD}) {
            SelectedFont font(canvas.dc, -12, weight);
            ExtTextOutW(canvas.dc, 2, 2, 0, nullptr, u"Score: 0 Tap得分", 14, nullptr);
            pixels.insert(pixels.end(), canvas.pixels->pixels.begin(), canvas.pixels->pixels.end());
        }
        return pixels;
    };
    headless::SetLanguage(kEnglish);
    device::ResetTextService();
    const std::vector<COLORREF> cold = draw();
    device::ResetTextService();
    device::StartTextService(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the thread has done all it does
    device::WaitForTextService();
    EXPECT_EQ(draw(), cold);
}

// ----- measuring -----

// Metrics, extents, fits and DT_CALCRECT answer in handheld pixels, the same at every density.
TEST_F(TextDensity, MetricsAndExtentsAreTheSameAtEveryDensity) {
    struct Measured {
        TEXTMETRICW metrics{};
        SIZE extent{}, exExtent{};
        INT fit = -1;
        std::vector<INT> dx;
        RECT calc{};
        int height = 0, drawnHeight = 0;
    };
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        headless::SetLanguage(sample.language);
        const std::u16string text = sample.text;
        const int count = int(text.size());
        std::vector<Measured> at;
        for (const int k : {1, 2, 3}) {
            headless::SetDrawingDensity(k);
            device::Canvas canvas(120, 80, kWhite, k);
            SelectedFont font(canvas.dc, sample.height, sample.weight);
            Measured m;
            EXPECT_TRUE(GetTextMetricsW(canvas.dc, &m.metrics));
            EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc, text.c_str(), count, &m.extent));
            m.dx.assign(count, -1);
            EXPECT_TRUE(GetTextExtentExPointW(canvas.dc, text.c_str(), count, 60, &m.fit, m.dx.data(), &m.exExtent));
            m.calc = {5, 5, 65, 5};
            m.height = DrawTextW(canvas.dc, text.c_str(), count, &m.calc, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
            RECT drawn{5, 5, 65, 75};
            m.drawnHeight = DrawTextW(canvas.dc, text.c_str(), count, &drawn, DT_WORDBREAK | DT_CENTER);
            at.push_back(std::move(m));
        }
        EXPECT_GT(at[0].extent.cx, 0);
        for (size_t i = 1; i < at.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "density " << i + 1);
            const Measured &one = at[0], &other = at[i];
            EXPECT_EQ(std::memcmp(&one.metrics, &other.metrics, sizeof one.metrics), 0);
            EXPECT_EQ(other.metrics.tmHeight, one.metrics.tmHeight);
            EXPECT_EQ(other.metrics.tmAveCharWidth, one.metrics.tmAveCharWidth);
            EXPECT_EQ(other.extent.cx, one.extent.cx);
            EXPECT_EQ(other.extent.cy, one.extent.cy);
            EXPECT_EQ(other.exExtent.cx, one.exExtent.cx);
            EXPECT_EQ(other.fit, one.fit);
            EXPECT_EQ(other.dx, one.dx);
            EXPECT_EQ(other.calc.right, one.calc.right);
            EXPECT_EQ(other.calc.bottom, one.calc.bottom);
            EXPECT_EQ(other.height, one.height);
            EXPECT_EQ(other.drawnHeight, one.drawnHeight);
        }
    }
}

}  // namespace
