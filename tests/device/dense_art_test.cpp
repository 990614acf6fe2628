// The built-in pictures and a player's bitmap at drawing densities above 1: the artwork drawn
// for a density taken as it is, the nearest one scaled smoothly where there is none for the
// density itself, the 1x picture scaled smoothly where there is none at all, and every picture
// made afresh when the density changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/headless.h"
#include "device/inspect.h"
#include "device/src/dib.h"
#include "resources/resource.h"
#include "tests/support/device_fixture.h"

namespace {

using device::Bitmap;

// How closely a picture drawn at a density, reduced to 1x, matches the 1x picture: its mean
// difference over all channels, and the share of pixels more than 48 levels apart in a channel.
// Measured at 2, 3 and 4 (the worst of them, then a little room): the supersampled pictures
// agree within 1.5 levels and nowhere far; the headings, whose lettering a face drawn larger
// sets up to a pixel apart, within 6.3 and 5.7%; the pixel pictures, whose outlines, hatching
// and circles fall on other pixels when drawn at the finer grid, within 7.8 and 7.6%.
struct Bound {
    double mean;
    double farShare;
};
constexpr Bound kSupersampled{2.0, 0.0}, kLettering{7.0, 0.07}, kPixelArt{8.5, 0.09};

struct BuiltIn {
    const char* what;
    HINSTANCE module;  // null: the program
    const char16_t* name;
    LANGID language;
    Bound bound;
};

// Every picture the game and the device load with LoadBitmapW.
const BuiltIn kBuiltIns[] = {
    {"colour bubble set", nullptr, BUBBLESET_COLOR, device::kChinese, kSupersampled},
    {"grey bubble set", nullptr, BUBBLESET_GRAY, device::kChinese, kPixelArt},
    {"About emblem", nullptr, BMP_ABOUT, device::kChinese, kSupersampled},
    {"game over heading", nullptr, BMP_GAME_OVER, device::kChinese, kLettering},
    {"high score heading", nullptr, BMP_HIGH_SCORE, device::kChinese, kLettering},
    {"options heading", nullptr, BMP_OPTIONS, device::kChinese, kLettering},
    {"statistics heading", nullptr, BMP_STATS, device::kChinese, kLettering},
    {"English game over heading", nullptr, BMP_GAME_OVER, device::kEnglish, kLettering},
    {"English high score heading", nullptr, BMP_HIGH_SCORE, device::kEnglish, kLettering},
    {"English options heading", nullptr, BMP_OPTIONS, device::kEnglish, kLettering},
    {"English statistics heading", nullptr, BMP_STATS, device::kEnglish, kLettering},
    {"English About emblem", nullptr, BMP_ABOUT, device::kEnglish, kSupersampled},
    {"button pictures", HINST_COMMCTRL, u"STD_SMALL_COLOR", device::kChinese, kPixelArt},
};

double Linear(int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int Srgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return static_cast<int>(std::lround((v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055) * 255));
}

// A picture of density k brought down to 1 by the mean of each k x k block, in linear light.
Bitmap Reduced(const Bitmap& dense) {
    const int k = dense.density;
    Bitmap out(dense.width / k, dense.height / k, 32);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            std::array<double, 3> sum{};
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx) {
                    const COLORREF c = dense.At(x * k + dx, y * k + dy);
                    sum[0] += Linear(GetRValue(c));
                    sum[1] += Linear(GetGValue(c));
                    sum[2] += Linear(GetBValue(c));
                }
            const double n = k * k;
            out.At(x, y) = RGB(Srgb(sum[0] / n), Srgb(sum[1] / n), Srgb(sum[2] / n));
        }
    return out;
}

// How far two pictures of one size lie apart: the mean over all channels of all pixels, and
// the share of pixels with a channel more than 48 apart.
struct Difference {
    double mean = 0;
    double farShare = 0;
};

Difference Compare(const Bitmap& a, const Bitmap& b) {
    Difference d;
    size_t far = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        int most = 0;
        for (int shift : {0, 8, 16}) {
            const int delta = std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                                       static_cast<int>((b.pixels[i] >> shift) & 0xFF));
            d.mean += delta;
            most = std::max(most, delta);
        }
        if (most > 48) ++far;
    }
    d.mean /= 3.0 * static_cast<double>(a.pixels.size());
    d.farShare = static_cast<double>(far) / static_cast<double>(a.pixels.size());
    return d;
}

// The pixels behind a bitmap handle, copied.
Bitmap PixelsOf(HBITMAP bitmap) {
    const std::shared_ptr<Bitmap> held = device::BitmapOf(bitmap);
    EXPECT_NE(held, nullptr);
    Bitmap copy = held ? *held : Bitmap(1, 1, 32);
    copy.remake = nullptr;
    return copy;
}

// The artwork drawn for a resource at density d, as embedded.
std::shared_ptr<Bitmap> Artwork(const BuiltIn& picture, int d) {
    const std::u16string type = u"DENSITY" + std::u16string(1, static_cast<char16_t>(u'0' + d));
    HRSRC resource = FindResourceW(picture.module, picture.name, type.c_str());
    if (resource == nullptr) return nullptr;
    std::shared_ptr<Bitmap> art = device::DecodeBmpFile(
        static_cast<const uint8_t*>(LockResource(LoadResource(picture.module, resource))),
        SizeofResource(picture.module, resource));
    if (art) art->density = d;
    return art;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
    return a.width == b.width && a.height == b.height && a.density == b.density && a.pixels == b.pixels;
}

class DenseArt : public DeviceTest {
protected:
    // The picture as LoadBitmapW makes it at density k, with what GetObject says of it.
    Bitmap Load(const BuiltIn& picture, int k, BITMAP* info = nullptr) {
        headless::SetLanguage(picture.language);
        headless::SetDrawingDensity(k);
        HBITMAP bitmap = LoadBitmapW(picture.module, picture.name);
        EXPECT_NE(bitmap, nullptr) << picture.what;
        if (bitmap == nullptr) return Bitmap(1, 1, 32);
        if (info) {
            EXPECT_EQ(GetObjectW(bitmap, sizeof *info, info), static_cast<int>(sizeof *info));
        }
        Bitmap pixels = PixelsOf(bitmap);
        DeleteObject(bitmap);
        return pixels;
    }

    std::filesystem::path Documents() { return root / "My Documents"; }
};

// At 2, 3 and 4 each built-in picture is its artwork of that density as drawn, the size the
// game sees stays that of the 1x picture, and reduced to 1x it matches the 1x picture closely.
TEST_F(DenseArt, EachBuiltInPictureAtEachDensity) {
    for (const BuiltIn& picture : kBuiltIns) {
        BITMAP one{};
        const Bitmap base = Load(picture, 1, &one);
        for (int k : {2, 3, 4}) {
            SCOPED_TRACE(std::string(picture.what) + " at " + std::to_string(k));
            BITMAP info{};
            const Bitmap dense = Load(picture, k, &info);
            EXPECT_EQ(info.bmWidth, one.bmWidth);
            EXPECT_EQ(info.bmHeight, one.bmHeight);
            EXPECT_EQ(info.bmBitsPixel, one.bmBitsPixel);
            ASSERT_EQ(dense.width, base.width * k);
            ASSERT_EQ(dense.height, base.height * k);
            EXPECT_EQ(dense.density, k);

            headless::SetLanguage(picture.language);
            const std::shared_ptr<Bitmap> art = Artwork(picture, k);
            ASSERT_NE(art, nullptr);
            EXPECT_TRUE(SamePixels(dense, *art)) << "not the artwork drawn for the density";

            const Difference d = Compare(Reduced(dense), base);
            EXPECT_LE(d.mean, picture.bound.mean);
            EXPECT_LE(d.farShare, picture.bound.farShare);
        }
    }
}

// Above the densities drawn for, the largest artwork is taken and scaled up smoothly; the
// English headings have artwork of their own, not the Chinese ones'.
TEST_F(DenseArt, AboveTheDrawnDensitiesTheLargestIsScaled) {
    for (const BuiltIn& picture : {kBuiltIns[0], kBuiltIns[8], kBuiltIns[12]}) {
        for (int k : {5, 8}) {
            SCOPED_TRACE(std::string(picture.what) + " at " + std::to_string(k));
            const Bitmap dense = Load(picture, k);
            headless::SetLanguage(picture.language);
            const std::shared_ptr<Bitmap> four = Artwork(picture, 4);
            ASSERT_NE(four, nullptr);
            EXPECT_TRUE(SamePixels(dense, device::Resampled(*four, k)));
        }
    }
    const Bitmap english = Load(kBuiltIns[7], 2), chinese = Load(kBuiltIns[3], 2);
    EXPECT_NE(english.width, chinese.width);  // 160 and 137 pixels at 1x
}

// The choice among the artwork there is, on made-up artwork of a 3 x 2 picture: the smallest
// density at or above k, else the largest; artwork of the wrong size is passed over.
TEST(DenseArtChoice, NearestArtworkOfTheRightSize) {
    Bitmap base(3, 2, 24, RGB(10, 20, 30));
    // Each density's artwork in a colour of its own, so the one taken shows in every pixel.
    auto artOf = [](int d) { return std::make_shared<Bitmap>(3 * d, 2 * d, 24, RGB(d * 20, 0, 0)); };
    const struct {
        std::vector<int> drawn;
        int k;
        int taken;  // 1: the 1x picture
        bool wrongSize = false;  // every artwork one pixel too narrow
    } cases[] = {
        {{2, 3, 4}, 2, 2},
        {{2, 3, 4}, 3, 3},
        {{2, 4}, 3, 4},
        {{3}, 2, 3},
        {{2, 3}, 6, 3},
        {{4}, 7, 4},
        {{}, 3, 1},
        {{2, 3, 4}, 3, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("k " + std::to_string(c.k) + ", expected " + std::to_string(c.taken));
        const Bitmap made = device::PictureAt(base, c.k, [&](int d) -> std::shared_ptr<Bitmap> {
            if (std::find(c.drawn.begin(), c.drawn.end(), d) == c.drawn.end()) return nullptr;
            auto art = artOf(d);
            if (c.wrongSize) *art = Bitmap(3 * d - 1, 2 * d, 24, RGB(255, 255, 255));
            return art;
        });
        EXPECT_EQ(made.width, 3 * c.k);
        EXPECT_EQ(made.height, 2 * c.k);
        EXPECT_EQ(made.density, c.k);
        EXPECT_EQ(made.bitsPixel, 24);
        const COLORREF expected = c.taken == 1 ? RGB(10, 20, 30) : RGB(c.taken * 20, 0, 0);
        EXPECT_TRUE(std::all_of(made.pixels.begin(), made.pixels.end(), [&](COLORREF p) { return p == expected; }))
            << std::hex << made.pixels[0];
    }
}

// Smooth scaling, in linear light: down by the mean of the area, up bilinear, and magenta, which
// pictures leave out, never blended into an edge.
TEST(DenseArtChoice, ScalingIsSmooth) {
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), magenta = RGB(255, 0, 255),
                   red = RGB(224, 32, 32);
    // Down: a checker of 2 x 2 becomes the grey of half the light.
    Bitmap checker(2, 2, 24, black, 2);
    checker.At(1, 0) = checker.At(0, 1) = white;
    const Bitmap grey = device::Resampled(checker, 1);
    ASSERT_EQ(grey.width, 1);
    EXPECT_EQ(grey.At(0, 0), RGB(188, 188, 188));

    // Down by 3 to 2: each new pixel covers one old pixel whole and half of the next.
    Bitmap row(3, 3, 24, black, 3);
    for (int y = 0; y < 3; ++y) row.At(1, y) = white;
    const Bitmap two = device::Resampled(row, 2);
    ASSERT_EQ(two.width, 2);
    EXPECT_EQ(two.At(0, 0), two.At(0, 1));
    EXPECT_EQ(two.At(0, 0), two.At(1, 0));
    EXPECT_EQ(two.At(0, 0), RGB(156, 156, 156));  // a third of the light

    // Up: black beside white grows into a ramp, not into blocks.
    Bitmap pair(2, 1, 24, black);
    pair.At(1, 0) = white;
    const Bitmap ramp = device::Resampled(pair, 4);
    ASSERT_EQ(ramp.width, 8);
    std::vector<int> levels;
    for (int x = 0; x < 8; ++x) levels.push_back(GetRValue(ramp.At(x, 0)));
    EXPECT_EQ(levels.front(), 0);
    EXPECT_EQ(levels.back(), 255);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_GT(std::count_if(levels.begin(), levels.end(), [](int v) { return v > 0 && v < 255; }), 3);

    // A uniform picture stays exactly its colour, at any density.
    for (int k : {2, 3, 5}) {
        const Bitmap flat = device::Resampled(Bitmap(3, 3, 8, RGB(12, 200, 99)), k);
        EXPECT_TRUE(std::all_of(flat.pixels.begin(), flat.pixels.end(), [](COLORREF p) { return p == RGB(12, 200, 99); }));
        EXPECT_EQ(flat.bitsPixel, 8);
    }

    // Magenta round a red square, up and down: every pixel is one or the other, as it was.
    Bitmap keyed(4, 4, 24, magenta);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) keyed.At(x, y) = red;
    for (int k : {3, 5}) {
        const Bitmap up = device::Resampled(keyed, k);
        const Bitmap down = device::Resampled(up, k - 1);
        for (const Bitmap* b : {&up, &down}) {
            EXPECT_TRUE(std::all_of(b->pixels.begin(), b->pixels.end(),
                                    [&](COLORREF p) { return p == magenta || p == red; }));
            EXPECT_EQ(std::count(b->pixels.begin(), b->pixels.end(), red),
                      static_cast<long>(4 * b->density * b->density));
        }
    }
}

// A player's own 100 x 74 set at 3: the size the game sees stays, the picture is scaled
// smoothly (the edge between two halves becomes a ramp), and reduced to 1x it is the file
// again within a level.
TEST_F(DenseArt, PlayersBitmapScalesSmoothly) {
    Bitmap file(100, 74, 24, RGB(255, 255, 255));
    for (int y = 0; y < 74; ++y)
        for (int x = 0; x < 100; ++x)
            if (x < 50) file.At(x, y) = RGB(20, 60 + y, 200);
    // The file, written as a 24-bit BMP.
    std::vector<uint8_t> bytes(54);
    const uint32_t stride = 300, size = 54 + stride * 74;
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, 100, 4), put(22, 74, 4), put(26, 1, 2),
        put(28, 24, 2);
    for (int y = 73; y >= 0; --y)
        for (int x = 0; x < 100; ++x) {
            const COLORREF c = file.At(x, y);
            bytes.insert(bytes.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
        }
    std::filesystem::create_directories(Documents());
    std::ofstream(Documents() / "mine.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    headless::SetDrawingDensity(3);
    HBITMAP bitmap = SHLoadDIBitmap(u"\\My Documents\\mine.bmp");
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 100);
    EXPECT_EQ(info.bmHeight, 74);
    const Bitmap dense = PixelsOf(bitmap);
    ASSERT_EQ(dense.width, 300);
    ASSERT_EQ(dense.height, 222);
    // Across the edge, from x 147 to 152 of the dense row, blue fades into white.
    std::vector<int> reds;
    for (int x = 146; x < 154; ++x) reds.push_back(GetRValue(dense.At(x, 100)));
    EXPECT_TRUE(std::is_sorted(reds.begin(), reds.end()));
    EXPECT_GE(std::count_if(reds.begin(), reds.end(), [](int v) { return v > 20 && v < 255; }), 2);
    const Difference d = Compare(Reduced(dense), file);
    EXPECT_LT(d.mean, 1.0);
    DeleteObject(bitmap);
}

// A picture loaded at one density is made afresh at the next: from the artwork drawn for it,
// not by blowing up what it held; a player's bitmap from its file, smoothly; at 1 both are
// their 1x pictures again.
TEST_F(DenseArt, AChangeOfDensityRemakesALoadedPicture) {
    const BuiltIn& set = kBuiltIns[0];
    headless::SetDrawingDensity(1);
    HBITMAP bitmap = LoadBitmapW(nullptr, set.name);
    ASSERT_NE(bitmap, nullptr);
    const Bitmap one = PixelsOf(bitmap);
    std::filesystem::create_directories(Documents());
    const std::shared_ptr<Bitmap> art2 = Artwork(set, 2);
    ASSERT_NE(art2, nullptr);
    // The player's bitmap: the 2x artwork's file, whatever it holds.
    {
        HRSRC resource = FindResourceW(nullptr, set.name, u"DENSITY2");
        std::ofstream(Documents() / "big.bmp", std::ios::binary)
            .write(static_cast<const char*>(LockResource(LoadResource(nullptr, resource))),
                   SizeofResource(nullptr, resource));
    }
    HBITMAP players = SHLoadDIBitmap(u"\\My Documents\\big.bmp");
    ASSERT_NE(players, nullptr);
    Bitmap playersOne = PixelsOf(players);

    for (int k : {3, 2, 5, 4}) {
        SCOPED_TRACE(k);
        headless::SetDrawingDensity(k);
        const std::shared_ptr<Bitmap> art = Artwork(set, std::min(k, 4));
        ASSERT_NE(art, nullptr);
        EXPECT_TRUE(SamePixels(PixelsOf(bitmap), device::Resampled(*art, k)));
        EXPECT_TRUE(SamePixels(PixelsOf(players), device::Resampled(playersOne, k)));
        BITMAP info{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_EQ(info.bmWidth, 100);
    }
    headless::SetDrawingDensity(1);
    EXPECT_TRUE(SamePixels(PixelsOf(bitmap), one));
    EXPECT_TRUE(SamePixels(PixelsOf(players), playersOne));
    DeleteObject(bitmap);
    DeleteObject(players);
}

}  // namespace
