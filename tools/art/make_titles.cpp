// Draws the headings of the game's dialogs into resources/bitmaps/: blue lettering on white with
// a soft shadow and a darker edge, and a few of the game's bubbles beside it.
//
// Each heading is drawn with the device's own drawing and text calls on a headless device, three
// times as large as it ends up: the lettering is drawn as black ink on white, and that ink is
// read back as coverage for the shadow, the edge and the fill, laid over white in turn. The
// picture is then shrunk to its size by averaging each 3 x 3 block in linear light, the bubbles
// (the feed minis of the colour bubble set) are laid on at full size, and the colours are reduced
// to a palette of at most 256 entries, white first, for an 8-bit BMP file.
//
// Each heading is also drawn afresh at 2, 3 and 4 times its size, into 2x/, 3x/ and 4x/ beside
// it: laid out as at 1x, its lettering drawn three times as large again, its edge and shadow as
// much wider, and its bubbles taken from the colour set of the same density (which the device
// hands over at that density); these files are encoded RLE8.
//
// Usage: globbolino_make_titles [--out DIR] [PREVIEW-DIR]
//   --out DIR     where the BMP files go (default: resources/bitmaps beside this tool's source)
//   PREVIEW-DIR   also writes PNG previews there: each heading at 1x and 4x, and at 1x on the
//                 dialog's white
//
// The pictures depend on the device's Chinese face (fontconfig's choice for "Tahoma" in zh-cn);
// the English headings are drawn in it too, so that both languages' headings look alike.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "device/platform.h"
#include "device/headless.h"
#include "device/inspect.h"
#include "resources/resource.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScale = 3;
constexpr int kDensities[] = {2, 3, 4};
constexpr COLORREF kWhite = RGB(255, 255, 255);

// ----- colour in linear light -----

struct Linear {
    double r = 0, g = 0, b = 0;
};

double ToLinear(int c) {
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

int ToSrgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(s * 255.0));
}

Linear Lin(COLORREF c) { return {ToLinear(GetRValue(c)), ToLinear(GetGValue(c)), ToLinear(GetBValue(c))}; }

COLORREF Srgb(const Linear& c) { return RGB(ToSrgb(c.r), ToSrgb(c.g), ToSrgb(c.b)); }

Linear Mix(const Linear& a, const Linear& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// ----- a memory DC drawing into pixels we can read -----

using device::Canvas;

HFONT MakeFont(LONG height) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = FW_BOLD;
    const std::u16string face = u"Tahoma";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return CreateFontIndirectW(&font);
}

// Coverage of the lettering, 0..1 per pixel of the large picture.
struct Mask {
    int width = 0, height = 0;
    std::vector<double> cover;
    double At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.0;
        return cover[static_cast<size_t>(y) * width + x];
    }
};

// The ink's box in a mask: left, top, right, bottom (exclusive).
std::array<int, 4> InkBox(const Mask& mask) {
    std::array<int, 4> box{mask.width, mask.height, 0, 0};
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y) > 0.0) {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x + 1);
                box[3] = std::max(box[3], y + 1);
            }
    return box;
}

// Draws the text in black on white with its top-left corner at (x, y) and reads its coverage.
Mask Lettering(int width, int height, const std::u16string& text, LONG fontHeight, int x, int y) {
    Canvas canvas(width, height);
    HFONT font = MakeFont(fontHeight);
    HGDIOBJ previous = SelectObject(canvas.dc, font);
    SetTextColor(canvas.dc, RGB(0, 0, 0));
    SetBkMode(canvas.dc, TRANSPARENT);
    ExtTextOutW(canvas.dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    SelectObject(canvas.dc, previous);
    DeleteObject(font);
    Mask mask{width, height, std::vector<double>(static_cast<size_t>(width) * height)};
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            mask.cover[static_cast<size_t>(py) * width + px] = 1.0 - GetRValue(canvas.pixels->At(px, py)) / 255.0;
    return mask;
}

// The mask grown by a disc of `radius` pixels: the most coverage within reach.
Mask Grown(const Mask& mask, int radius) {
    Mask out{mask.width, mask.height, std::vector<double>(mask.cover.size())};
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            double best = 0.0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius + radius) best = std::max(best, mask.At(x + dx, y + dy));
            out.cover[static_cast<size_t>(y) * mask.width + x] = best;
        }
    return out;
}

// Softened by a box of (2 * radius + 1) pixels.
Mask Blurred(const Mask& mask, int radius) {
    Mask out{mask.width, mask.height, std::vector<double>(mask.cover.size())};
    const double n = (2.0 * radius + 1) * (2.0 * radius + 1);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            double sum = 0.0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) sum += mask.At(x + dx, y + dy);
            out.cover[static_cast<size_t>(y) * mask.width + x] = sum / n;
        }
    return out;
}

// ----- the headings -----

// The bubbles of the colour set: feed minis, 14 x 14, at x 14c, y 60 of the set.
enum Colour { kBlue, kMagenta, kGreen, kRed, kYellow };
constexpr int kMini = 14;

struct Bubble {
    Colour colour;
    int x, y;  // top-left corner of the mini's square in the final picture
};

// A heading: one bubble before the lettering and a pair after it, one above the other and a
// little apart, the whole row centred across the picture.
struct Title {
    const char* file;
    std::u16string text;
    int width;
    std::array<Colour, 3> colours;  // before; after, upper; after, lower
};

constexpr int kGapBefore = 5;   // from the first bubble to the lettering
constexpr int kGapAfter = 4;    // from the lettering to the pair
constexpr int kPairStep = 9;    // the lower bubble of the pair this much further right
constexpr int kPairWidth = kMini + kPairStep;

constexpr int kHeight = 26;
constexpr LONG kEm = 20;  // the lettering's em in final pixels

const COLORREF kFillTop = RGB(40, 112, 236);
const COLORREF kFillBottom = RGB(0, 52, 178);
const COLORREF kGloss = RGB(120, 170, 255);
const COLORREF kEdge = RGB(0, 34, 128);
const COLORREF kShadow = RGB(156, 190, 242);
constexpr int kEdgeRadius = 1;    // the darker edge around the fill, in large pixels
constexpr int kShadowOffset = 4;  // the shadow down and to the right, in large pixels

// The ink's box of the heading's lettering drawn at the origin, `scale` times the size.
std::array<int, 4> LetteringBox(const Title& title, int scale) {
    return InkBox(Lettering(title.width * scale, kHeight * scale, title.text, -kEm * scale, 0, 0));
}

// Lays the heading's lettering over white at three times the size of density k, the left edge of
// its ink at textX (in final 1x pixels) and the ink centred top to bottom.
std::vector<Linear> LargeLettering(const Title& title, int textX, int k) {
    const int scale = kScale * k;
    const std::array<int, 4> box = LetteringBox(title, scale);
    const int w = title.width * scale, h = kHeight * scale;
    // A face drawn larger is not always exactly as much wider: the ink is centred where that of
    // the 1x heading is, its left edge at textX only at 1x.
    const std::array<int, 4> one = k == 1 ? box : LetteringBox(title, kScale);
    const int x = textX * scale - box[0] + ((one[2] - one[0]) * k - (box[2] - box[0])) / 2;
    // A little above centre, as the shadow hangs below.
    const int y = (h - (box[3] - box[1])) / 2 - box[1] - kScale / 2 * k;
    const Mask fill = Lettering(w, h, title.text, -kEm * scale, x, y);
    const Mask edge = Grown(fill, kEdgeRadius * k);
    const Mask shadow = Blurred(Grown(fill, k), 2 * k);

    const Linear white = Lin(kWhite), top = Lin(kFillTop), bottom = Lin(kFillBottom), gloss = Lin(kGloss),
                 edgeColour = Lin(kEdge), shadowColour = Lin(kShadow);
    const double inkTop = y + box[1], inkBottom = y + box[3];
    std::vector<Linear> out(static_cast<size_t>(w) * h, white);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            Linear c = white;
            c = Mix(c, shadowColour, 0.75 * shadow.At(px - kShadowOffset * k, py - kShadowOffset * k));
            c = Mix(c, edgeColour, edge.At(px, py));
            // The fill: light at the top, deeper at the bottom, with a brighter band across the
            // upper third for a bit of gloss.
            const double t = std::clamp((py - inkTop) / (inkBottom - inkTop), 0.0, 1.0);
            Linear f = Mix(top, bottom, t);
            f = Mix(f, gloss, 0.45 * std::exp(-std::pow((t - 0.22) / 0.16, 2)));
            c = Mix(c, f, fill.At(px, py));
            out[static_cast<size_t>(py) * w + px] = c;
        }
    return out;
}

// The heading at density k (k times the size), its bubbles from the colour set of that density.
device::Bitmap Heading(const Title& title, const device::Bitmap& bubbleSet, int k) {
    const std::array<int, 4> box = LetteringBox(title, kScale);
    const int textWidth = (box[2] - box[0] + kScale - 1) / kScale;
    const int row = kMini + kGapBefore + textWidth + kGapAfter + kPairWidth;
    const int left = (title.width - row) / 2;
    const int textX = left + kMini + kGapBefore;
    const int pairX = textX + textWidth + kGapAfter;
    const std::vector<Bubble> bubbles = {
        {title.colours[0], left, (kHeight - kMini) / 2},
        {title.colours[1], pairX, 1},
        {title.colours[2], pairX + kPairStep, kHeight - 1 - kMini},
    };

    const std::vector<Linear> large = LargeLettering(title, textX, k);
    const int w = title.width * k, lw = w * kScale, height = kHeight * k;
    device::Bitmap picture(w, height, 32, kWhite);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x) {
            Linear sum;
            for (int sy = 0; sy < kScale; ++sy)
                for (int sx = 0; sx < kScale; ++sx) {
                    const Linear& s = large[static_cast<size_t>(y * kScale + sy) * lw + x * kScale + sx];
                    sum.r += s.r;
                    sum.g += s.g;
                    sum.b += s.b;
                }
            const double n = kScale * kScale;
            picture.At(x, y) = Srgb({sum.r / n, sum.g / n, sum.b / n});
        }
    // The bubbles, drawn on white in the set, are laid on by keeping the darker of the two
    // colours, so their white corners leave what lies beneath.
    const int mini = kMini * k;
    for (const Bubble& b : bubbles)
        for (int y = 0; y < mini; ++y)
            for (int x = 0; x < mini; ++x) {
                const int px = b.x * k + x, py = b.y * k + y;
                if (!picture.Contains(px, py)) continue;
                const COLORREF s = bubbleSet.At(mini * b.colour + x, 60 * k + y);
                const COLORREF d = picture.At(px, py);
                picture.At(px, py) = RGB(std::min(GetRValue(s), GetRValue(d)), std::min(GetGValue(s), GetGValue(d)),
                                         std::min(GetBValue(s), GetBValue(d)));
            }
    return picture;
}

// ----- the palette -----

struct Rgb {
    int r, g, b;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb RgbOf(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

// At most 256 colours, white first: every colour used when they fit, otherwise white and 255
// averages of boxes cut from the colour space at their medians (each cut across the widest
// side of the box holding the most pixels times its width).
std::vector<Rgb> PaletteOf(const device::Bitmap& picture) {
    std::map<Rgb, int> counts;
    for (COLORREF c : picture.pixels) ++counts[RgbOf(c)];
    const Rgb white{255, 255, 255};
    counts.erase(white);
    std::vector<Rgb> palette{white};
    if (counts.size() <= 255) {
        for (const auto& [c, n] : counts) palette.push_back(c);
        return palette;
    }
    struct Entry {
        Rgb c;
        int n;
    };
    using Box = std::vector<Entry>;
    std::vector<Box> boxes(1);
    for (const auto& [c, n] : counts) boxes[0].push_back({c, n});
    auto channel = [](const Rgb& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; };
    auto widest = [&](const Box& box, int* side) {
        int best = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (const Entry& e : box) lo = std::min(lo, channel(e.c, k)), hi = std::max(hi, channel(e.c, k));
            if (hi - lo > best) best = hi - lo, *side = k;
        }
        return best;
    };
    while (boxes.size() < 255) {
        size_t chosen = boxes.size();
        double score = 0;
        int side = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].size() < 2) continue;
            int k = 0;
            const int range = widest(boxes[i], &k);
            long long pixels = 0;
            for (const Entry& e : boxes[i]) pixels += e.n;
            const double s = static_cast<double>(range) * std::sqrt(static_cast<double>(pixels));
            if (s > score) score = s, chosen = i, side = k;
        }
        if (chosen == boxes.size()) break;
        Box& box = boxes[chosen];
        std::sort(box.begin(), box.end(), [&](const Entry& a, const Entry& b) {
            return channel(a.c, side) != channel(b.c, side) ? channel(a.c, side) < channel(b.c, side) : a.c < b.c;
        });
        long long total = 0, half = 0;
        for (const Entry& e : box) total += e.n;
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.size(); ++i) {
            half += box[i].n;
            cut = i + 1;
            if (half * 2 >= total) break;
        }
        Box upper(box.begin() + static_cast<long>(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (const Entry& e : box) r += e.c.r * e.n, g += e.c.g * e.n, b += e.c.b * e.n, n += e.n;
        palette.push_back({static_cast<int>(std::lround(r / n)), static_cast<int>(std::lround(g / n)),
                           static_cast<int>(std::lround(b / n))});
    }
    return palette;
}

int Nearest(const std::vector<Rgb>& palette, const Rgb& c) {
    int best = 0;
    long long bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const long long dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        const long long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = static_cast<int>(i);
        if (d == 0) break;
    }
    return best;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Rows of palette indices (bottom-up already) in the RLE8 encoding: runs of three or more of one
// index, stretches of three or more others as they are (padded to whole words), single ones and
// pairs as runs of one, the end of each line, and the end of the picture after the last.
std::vector<uint8_t> Rle8(const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<uint8_t> out;
    for (size_t y = 0; y < rows.size(); ++y) {
        const std::vector<uint8_t>& row = rows[y];
        const size_t n = row.size();
        size_t i = 0;
        while (i < n) {
            size_t j = i;
            while (j < n && j - i < 255 && row[j] == row[i]) ++j;
            if (j - i >= 3) {
                out.insert(out.end(), {static_cast<uint8_t>(j - i), row[i]});
                i = j;
                continue;
            }
            size_t k = i;  // a stretch up to where a run of three starts
            while (k < n && k - i < 255 && !(k + 2 < n && row[k] == row[k + 1] && row[k] == row[k + 2])) ++k;
            if (k - i < 3) {
                for (size_t m = i; m < k; ++m) out.insert(out.end(), {uint8_t{1}, row[m]});
            } else {
                out.insert(out.end(), {uint8_t{0}, static_cast<uint8_t>(k - i)});
                out.insert(out.end(), row.begin() + static_cast<long>(i), row.begin() + static_cast<long>(k));
                if ((k - i) % 2) out.push_back(0);
            }
            i = k;
        }
        out.insert(out.end(), {uint8_t{0}, static_cast<uint8_t>(y + 1 == rows.size() ? 1 : 0)});
    }
    return out;
}

// An 8-bit BMP file: the file header, a 40-byte info header (BI_RGB, bottom-up, or BI_RLE8 if
// `rle`), 256 palette entries (unused ones black) and the rows of indices padded to four bytes
// or encoded. Also gives back the picture as the file shows it.
std::vector<uint8_t> EightBitBmp(const device::Bitmap& picture, device::Bitmap* shown, size_t* coloursUsed,
                                 bool rle = false) {
    const std::vector<Rgb> palette = PaletteOf(picture);
    *coloursUsed = palette.size();
    const int w = picture.width, h = picture.height;
    const uint32_t stride = (static_cast<uint32_t>(w) + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 256 * 4;
    // The indices, bottom-up, and what is left of the picture as the file shows it.
    std::map<Rgb, int> index;
    std::vector<std::vector<uint8_t>> rows;
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t>& row = rows.emplace_back();
        for (int x = 0; x < w; ++x) {
            const Rgb c = RgbOf(picture.At(x, y));
            auto found = index.find(c);
            if (found == index.end()) found = index.emplace(c, Nearest(palette, c)).first;
            row.push_back(static_cast<uint8_t>(found->second));
            const Rgb& p = palette[found->second];
            shown->At(x, y) = RGB(p.r, p.g, p.b);
        }
    }
    std::vector<uint8_t> pixels;
    if (rle) {
        pixels = Rle8(rows);
    } else {
        for (std::vector<uint8_t>& row : rows) {
            row.resize(stride, 0);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    }
    const uint32_t imageSize = static_cast<uint32_t>(pixels.size());
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + imageSize);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    Put32(out, static_cast<uint32_t>(h));
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, rle ? 1 : 0);  // BI_RLE8 or BI_RGB
    Put32(out, imageSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);
    for (size_t i = 0; i < 256; ++i) {
        const Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
        out.push_back(static_cast<uint8_t>(c.b));
        out.push_back(static_cast<uint8_t>(c.g));
        out.push_back(static_cast<uint8_t>(c.r));
        out.push_back(0);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

device::Bitmap Zoomed(const device::Bitmap& picture, int k) {
    device::Bitmap out(picture.width * k, picture.height * k, 32);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.At(x, y) = picture.At(x / k, y / k);
    return out;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& data) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources" / "bitmaps";
    fs::path preview;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (!a.empty() && a[0] != '-' && preview.empty()) {
            preview = a;
        } else {
            std::fprintf(stderr, "usage: globbolino_make_titles [--out DIR] [PREVIEW-DIR]\n");
            return 2;
        }
    }

    const fs::path root = fs::temp_directory_path() / ("globbolino-titles-" + std::to_string(::getpid()));
    headless::Start(root);

    // The colour set at each density, as the device hands it over there; the drawing itself
    // happens at 1.
    std::map<int, device::Bitmap> bubbleSets;
    for (int k : {1, 2, 3, 4}) {
        headless::SetDrawingDensity(k);
        HBITMAP set = LoadBitmapW(GetModuleHandleW(nullptr), BUBBLESET_COLOR);
        const std::shared_ptr<device::Bitmap> bubbleSet = device::BitmapOf(set);
        if (!bubbleSet || bubbleSet->width < 100 * k || bubbleSet->height < 74 * k) {
            std::fprintf(stderr, "make_titles: the colour bubble set is not among the resources\n");
            return 1;
        }
        device::Bitmap copy = *bubbleSet;
        copy.remake = nullptr;
        bubbleSets.emplace(k, std::move(copy));
        DeleteObject(set);
    }
    headless::SetDrawingDensity(1);

    const std::vector<Title> titles = {
        {"game_over.bmp", u"游戏结束", 137, {kBlue, kRed, kYellow}},
        {"high_score.bmp", u"高分", 137, {kYellow, kMagenta, kGreen}},
        {"options.bmp", u"选项", 92, {kGreen, kBlue, kMagenta}},
        {"stats.bmp", u"战况", 114, {kRed, kYellow, kBlue}},
        // The English interface's: 160 pixels, as the longest words need, so all centre alike.
        {"game_over_en.bmp", u"Game Over", 160, {kBlue, kRed, kYellow}},
        {"high_score_en.bmp", u"High Score", 160, {kYellow, kMagenta, kGreen}},
        {"options_en.bmp", u"Options", 160, {kGreen, kBlue, kMagenta}},
        {"stats_en.bmp", u"Statistics", 160, {kRed, kYellow, kBlue}},
    };

    fs::create_directories(out);
    if (!preview.empty()) fs::create_directories(preview);
    int failures = 0;
    for (const Title& title : titles) {
        const device::Bitmap picture = Heading(title, bubbleSets.at(1), 1);
        device::Bitmap shown(picture.width, picture.height, 32);
        size_t colours = 0;
        const std::vector<uint8_t> bmp = EightBitBmp(picture, &shown, &colours);
        const fs::path file = out / title.file;
        if (!WriteFile(file, bmp)) {
            std::fprintf(stderr, "make_titles: cannot write %s\n", file.c_str());
            ++failures;
            continue;
        }
        std::printf("%s: %d x %d, %zu colours, %zu bytes\n", file.c_str(), picture.width, picture.height, colours,
                    bmp.size());
        if (!preview.empty()) {
            const std::string stem = fs::path(title.file).stem().string();
            device::WritePng(preview / (stem + "_1x.png"), shown);
            device::WritePng(preview / (stem + "_4x.png"), Zoomed(shown, 4));
        }
        for (int k : kDensities) {
            const device::Bitmap dense = Heading(title, bubbleSets.at(k), k);
            device::Bitmap denseShown(dense.width, dense.height, 32);
            const std::vector<uint8_t> denseBmp = EightBitBmp(dense, &denseShown, &colours, true);
            const fs::path denseFile = out / (std::to_string(k) + "x") / title.file;
            fs::create_directories(denseFile.parent_path());
            if (!WriteFile(denseFile, denseBmp)) {
                std::fprintf(stderr, "make_titles: cannot write %s\n", denseFile.c_str());
                ++failures;
                continue;
            }
            std::printf("%s: %d x %d, %zu colours, %zu bytes\n", denseFile.c_str(), dense.width, dense.height,
                        colours, denseBmp.size());
            if (!preview.empty() && k == 4) {
                const std::string stem = fs::path(title.file).stem().string();
                device::WritePng(preview / (stem + "_drawn_at_4x.png"), denseShown);
            }
        }
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return failures == 0 ? 0 : 1;
}
