// Drawing: device contexts, bitmaps, brushes, pens, fonts, and the primitives the game draws with.
//
// Handles are numbers that index the tables below, never pointers: a stale or foreign handle is
// simply not found, and the call fails. A window's DC keeps only its window and asks for the
// window's surface at every call. A memory DC holds its bitmap through a shared_ptr, so pixels
// never dangle whatever happens to the handles.
//
// Coordinates of a call are those of the DC (client coordinates for a window, bitmap
// coordinates for a memory DC). Each primitive moves them into bitmap coordinates as 64-bit
// numbers, clips them to the target, and only then touches pixels.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

#include "device/inspect.h"
#include "device/src/density.h"
#include "device/src/gdi.h"
#include "device/src/handheld.h"
#include "device/src/raster.h"
#include "device/src/windowing.h"
#include "device/src/windows.h"

namespace device {

namespace {

// ----- objects and their handles -----

// Stock objects have fixed handles; every other handle counts up from kFirstHandle and is never
// used twice, not even by a fresh device, so an old handle can never name a new object.
constexpr uintptr_t kStockBase = 0x0D100000;
constexpr uintptr_t kFirstHandle = 0x0D101000;
// The 1x1 monochrome bitmap every memory DC starts with; it is not one GetStockObject hands out.
constexpr uintptr_t kDefaultBitmap = kStockBase + 0x100;


constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kColorMask = 0x00FFFFFF;

// What a pen or brush puts on the pixels: a colour, or nothing (NULL_PEN, NULL_BRUSH).
struct Ink {
    bool visible = false;
    COLORREF color = 0;
};

enum class ObjectKind { Brush, Pen, Font, Bitmap };

struct GdiObject {
    ObjectKind kind;
    bool stock = false;
    Ink ink;                         // brushes and pens
    std::shared_ptr<Bitmap> bitmap;  // bitmaps
    LOGFONTW font{};                 // fonts: as asked for; the text service finds the face
};

enum class DcKind { Screen, Window, Memory };

struct DeviceContext {
    DcKind kind = DcKind::Memory;
    HWND window = nullptr;  // window DCs
    // The selected objects by handle; their inks and pixels are kept here as well, so drawing
    // needs no lookup (a selected object cannot be deleted).
    uintptr_t bitmap = 0;
    uintptr_t pen = kStockBase + BLACK_PEN;
    uintptr_t brush = kStockBase + WHITE_BRUSH;
    uintptr_t font = kStockBase + SYSTEM_FONT;
    std::shared_ptr<Bitmap> pixels;  // memory DCs: the selected bitmap
    Ink penInk{true, kBlack};
    Ink brushInk{true, kWhite};
    COLORREF textColor = kBlack;
    COLORREF backgroundColor = kWhite;
    int backgroundMode = OPAQUE;
};

struct GdiState {
    std::unordered_map<uintptr_t, GdiObject> objects;
    std::unordered_map<uintptr_t, DeviceContext> dcs;
    // Where the tests' record of window drawing goes, while they keep one.
    std::vector<std::string>* drawingRecord = nullptr;
};

// The device's system font, every DC's default: the default face, regular, 12 pixels (9 points).
// Its face name is empty: the text service then takes the device's own face.
LOGFONTW SystemFont() {
    LOGFONTW font{};
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    return font;
}

// A fresh device's objects: the stock ones.
GdiState FreshState() {
    GdiState t;
    auto stock = [&t](uintptr_t handle, ObjectKind kind, Ink ink = {}) {
        t.objects.emplace(handle, GdiObject{kind, true, ink, nullptr, {}});
    };
    stock(kStockBase + WHITE_BRUSH, ObjectKind::Brush, {true, kWhite});
    stock(kStockBase + LTGRAY_BRUSH, ObjectKind::Brush, {true, RGB(192, 192, 192)});
    stock(kStockBase + GRAY_BRUSH, ObjectKind::Brush, {true, RGB(128, 128, 128)});
    stock(kStockBase + DKGRAY_BRUSH, ObjectKind::Brush, {true, RGB(64, 64, 64)});
    stock(kStockBase + BLACK_BRUSH, ObjectKind::Brush, {true, kBlack});
    stock(kStockBase + NULL_BRUSH, ObjectKind::Brush);
    stock(kStockBase + WHITE_PEN, ObjectKind::Pen, {true, kWhite});
    stock(kStockBase + BLACK_PEN, ObjectKind::Pen, {true, kBlack});
    stock(kStockBase + NULL_PEN, ObjectKind::Pen);
    stock(kStockBase + SYSTEM_FONT, ObjectKind::Font);
    t.objects.at(kStockBase + SYSTEM_FONT).font = SystemFont();
    stock(kDefaultBitmap, ObjectKind::Bitmap);
    t.objects.at(kDefaultBitmap).bitmap = std::make_shared<Bitmap>(1, 1, 1, kBlack);
    return t;
}

GdiState& State() {
    static GdiState state = FreshState();
    return state;
}

// Handles count for the process, not for a device.
uintptr_t NewHandle() {
    static uintptr_t next = kFirstHandle;
    return next++;
}

uintptr_t Key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

template <class Handle>
Handle HandleOf(uintptr_t key) {
    return reinterpret_cast<Handle>(key);
}

GdiObject* FindObject(const void* handle) {
    auto found = State().objects.find(Key(handle));
    return found == State().objects.end() ? nullptr : &found->second;
}

GdiObject* FindObject(const void* handle, ObjectKind kind) {
    GdiObject* object = FindObject(handle);
    return object && object->kind == kind ? object : nullptr;
}

DeviceContext* FindDc(HDC dc) {
    auto found = State().dcs.find(Key(dc));
    return found == State().dcs.end() ? nullptr : &found->second;
}

uintptr_t AddObject(GdiObject object) {
    const uintptr_t handle = NewHandle();
    State().objects.emplace(handle, std::move(object));
    return handle;
}

uintptr_t AddDc(DeviceContext dc) {
    const uintptr_t handle = NewHandle();
    State().dcs.emplace(handle, std::move(dc));
    return handle;
}

bool SelectedAnywhere(uintptr_t object) {
    for (const auto& [handle, dc] : State().dcs)
        if (dc.bitmap == object || dc.pen == object || dc.brush == object || dc.font == object) return true;
    return false;
}

// A bitmap lives in one memory DC at a time; only the default bitmap is shared by all of them.
bool SelectedInOtherDc(uintptr_t bitmap, uintptr_t dc) {
    if (bitmap == kDefaultBitmap) return false;
    for (const auto& [handle, other] : State().dcs)
        if (handle != dc && other.bitmap == bitmap) return true;
    return false;
}

// ----- where drawing lands -----

Area BoundsOf(const Bitmap& bitmap) { return {0, 0, bitmap.width, bitmap.height}; }

// Whether a window is the game's: one not inside a bar, menu, dialog, message box or drop-down
// list of the device.
bool OnGameWindow(HWND handle) {
    Window* window = WindowOf(handle);
    const Window* top = window ? TopLevelOf(window) : nullptr;
    if (!top) return false;
    for (const WCHAR* deviceClass : {kMenuBarClass, kPopupClass, kDialogClass, kMessageBoxClass, kListClass})
        if (top->className == deviceClass) return false;
    return true;
}

// The screen DC has no surface of its own: it answers device questions and serves as the model
// for memory DCs, but draws nothing and reads nothing.
std::optional<Target> TargetOf(const DeviceContext& dc) {
    switch (dc.kind) {
        case DcKind::Memory:
            if (!dc.pixels) return std::nullopt;
            return Target{dc.pixels, 0, 0, BoundsOf(*dc.pixels), false};
        case DcKind::Window: {
            std::optional<WindowSurface> surface = SurfaceOfWindow(dc.window);
            if (!surface || !surface->bitmap) return std::nullopt;
            const RECT& window = surface->clip;
            const long long k = surface->bitmap->density;
            const Area clip = Intersect({window.left * k, window.top * k, window.right * k, window.bottom * k},
                                        BoundsOf(*surface->bitmap));
            return Target{surface->bitmap, surface->origin.x, surface->origin.y, clip, true, OnGameWindow(dc.window)};
        }
        case DcKind::Screen:
            break;
    }
    return std::nullopt;
}

void Record(const Target& target, const char* what, long long x, long long y) {
    if (std::vector<std::string>* record = State().drawingRecord; record && target.window)
        record->push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
}

// ----- lines -----

// Products of the exact tests below reach beyond 64 bits at the larger densities.
__extension__ typedef __int128 Wide;

// floor(a / b) for b > 0.
long long FloorDivide(Wide a, Wide b) {
    Wide q = a / b;
    if (a % b != 0 && a < 0) --q;
    return static_cast<long long>(q);
}

// One segment of a polyline in handheld coordinates of the bitmap: from (x0, y0) up to, not
// including, (x1, y1), drawn at the bitmap's own pixels with a pen one handheld pixel (k own
// pixels) wide. The line runs between the middles of the handheld pixels of its ends; each own
// pixel step along the longer axis sets a run of k pixels across it, centred on the true line
// (Bresenham's choice at k = 1, computed directly for each step). A level or upright segment is
// so exactly the k x k blocks of its handheld pixels, a slanted one is smooth. Only the steps
// inside the clip are visited, so a line reaching far off the bitmap costs nothing.
void DrawSegment(const Target& t, long long x0, long long y0, long long x1, long long y1, COLORREF color) {
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    const long long major0 = xMajor ? x0 : y0, major1 = xMajor ? x1 : y1;
    const long long minor0 = xMajor ? y0 : x0, minor1 = xMajor ? y1 : x1;
    const long long steps = std::llabs(major1 - major0), rise = std::llabs(minor1 - minor0);
    // Beyond this no surface comes near; the rounding below stays exact up to it.
    if (steps == 0 || (rise != 0 && steps > INT32_MAX)) return;
    const long long k = t.Density();
    const int majorStep = major1 > major0 ? 1 : -1, minorStep = minor1 > minor0 ? 1 : -1;
    const long long clipLow = xMajor ? t.clip.left : t.clip.top, clipHigh = xMajor ? t.clip.right : t.clip.bottom;
    const long long minorLow = xMajor ? t.clip.top : t.clip.left, minorHigh = xMajor ? t.clip.bottom : t.clip.right;

    // Step j sets the own pixel start + majorStep * j along the longer axis, j in [0, steps k).
    const long long start = major0 * k + (majorStep > 0 ? 0 : k - 1);
    long long first = majorStep > 0 ? clipLow - start : start - clipHigh + 1;
    long long last = majorStep > 0 ? clipHigh - start : start - clipLow + 1;
    first = std::max<long long>(first, 0);
    last = std::min(last, steps * k);
    for (long long j = first; j < last; ++j) {
        // How far the line has moved across, in own pixels, at the middle of step j, rounded.
        const long long offset = FloorDivide(static_cast<Wide>(2 * j + 1 - k) * rise + steps, 2 * static_cast<Wide>(steps));
        // The pen's run stays within the rows (columns) of the segment's handheld pixels.
        const long long across = std::clamp(minorStep > 0 ? minor0 * k + offset : minor0 * k - offset,
                                            std::min(minor0, minor1) * k, std::max(minor0, minor1) * k);
        if (across + k <= minorLow || across >= minorHigh) continue;
        const long long along = start + majorStep * j;
        Fill(t, xMajor ? Area{along, across, along + 1, across + k} : Area{across, along, across + k, along + 1}, color);
    }
}

// ----- ellipses -----

// Ellipses whose box is wider or taller than this draw nothing.
constexpr long long kMaxEllipseSide = 1 << 15;

// A box in the bitmap's own pixels. Pixel (x, y) belongs to the ellipse inscribed in it when
// the pixel's centre lies inside: with X = 2x + 1 - (left + right), Y = 2y + 1 - (top + bottom),
// W and H the box's sides, that is X²H² + Y²W² <= W²H², exact in integers and so symmetric.
struct EllipseBox {
    long long left, top, right, bottom;

    bool Inside(long long x, long long y) const {
        const Wide w = right - left, h = bottom - top;
        const Wide across = 2 * x + 1 - (left + right), down = 2 * y + 1 - (top + bottom);  // X and Y
        return across * across * h * h + down * down * w * w <= w * w * h * h;
    }

    // The pixels of row y inside the ellipse, [left, right) of the result; empty when none.
    // Inside pixels grow monotonically towards the middle, so the first one is searched in the
    // left half and mirrored for the right end.
    std::pair<long long, long long> Row(long long y) const {
        if (y < top || y >= bottom) return {0, 0};
        const long long pastLeftHalf = left + (right - left + 1) / 2;
        long long low = left, high = pastLeftHalf;  // searching the first inside pixel; none: high
        while (low < high) {
            const long long middle = low + (high - low) / 2;
            if (Inside(middle, y)) high = middle;
            else low = middle + 1;
        }
        if (low == pastLeftHalf) return {0, 0};
        return {low, left + right - low};
    }
};

// Paints own row y of the ellipse: the outline, `thick` pixels deep (the inside pixels with an
// outside pixel at most `thick` steps away across or down), with the pen, the rest with the
// brush. Without a pen the brush fills the outline too. The ellipse is convex, so the rows
// `thick` above and below tell all there is to know of the steps down.
void DrawEllipseRow(const Target& t, const EllipseBox& box, long long y, long long thick, const Ink& pen,
                    const Ink& brush) {
    const auto [left, right] = box.Row(y);
    if (left >= right) return;
    const auto [aboveLeft, aboveRight] = box.Row(y - thick);
    const auto [belowLeft, belowRight] = box.Row(y + thick);
    long long innerLeft = std::max({left + thick, aboveLeft, belowLeft});
    long long innerRight = std::min({right - thick, aboveRight, belowRight});
    if (aboveLeft >= aboveRight || belowLeft >= belowRight || innerLeft >= innerRight) innerLeft = innerRight = right;
    const Ink& edge = pen.visible ? pen : brush;
    if (brush.visible) Fill(t, {innerLeft, y, innerRight, y + 1}, brush.color);
    if (edge.visible) {
        Fill(t, {left, y, innerLeft, y + 1}, edge.color);
        Fill(t, {innerRight, y, right, y + 1}, edge.color);
    }
}

// ----- bitmap copies -----

// Copies the w x h own pixels at (sx, sy) of the source's bitmap to (x, y) of the
// destination's. Only pixels inside both clips move; the source may overlap the destination.
void CopyOwnPixels(const Target& to, long long dx, long long dy, long long w, long long h, const Target& from,
                   long long srcX, long long srcY) {
    const long long col0 = std::max({0LL, to.clip.left - dx, from.clip.left - srcX});
    const long long col1 = std::min({w, to.clip.right - dx, from.clip.right - srcX});
    const long long row0 = std::max({0LL, to.clip.top - dy, from.clip.top - srcY});
    const long long row1 = std::min({h, to.clip.bottom - dy, from.clip.bottom - srcY});
    if (col0 >= col1 || row0 >= row1) return;
    const size_t bytes = static_cast<size_t>(col1 - col0) * sizeof(COLORREF);
    // Within one bitmap a copy downwards must go bottom row first; memmove handles each row.
    const bool bottomUp = to.bitmap == from.bitmap && dy > srcY;
    for (long long i = 0; i < row1 - row0; ++i) {
        const long long row = bottomUp ? row1 - 1 - i : row0 + i;
        std::memmove(&to.bitmap->At(static_cast<int>(dx + col0), static_cast<int>(dy + row)),
                     &from.bitmap->At(static_cast<int>(srcX + col0), static_cast<int>(srcY + row)), bytes);
    }
}

// Each own pixel of `box` inside the target's clip, given to `put` with the pixel of `from`
// under its middle: `from`'s own pixel (srcX, srcY) lies at the box's top left. Pixels whose
// source lies outside `source` are left alone.
template <class Put>
void SampleAcrossDensities(const Target& to, const Area& box, const Bitmap& from, const Area& source, long long srcX,
                           long long srcY, Put put) {
    const long long kTo = to.Density(), kFrom = from.density;
    const Area inside = Intersect(to.clip, box);
    for (long long y = inside.top; y < inside.bottom; ++y) {
        const long long fy = srcY + ((y - box.top) * 2 + 1) * kFrom / (2 * kTo);
        if (fy < source.top || fy >= source.bottom) continue;
        for (long long x = inside.left; x < inside.right; ++x) {
            const long long fx = srcX + ((x - box.left) * 2 + 1) * kFrom / (2 * kTo);
            if (fx < source.left || fx >= source.right) continue;
            put(to.bitmap->At(static_cast<int>(x), static_cast<int>(y)),
                from.At(static_cast<int>(fx), static_cast<int>(fy)));
        }
    }
}

// A copy between bitmaps of two densities: each destination pixel takes the source pixel under
// its middle.
void CopyAcrossDensities(const Target& to, const Area& box, const Target& from, long long srcX, long long srcY) {
    SampleAcrossDensities(to, box, *from.bitmap, from.clip, srcX, srcY,
                          [](COLORREF& pixel, COLORREF source) { pixel = source; });
}

// Copies the w x h pixels at (sx, sy) of the source to (x, y) of the destination, all in DC
// coordinates.
void CopyPixels(const Target& to, long long x, long long y, long long w, long long h, const Target& from,
                long long sx, long long sy) {
    const Area box = to.ToBitmap(x, y, x + w, y + h);
    const long long kFrom = from.Density();
    const long long srcX = (sx + from.dx) * kFrom, srcY = (sy + from.dy) * kFrom;
    if (kFrom == to.Density())
        CopyOwnPixels(to, box.left, box.top, box.right - box.left, box.bottom - box.top, from, srcX, srcY);
    else
        CopyAcrossDensities(to, box, from, srcX, srcY);
}

}  // namespace

void RecordWindowDrawing(std::vector<std::string>* record) { State().drawingRecord = record; }

void FillWithColor(HDC dc, const RECT& box, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

// Own row j from the wide end, at the middle of its height, is the handheld width 2 rows - 2 (j +
// 1/2) / k across, centred on the middle of the column: the pixels whose middles lie inside.
void FillArrowhead(HDC dc, int middle, int wide, int rows, bool up, COLORREF color) {
    const DeviceContext* found = FindDc(dc);
    if (!found || rows <= 0) return;
    const std::optional<Target> target = TargetOf(*found);
    if (!target) return;
    const long long k = target->Density(), half = (k + 1) / 2;
    const long long x = middle + target->dx, y = wide + target->dy;
    const long long edge = up ? (y + 1) * k - 1 : y * k;  // the own row of the wide end
    for (long long j = 0; j < rows * k; ++j) {
        const long long row = up ? edge - j : edge + j;
        // Never wider than the wide end's handheld pixels.
        const long long left = std::max((x - rows) * k + j + half, (x - rows + 1) * k);
        const long long right = std::min((x + rows) * k - j - 1 + half, (x + rows) * k);
        Fill(*target, {left, row, right, row + 1}, color);
    }
    Finish(*target);
}

void DrawPicture(HDC dc, int x, int y, const Bitmap& picture, const RECT& part, COLORREF transparent,
                 COLORREF (*ink)(COLORREF)) {
    const DeviceContext* found = FindDc(dc);
    if (!found) return;
    const std::optional<Target> target = TargetOf(*found);
    if (!target) return;
    const long long kFrom = picture.density;
    const Area source = Intersect({part.left * kFrom, part.top * kFrom, part.right * kFrom, part.bottom * kFrom},
                                  BoundsOf(picture));
    const Area box = target->ToBitmap(x, y, static_cast<long long>(x) + (part.right - part.left),
                                      static_cast<long long>(y) + (part.bottom - part.top));
    SampleAcrossDensities(*target, box, picture, source, part.left * kFrom, part.top * kFrom,
                          [&](COLORREF& pixel, COLORREF from) {
                              if (from != transparent) pixel = ink ? ink(from) : from;
                          });
    Finish(*target);
}

std::shared_ptr<Bitmap> BitmapOf(HGDIOBJ object) {
    const GdiObject* found = FindObject(object, ObjectKind::Bitmap);
    return found ? found->bitmap : nullptr;
}

HBITMAP AdoptBitmap(std::shared_ptr<Bitmap> bitmap) {
    if (!bitmap) return nullptr;
    return HandleOf<HBITMAP>(AddObject(GdiObject{ObjectKind::Bitmap, false, {}, std::move(bitmap), {}}));
}

std::optional<TextDc> TextDcOf(HDC dc) {
    const DeviceContext* found = FindDc(dc);
    if (!found) return std::nullopt;
    TextDc text;
    text.font = State().objects.at(found->font).font;  // a selected font cannot be deleted
    text.textColor = found->textColor;
    text.backgroundColor = found->backgroundColor;
    text.backgroundMode = found->backgroundMode;
    text.target = TargetOf(*found);
    return text;
}

void ResetGdi() { State() = FreshState(); }

// The stock 1 x 1 bitmap stays as it is: it is the handheld's own.
void BringBitmapsToDensity(int density) {
    for (auto& [handle, object] : State().objects)
        if (object.kind == ObjectKind::Bitmap && !object.stock && object.bitmap) Redensify(*object.bitmap, density);
}

}  // namespace device

using namespace device;

// ----- device contexts -----

// GetDC(NULL) is the screen: a DC for device questions (GetDeviceCaps) and a model for
// CreateCompatibleDC; it draws nothing and reads CLR_INVALID.
HDC GetDC(HWND window) {
    DeviceContext dc;
    dc.kind = window ? DcKind::Window : DcKind::Screen;
    dc.window = window;
    return HandleOf<HDC>(AddDc(std::move(dc)));
}

int ReleaseDC(HWND window, HDC dc) {
    const DeviceContext* found = FindDc(dc);
    if (!found || found->kind == DcKind::Memory || found->window != window) return 0;
    State().dcs.erase(Key(dc));
    return 1;
}

HDC CreateCompatibleDC(HDC model) {
    if (model && !FindDc(model)) return nullptr;
    DeviceContext dc;
    dc.kind = DcKind::Memory;
    dc.bitmap = kDefaultBitmap;
    dc.pixels = State().objects.at(kDefaultBitmap).bitmap;
    return HandleOf<HDC>(AddDc(std::move(dc)));
}

// Deleting a DC lets go of what is selected in it. Window DCs are released, not deleted.
BOOL DeleteDC(HDC dc) {
    const DeviceContext* found = FindDc(dc);
    if (!found || found->kind != DcKind::Memory) return FALSE;
    State().dcs.erase(Key(dc));
    return TRUE;
}

// Always 32 bits a pixel, whatever the model DC holds, filled with black, at the device's
// drawing density.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (!FindDc(dc) || width <= 0 || height <= 0) return nullptr;
    // Larger than the handheld allows is refused; one that fits at 1 is held at the largest
    // density within the limit.
    if (static_cast<long long>(width) * height > kMaxBitmapPixels) return nullptr;
    const long long k = DensityWithin(width, height, DrawingDensity());
    try {
        return AdoptBitmap(std::make_shared<Bitmap>(width * k, height * k, 32, kBlack, static_cast<int>(k)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Returns the object of the same kind that was selected before, or NULL when the object cannot
// go into this DC: a bitmap only goes into a memory DC, and into one at a time.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* target = FindDc(dc);
    const GdiObject* selected = FindObject(object);
    if (!target || !selected) return nullptr;
    uintptr_t previous = 0;
    switch (selected->kind) {
        case ObjectKind::Bitmap:
            if (target->kind != DcKind::Memory || SelectedInOtherDc(Key(object), Key(dc))) return nullptr;
            previous = std::exchange(target->bitmap, Key(object));
            target->pixels = selected->bitmap;
            break;
        case ObjectKind::Brush:
            previous = std::exchange(target->brush, Key(object));
            target->brushInk = selected->ink;
            break;
        case ObjectKind::Pen:
            previous = std::exchange(target->pen, Key(object));
            target->penInk = selected->ink;
            break;
        case ObjectKind::Font:
            previous = std::exchange(target->font, Key(object));
            break;
    }
    return HandleOf<HGDIOBJ>(previous);
}

// Stock objects stay whatever is asked; an object selected in a DC is not deleted (FALSE).
BOOL DeleteObject(HGDIOBJ object) {
    const GdiObject* found = FindObject(object);
    if (!found) return FALSE;
    if (found->stock) return TRUE;
    if (SelectedAnywhere(Key(object))) return FALSE;
    State().objects.erase(Key(object));
    return TRUE;
}

// Bitmaps describe themselves as a BITMAP, fonts as the LOGFONTW they were made from; for
// anything else nothing is written.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    if (const GdiObject* font = FindObject(object, ObjectKind::Font)) {
        if (!buffer) return sizeof(LOGFONTW);
        if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
        std::memcpy(buffer, &font->font, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    const GdiObject* found = FindObject(object, ObjectKind::Bitmap);
    if (!found) return 0;
    if (!buffer) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    const Bitmap& bitmap = *found->bitmap;
    BITMAP description{};
    description.bmType = 0;
    description.bmWidth = bitmap.HandheldWidth();
    description.bmHeight = bitmap.HandheldHeight();
    description.bmWidthBytes = (description.bmWidth * bitmap.bitsPixel + 15) / 16 * 2;  // rows are whole words
    description.bmPlanes = 1;
    description.bmBitsPixel = static_cast<WORD>(bitmap.bitsPixel);
    description.bmBits = nullptr;
    std::memcpy(buffer, &description, sizeof description);
    return sizeof(BITMAP);
}

DWORD GetObjectType(HGDIOBJ object) {
    if (const DeviceContext* dc = FindDc(static_cast<HDC>(object))) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    const GdiObject* found = FindObject(object);
    if (!found) return 0;
    switch (found->kind) {
        case ObjectKind::Brush: return OBJ_BRUSH;
        case ObjectKind::Pen: return OBJ_PEN;
        case ObjectKind::Font: return OBJ_FONT;
        case ObjectKind::Bitmap: return OBJ_BITMAP;
    }
    return 0;
}

HGDIOBJ GetStockObject(int index) {
    const bool known = (index >= WHITE_BRUSH && index <= NULL_PEN) || index == SYSTEM_FONT;
    return known ? HandleOf<HGDIOBJ>(kStockBase + index) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return HandleOf<HBRUSH>(AddObject(GdiObject{ObjectKind::Brush, false, {true, color & kColorMask}, nullptr, {}}));
}

// Only keeps what was asked for, with the face name always terminated; the text service finds
// the face when the font first draws or measures.
HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) return nullptr;
    GdiObject object{ObjectKind::Font, false, {}, nullptr, *font};
    object.font.lfFaceName[LF_FACESIZE - 1] = 0;
    return HandleOf<HFONT>(AddObject(std::move(object)));
}

int GetDeviceCaps(HDC dc, int index) {
    if (!FindDc(dc)) return 0;
    const Settings& settings = DeviceSettings();
    switch (index) {
        case HORZRES: return settings.screenWidth;
        case VERTRES: return settings.screenHeight;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case COLORRES: return settings.colorBits;
        default: return 0;
    }
}

// ----- primitives -----

// Only SRCCOPY reads the source; BLACKNESS and WHITENESS fill and take no source.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    const DeviceContext* to = FindDc(destination);
    if (!to || (rop != SRCCOPY && rop != BLACKNESS && rop != WHITENESS)) return FALSE;
    const DeviceContext* from = rop == SRCCOPY ? FindDc(source) : nullptr;
    if (rop == SRCCOPY && !from) return FALSE;
    const std::optional<Target> target = TargetOf(*to);
    if (!target || width <= 0 || height <= 0) return TRUE;
    if (rop == SRCCOPY) {
        if (const std::optional<Target> origin = TargetOf(*from))
            CopyPixels(*target, x, y, width, height, *origin, sourceX, sourceY);
    } else {
        Fill(*target, target->ToBitmap(x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height),
             rop == BLACKNESS ? kBlack : kWhite);
    }
    Record(*target, "copy", x, y);
    Finish(*target);
    return TRUE;
}

// Fills with the given brush, not the selected one; right and bottom are exclusive.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    const DeviceContext* found = FindDc(dc);
    const GdiObject* ink = FindObject(brush, ObjectKind::Brush);
    if (!found || !rect || !ink) return 0;
    const std::optional<Target> target = TargetOf(*found);
    if (!target || !ink->ink.visible) return 1;
    Fill(*target, target->ToBitmap(rect->left, rect->top, rect->right, rect->bottom), ink->ink.color);
    Record(*target, "fill", rect->left, rect->top);
    Finish(*target);
    return 1;
}

// Each segment covers its first point and not its last, so inner points are drawn once, as the
// start of the next segment, and the final point is left out.
BOOL Polyline(HDC dc, const POINT* points, int count) {
    const DeviceContext* found = FindDc(dc);
    if (!found || !points || count < 2) return FALSE;
    const std::optional<Target> target = TargetOf(*found);
    if (!target || !found->penInk.visible) return TRUE;
    for (int i = 0; i + 1 < count; ++i) {
        DrawSegment(*target, points[i].x + target->dx, points[i].y + target->dy, points[i + 1].x + target->dx,
                    points[i + 1].y + target->dy, found->penInk.color);
    }
    Finish(*target);
    return TRUE;
}

// The ellipse inscribed in [left, right) x [top, bottom): it touches all four sides of the box.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    const DeviceContext* found = FindDc(dc);
    if (!found) return FALSE;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (static_cast<long long>(right) - left > kMaxEllipseSide || static_cast<long long>(bottom) - top > kMaxEllipseSide)
        return FALSE;
    const std::optional<Target> target = TargetOf(*found);
    if (!target) return TRUE;
    const Area own = target->ToBitmap(left, top, right, bottom);
    const EllipseBox box{own.left, own.top, own.right, own.bottom};
    const long long firstRow = std::max<long long>(box.top, target->clip.top);
    const long long lastRow = std::min<long long>(box.bottom, target->clip.bottom);
    for (long long y = firstRow; y < lastRow; ++y)
        DrawEllipseRow(*target, box, y, target->Density(), found->penInk, found->brushInk);
    Finish(*target);
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    const DeviceContext* found = FindDc(dc);
    if (!found) return CLR_INVALID;
    const std::optional<Target> target = TargetOf(*found);
    if (!target) return CLR_INVALID;
    const Area pixel = target->Clipped(x, y, static_cast<long long>(x) + 1, static_cast<long long>(y) + 1);
    if (pixel.Empty()) return CLR_INVALID;
    Fill(*target, pixel, color & kColorMask);
    Finish(*target);
    return color & kColorMask;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    const DeviceContext* found = FindDc(dc);
    if (!found) return CLR_INVALID;
    const std::optional<Target> target = TargetOf(*found);
    if (!target) return CLR_INVALID;
    // The pixel nearest the middle of the handheld pixel stands for it.
    const long long k = target->Density();
    const long long bx = (x + target->dx) * k + k / 2, by = (y + target->dy) * k + k / 2;
    if (!target->clip.Contains(bx, by)) return CLR_INVALID;
    return target->bitmap->At(static_cast<int>(bx), static_cast<int>(by));
}

// ----- text state (the text calls themselves read it) -----

COLORREF SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* found = FindDc(dc);
    return found ? std::exchange(found->textColor, color & kColorMask) : CLR_INVALID;
}

COLORREF GetTextColor(HDC dc) {
    const DeviceContext* found = FindDc(dc);
    return found ? found->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* found = FindDc(dc);
    return found ? std::exchange(found->backgroundColor, color & kColorMask) : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc) {
    const DeviceContext* found = FindDc(dc);
    return found ? found->backgroundColor : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    DeviceContext* found = FindDc(dc);
    if (!found || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(found->backgroundMode, mode);
}

int GetBkMode(HDC dc) {
    const DeviceContext* found = FindDc(dc);
    return found ? found->backgroundMode : 0;
}
