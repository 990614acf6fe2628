// Drawing at k pixels for each handheld pixel: where each primitive lands, how its picture
// compares with the handheld's own once each k x k block is reduced to its mean, and a change
// of density in the middle of a run.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "device/headless.h"
#include "device/inspect.h"
#include "device/src/density.h"
#include "device/src/gdi.h"
#include "device/src/windowing.h"
#include "resources/resource.h"
#include "tests/support/device_fixture.h"

namespace {

using device::Bitmap;

constexpr COLORREF kPlanted = RGB(0, 128, 255);  // what a primitive must leave alone
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr int kAcross = 40, kDown = 30;  // the memory bitmaps, in handheld pixels

int Channel(COLORREF color, int channel) { return static_cast<int>((color >> (8 * channel)) & 0xFF); }

// The picture the handheld would show: each k x k block of own pixels reduced to its mean.
Bitmap Reduced(const Bitmap& picture) {
    const int k = picture.density;
    Bitmap result(picture.HandheldWidth(), picture.HandheldHeight(), 32);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            int sums[3] = {0, 0, 0};
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx)
                    for (int c = 0; c < 3; ++c) sums[c] += Channel(picture.At(x * k + dx, y * k + dy), c);
            result.At(x, y) = RGB((sums[0] + k * k / 2) / (k * k), (sums[1] + k * k / 2) / (k * k), (sums[2] + k * k / 2) / (k * k));
        }
    return result;
}

// The handheld's picture with each pixel a k x k block: today's zoom.
Bitmap Blocks(const Bitmap& picture, int k) {
    Bitmap result(picture.width * k, picture.height * k, 32, 0, k);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) result.At(x, y) = picture.At(x / k, y / k);
    return result;
}

// The mean over the pixels of a rectangle (handheld pixels) of the largest channel difference
// between two pictures of the handheld's size, on a scale of 0 to 255.
double MeanDifference(const Bitmap& a, const Bitmap& b, RECT area) {
    long long sum = 0, count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x, ++count) {
            int largest = 0;
            for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(Channel(a.At(x, y), c) - Channel(b.At(x, y), c)));
            sum += largest;
        }
    return count ? static_cast<double>(sum) / count : 0;
}

// The own pixels outside a rectangle of handheld pixels times k that are no longer planted.
int Strays(const Bitmap& picture, RECT reach) {
    const int k = picture.density;
    int strays = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const bool inside = x >= reach.left * k && x < reach.right * k && y >= reach.top * k && y < reach.bottom * k;
            if (!inside && picture.At(x, y) != kPlanted) ++strays;
        }
    return strays;
}

void Fill(HDC dc, RECT box, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

// A memory DC with a compatible bitmap of the handheld size given, at the drawing density.
struct MemoryDc {
    MemoryDc(int across, int down, COLORREF fill) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, across, down);
        original = SelectObject(dc, bitmap);
        Fill(dc, {0, 0, across, down}, fill);
    }
    ~MemoryDc() {
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    const Bitmap& Pixels() const { return *device::BitmapOf(bitmap); }

    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ original;
};

// Four coloured quarters and a white pixel: something to copy.
void PaintSource(HDC dc) {
    Fill(dc, {0, 0, 10, 10}, RGB(255, 0, 0));
    Fill(dc, {10, 0, 20, 10}, RGB(0, 255, 0));
    Fill(dc, {0, 10, 10, 20}, RGB(0, 0, 255));
    Fill(dc, {10, 10, 20, 20}, kYellow);
    SetPixel(dc, 3, 4, RGB(255, 255, 255));
}

struct Primitive {
    const char* name;
    RECT reach;          // handheld pixels it may touch
    bool blocks;         // exactly the k x k blocks of the handheld's picture; else drawn finer
    double bound;        // of MeanDifference over the reach, reduced against the handheld's
    std::function<void(HDC)> draw;
};

void Line(HDC dc, std::vector<POINT> points) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Polyline(dc, points.data(), static_cast<int>(points.size()));
}

void Round(HDC dc, RECT box) {
    HBRUSH brush = CreateSolidBrush(kYellow);
    HGDIOBJ previous = SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, previous);
    DeleteObject(brush);
}

const std::vector<Primitive>& Primitives() {
    static const std::vector<Primitive> primitives = {
        {"FillRect", {3, 4, 17, 12}, true, 0, [](HDC dc) { Fill(dc, {3, 4, 17, 12}, RGB(255, 0, 0)); }},
        {"FillRect past the edges", {0, 0, kAcross, kDown}, true, 0, [](HDC dc) { Fill(dc, {-5, 20, 100, 100}, RGB(255, 0, 0)); }},
        {"BitBlt between memory DCs", {5, 6, 17, 15}, true, 0,
         [](HDC dc) {
             MemoryDc source(20, 20, 0);
             PaintSource(source.dc);
             BitBlt(dc, 5, 6, 12, 9, source.dc, 4, 3, SRCCOPY);
         }},
        {"SetPixel", {7, 9, 8, 10}, true, 0, [](HDC dc) { SetPixel(dc, 7, 9, RGB(255, 0, 0)); }},
        {"Polyline level and upright", {2, 3, 31, 26}, true, 0,
         [](HDC dc) { Line(dc, {{2, 3}, {30, 3}, {30, 25}, {2, 25}, {2, 4}}); }},
        {"Polyline slanted", {2, 3, 35, 28}, false, 15,
         [](HDC dc) { Line(dc, {{2, 3}, {34, 20}, {20, 27}, {2, 3}}); }},
        {"Polyline level over the whole coordinate range, steep far off", {0, 0, kAcross, kDown}, true, 0,
         [](HDC dc) {
             Line(dc, {{INT_MIN, 7}, {INT_MAX, 7}});
             Line(dc, {{26, 3}, {24, 1000000000}});
         }},
        {"Polyline steep, upwards", {10, 2, 14, 29}, false, 40, [](HDC dc) { Line(dc, {{13, 28}, {10, 2}}); }},
        {"arrowhead down", {6, 5, 13, 9}, false, 25,
         [](HDC dc) { device::FillArrowhead(dc, 9, 5, 4, false, RGB(0, 0, 0)); }},
        {"arrowhead up, tall", {14, 2, 29, 10}, false, 25,
         [](HDC dc) { device::FillArrowhead(dc, 21, 9, 8, true, RGB(0, 0, 0)); }},
        {"Ellipse", {4, 3, 34, 27}, false, 15, [](HDC dc) { Round(dc, {4, 3, 34, 27}); }},
        {"Ellipse small", {10, 10, 17, 16}, false, 40, [](HDC dc) { Round(dc, {10, 10, 17, 16}); }},
    };
    return primitives;
}

class AtDensity : public DeviceTest, public testing::WithParamInterface<int> {};

// Each primitive on a memory DC at k = 1, then at k: nothing beyond its reach times k, and its
// picture reduced is the handheld's, closely (level lines and fills exactly, and as blocks).
TEST_P(AtDensity, EachPrimitiveStaysInItsReachAndReducesToTheHandheldsPicture) {
    const int k = GetParam();
    for (const Primitive& primitive : Primitives()) {
        SCOPED_TRACE(primitive.name);
        headless::SetDrawingDensity(1);
        Bitmap handheld(1, 1, 32);
        {
            MemoryDc canvas(kAcross, kDown, kPlanted);
            primitive.draw(canvas.dc);
            handheld = canvas.Pixels();
        }
        headless::SetDrawingDensity(k);
        MemoryDc canvas(kAcross, kDown, kPlanted);
        primitive.draw(canvas.dc);
        const Bitmap& picture = canvas.Pixels();
        ASSERT_EQ(picture.density, k);
        EXPECT_EQ(Strays(picture, primitive.reach), 0);
        const double difference = MeanDifference(Reduced(picture), handheld, primitive.reach);
        EXPECT_LE(difference, primitive.bound);
        EXPECT_EQ(picture.pixels == Blocks(handheld, k).pixels, primitive.blocks) << "difference " << difference;
    }
}

// A window with a child; the child's DC draws on the window's surface, clipped to the child.
LRESULT CALLBACK Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeChild(HWND parent, RECT rect) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Plain;
    windowClass.lpszClassName = u"DensityChild";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, u"DensityChild", u"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
}

// The screen's own pixels of a rectangle of it (handheld pixels) and of everything else.
void ExpectOnlyInside(const Bitmap& before, const Bitmap& after, RECT inside) {
    const int k = after.density;
    int changedOutside = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            const bool in = x >= inside.left * k && x < inside.right * k && y >= inside.top * k && y < inside.bottom * k;
            if (!in && before.At(x, y) != after.At(x, y)) ++changedOutside;
        }
    EXPECT_EQ(changedOutside, 0);
}

// BitBlt onto a child window, reaching past it on every side: only the child's rectangle of the
// screen changes, and reduced it shows what k = 1 shows.
TEST_P(AtDensity, BitBltOntoAWindowStaysInsideTheWindow) {
    const int k = GetParam();
    const RECT child{10, 12, 50, 40};  // in the main window's client area
    const RECT onScreen{child.left, child.top + headless::kBarHeight, child.right, child.bottom + headless::kBarHeight};
    Bitmap handheld(1, 1, 32);
    for (int density : {1, k}) {
        headless::SetDrawingDensity(density);
        const HWND main = MakeMainWindow(Plain, u"DensityMain", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const HWND inner = MakeChild(main, child);
        headless::RunUntilIdle();
        const Bitmap before = device::ComposeScreen();
        ASSERT_EQ(before.density, density);
        {
            MemoryDc source(100, 100, RGB(0, 0, 0));
            PaintSource(source.dc);
            HDC dc = GetDC(inner);
            BitBlt(dc, -5, -5, 100, 100, source.dc, 0, 0, SRCCOPY);
            ReleaseDC(inner, dc);
        }
        const Bitmap& after = device::ComposeScreen();
        ExpectOnlyInside(before, after, onScreen);
        if (density == 1) {
            handheld = after;
        } else {
            EXPECT_EQ(MeanDifference(Reduced(after), handheld, onScreen), 0);
            // The test hooks read handheld pixels at every density (every other one, as each
            // read of the screen composes it).
            int misread = 0;
            for (int y = onScreen.top; y < onScreen.bottom; y += 2)
                for (int x = onScreen.left; x < onScreen.right; x += 2)
                    misread += headless::ScreenPixel(x, y) != handheld.At(x, y) ||
                               headless::WindowPixel(inner, x - onScreen.left, y - onScreen.top) != handheld.At(x, y);
            EXPECT_EQ(misread, 0);
        }
        DestroyWindow(main);
        headless::RunUntilIdle();
    }
}

// A main window with the menu bar, its pictures loaded, and two picture buttons: an enabled
// one (command 900) and a greyed one (901).
void MakeWindowWithPictureButtons() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Plain;
    windowClass.lpszClassName = u"DensityOwner";
    RegisterClassW(&windowClass);
    const HWND owner = CreateWindowExW(0, u"DensityOwner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 240, 268,
                                       nullptr, nullptr, nullptr, nullptr);
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = owner;
    info.nToolBarId = IDR_MENU_BAR;
    ASSERT_TRUE(SHCreateMenuBar(&info));
    CommandBar_AddBitmap(info.hwndMB, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, 15, 0, 0);
    TBBUTTON buttons[2] = {};
    buttons[0].iBitmap = STD_UNDO;
    buttons[0].idCommand = 900;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[1].iBitmap = STD_UNDO + 1;
    buttons[1].idCommand = 901;
    SendMessageW(info.hwndMB, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
    headless::RunUntilIdle();
}

// The menu bar's pictures at k, made at 1 before the change or at k from the start: each button
// shows the handheld's picture at the density.
TEST_P(AtDensity, TheMenuBarsPicturesAreDrawnAtTheDensity) {
    const int k = GetParam();
    MakeWindowWithPictureButtons();
    const Bitmap handheld = device::ComposeScreen();
    headless::SetDrawingDensity(k);
    headless::RunUntilIdle();
    const Bitmap changedDense = device::ComposeScreen();
    const Bitmap changed = Reduced(changedDense);
    headless::Start(root);
    headless::SetDrawingDensity(k);
    MakeWindowWithPictureButtons();
    const Bitmap fromTheStartDense = device::ComposeScreen();
    const Bitmap fromTheStart = Reduced(fromTheStartDense);
    for (UINT command : {900u, 901u}) {
        SCOPED_TRACE(command);
        const RECT button = headless::MenuBarButton(command);
        ASSERT_GT(button.right, button.left);
        EXPECT_LE(MeanDifference(changed, handheld, button), 10);
        EXPECT_LE(MeanDifference(fromTheStart, handheld, button), 10);
        // Made afresh from the artwork at the change, not its 1x picture blown up.
        int differ = 0;
        for (int y = button.top * k; y < button.bottom * k; ++y)
            for (int x = button.left * k; x < button.right * k; ++x)
                differ += changedDense.At(x, y) != fromTheStartDense.At(x, y);
        EXPECT_EQ(differ, 0) << "pixels that differ from a bar made at " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, AtDensity, testing::Values(2, 3), [](const auto& info) {
    return "k" + std::to_string(info.param);
});

// ----- a change of density in the middle of a run -----

// The game's way: a back surface made once and copied to the window at every paint.
struct Game {
    HDC back = nullptr;
    HBITMAP surface = nullptr;
    int paints = 0;
};
Game game;

LRESULT CALLBACK GameWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    BitBlt(dc, 0, 0, 240, 200, game.back, 0, 0, SRCCOPY);
    ++game.paints;
    EndPaint(window, &paint);
    return 0;
}

// Every window the player sees is at the density: none is left out of the composed screen.
void ExpectEverySurfaceAt(int k) {
    for (const device::TopLevelView& view : device::VisibleTopLevels()) EXPECT_EQ(view.bitmap->density, k);
}

using DensityChange = DeviceTest;

TEST_F(DensityChange, EveryWindowIsPaintedAnewAndTheBackSurfaceKeepsWorking) {
    game = {};
    game.back = CreateCompatibleDC(nullptr);
    game.surface = CreateCompatibleBitmap(game.back, 240, 200);
    HGDIOBJ original = SelectObject(game.back, game.surface);
    Fill(game.back, {0, 0, 240, 200}, RGB(255, 255, 255));
    Round(game.back, {20, 20, 120, 90});
    Line(game.back, {{10, 150}, {200, 110}});
    const HWND main = MakeMainWindow(GameWindow, u"DensityGame");
    // A second top-level window over it, as a dialog is.
    const HWND box = CreateWindowExW(0, u"DensityGame", u"", WS_POPUP | WS_VISIBLE, 30, 120, 150, 100, nullptr, nullptr,
                                     nullptr, nullptr);
    headless::RunUntilIdle();
    const Bitmap handheld = device::ComposeScreen();
    const RECT below{0, headless::kBarHeight, 240, 320};  // the navigation bar's text is not ours to judge

    for (int k : {3, 2}) {
        SCOPED_TRACE("k = " + std::to_string(k));
        const int paints = game.paints;
        headless::SetDrawingDensity(k);
        headless::RunUntilIdle();
        EXPECT_GE(game.paints, paints + 2);  // both windows
        ExpectEverySurfaceAt(k);
        const Bitmap& screen = device::ComposeScreen();
        ASSERT_EQ(screen.density, k);
        ASSERT_EQ(screen.HandheldWidth(), 240);
        // Grown from 1 to 3 and shrunk from 3 to 2, every block of the back surface stays whole.
        EXPECT_EQ(MeanDifference(Reduced(screen), handheld, below), 0);
        BITMAP description{};
        GetObjectW(game.surface, sizeof description, &description);
        EXPECT_EQ(description.bmWidth, 240);
        EXPECT_EQ(description.bmHeight, 200);
    }

    // The back surface is still drawn on and copied at the new density.
    Fill(game.back, {0, 0, 10, 10}, RGB(255, 0, 0));
    InvalidateRect(main, nullptr, FALSE);
    headless::RunUntilIdle();
    const Bitmap& screen = device::ComposeScreen();
    EXPECT_EQ(screen.At(2 * 5, 2 * (headless::kBarHeight + 5)), RGB(255, 0, 0));

    // Back at 1, the screen is the handheld's to the pixel, but for the red corner.
    Fill(game.back, {0, 0, 10, 10}, RGB(255, 255, 255));
    headless::SetDrawingDensity(1);
    headless::RunUntilIdle();
    EXPECT_EQ(MeanDifference(device::ComposeScreen(), handheld, {0, 0, 240, 320}), 0);
    DestroyWindow(box);
    SelectObject(game.back, original);
    DeleteObject(game.surface);
    DeleteDC(game.back);
}

// A message box open at the change is painted anew at the new density, as is its owner; once
// it is closed the owner shows as before.
TEST_F(DensityChange, AMessageBoxOpenAtTheChangeIsPaintedAnew) {
    game = {};
    game.back = CreateCompatibleDC(nullptr);
    game.surface = CreateCompatibleBitmap(game.back, 240, 200);
    HGDIOBJ original = SelectObject(game.back, game.surface);
    Fill(game.back, {0, 0, 240, 200}, RGB(0, 128, 0));
    const HWND main = MakeMainWindow(GameWindow, u"DensityGame");
    int ownerPaints = 0;
    bool boxAtThree = false;
    headless::WhenIdle([&] {
        ownerPaints = game.paints;
        headless::SetDrawingDensity(3);
    });
    headless::WhenIdle([&] {
        ExpectEverySurfaceAt(3);
        EXPECT_GT(game.paints, ownerPaints);
        const HWND box = GetActiveWindow();
        boxAtThree = box != main && device::ComposeScreen().density == 3;
        SendMessageW(box, WM_COMMAND, IDOK, 0);
    });
    MessageBoxW(main, u"Sure?", u"Question", MB_OK);
    EXPECT_TRUE(boxAtThree);
    headless::RunUntilIdle();
    ExpectEverySurfaceAt(3);
    const Bitmap& screen = device::ComposeScreen();
    EXPECT_EQ(screen.At(3 * 120, 3 * 200), RGB(0, 128, 0));
    SelectObject(game.back, original);
    DeleteObject(game.surface);
    DeleteDC(game.back);
}

// Shrinking takes the mean of each block; growing by a whole factor copies blocks.
TEST_F(DensityChange, ShrinkingTakesTheMeanOfEachBlockAndGrowingCopiesBlocks) {
    headless::SetDrawingDensity(2);
    MemoryDc canvas(2, 1, 0);
    Bitmap& pixels = *device::BitmapOf(canvas.bitmap);
    // A checker of black and white in the first handheld pixel, red and blue in the second.
    pixels.At(0, 0) = pixels.At(1, 1) = RGB(0, 0, 0);
    pixels.At(1, 0) = pixels.At(0, 1) = RGB(255, 255, 255);
    pixels.At(2, 0) = pixels.At(2, 1) = RGB(255, 0, 0);
    pixels.At(3, 0) = pixels.At(3, 1) = RGB(0, 0, 255);
    headless::SetDrawingDensity(1);
    ASSERT_EQ(pixels.width, 2);
    EXPECT_EQ(pixels.At(0, 0), RGB(128, 128, 128));
    EXPECT_EQ(pixels.At(1, 0), RGB(128, 0, 128));
    headless::SetDrawingDensity(3);
    ASSERT_EQ(pixels.width, 6);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(pixels.At(x, y), x < 3 ? RGB(128, 128, 128) : RGB(128, 0, 128));
}

// No bitmap outgrows the handheld's limit at a density: too large at 1 is refused at every
// density (and no size overflows the reckoning), and a size that fits at 1 but not at k is held
// at the largest density within the limit.
TEST_F(DensityChange, BitmapsStayWithinTheLimitAtEveryDensity) {
    for (const int k : {1, 2, 8}) {
        headless::SetDrawingDensity(k);
        HDC dc = CreateCompatibleDC(nullptr);
        for (const SIZE& size : {SIZE{1 << 20, 1 << 20}, SIZE{INT_MAX, INT_MAX}, SIZE{INT_MAX, 2}})
            EXPECT_EQ(CreateCompatibleBitmap(dc, size.cx, size.cy), nullptr) << size.cx << "x" << size.cy << " at " << k;
        DeleteDC(dc);
    }
    const struct {
        long long width, height;
        int asked, held;
    } cases[] = {
        {240, 320, 8, 8},       // the screen: well within
        {1024, 1024, 8, 8},     // 2^26 pixels at 8: just within
        {1025, 1024, 8, 7},     // just beyond at 8
        {8192, 8192, 8, 1},     // the limit itself at 1
        {8192, 8193, 2, 1},     // beyond even at 1: kept at 1, for the caller to refuse
        {INT_MAX, INT_MAX, 8, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(device::DensityWithin(c.width, c.height, c.asked), c.held) << c.width << "x" << c.height;
}

}  // namespace
