// Drawing on memory DCs: pixel pictures of the primitives, and the rules of handles and objects.
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "device/inspect.h"
#include "tests/device/pictures.h"
#include "tests/support/device_fixture.h"

namespace {

using device::Canvas;

// Checks drawing on small memory bitmaps, then the life of DCs and the objects selected into them.
// A picture test makes a Canvas, draws on it, turns its pixels into letters through kPalette and
// compares them with the expected rows. The handle tests look at return values instead, since a
// refused call must report failure and leave the pixels alone. Order matters throughout: a brush
// or bitmap that is still selected cannot be deleted, so tests put the previous object back first.
// Calling headless::Start again makes a new device, on which earlier handles mean nothing.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// A background on which both black and white pixels show, for the cases that draw white or must
// tell untouched pixels from copied ones.
constexpr COLORREF kGrey = RGB(192, 192, 192);

// The letters of the pictures below.
const Palette kPalette = {
    {'.', kWhite},           {'#', kBlack},           {':', kGrey},
    {'r', RGB(255, 0, 0)},   {'g', RGB(0, 255, 0)},   {'b', RGB(0, 0, 255)},
    {'y', RGB(255, 255, 0)}, {'c', RGB(0, 255, 255)}, {'m', RGB(255, 0, 255)},
};

// GetStockObject returns an untyped handle, and FillRect wants an HBRUSH. The index must be that
// of a brush, since the cast checks nothing.
HBRUSH Stock(int index) { return static_cast<HBRUSH>(GetStockObject(index)); }

using Drawing = DeviceTest;

// ----- FillRect -----

TEST_F(Drawing, FillRectCoversLeftTopUpToRightBottomClipped) {
    struct Case {
        const char* name;
        RECT rect;
        std::optional<COLORREF> brush;  // nothing: NULL_BRUSH
        Rows expected;
    };
    // The rectangle {1, 1, 4, 3} covers columns 1 to 3 and rows 1 to 2. With {-2, -3, 2, 2} only
    // columns 0 and 1 of rows 0 and 1 are left after clipping. The width of the whole coordinate
    // range does not fit an int, so that case fails if a size is computed in int before clipping.
    const std::vector<Case> cases = {
        {"right and bottom exclusive", {1, 1, 4, 3}, RGB(0, 0, 0), {"......", ".###..", ".###..", "......"}},
        {"negative origin", {-2, -3, 2, 2}, RGB(0, 0, 0), {"##....", "##....", "......", "......"}},
        {"past right and bottom", {4, 2, 100, 100}, RGB(0, 0, 0), {"......", "......", "....##", "....##"}},
        {"whole coordinate range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, RGB(0, 0, 0), Rows(4, "######")},
        {"empty", {2, 1, 2, 3}, RGB(0, 0, 0), Rows(4, "......")},
        {"inverted", {4, 3, 1, 1}, RGB(0, 0, 0), Rows(4, "......")},
        {"solid colour", {0, 0, 1, 4}, RGB(255, 0, 0), Rows(4, "r.....")},
        {"null brush", {0, 0, 6, 4}, std::nullopt, Rows(4, "......")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(6, 4);
        SelectObject(canvas.dc, Stock(GRAY_BRUSH));  // the selected brush plays no part
        HBRUSH brush = c.brush ? CreateSolidBrush(*c.brush) : Stock(NULL_BRUSH);
        // Success is expected for the empty, inverted and null brush cases too: having nothing to
        // paint is not an error.
        EXPECT_NE(FillRect(canvas.dc, &c.rect, brush), 0);
        EXPECT_EQ(Picture(canvas, kPalette), Joined(c.expected));
        // For the null brush case this is a stock object, which DeleteObject accepts and leaves in
        // place, so both kinds of brush can take the same path.
        DeleteObject(brush);
    }
}

// ----- Polyline -----

TEST_F(Drawing, PolylineSegmentsCoverTheirFirstPointNotTheirLast) {
    struct Case {
        const char* name;
        std::vector<POINT> points;
        int pen;
        Rows expected;
    };
    // The shallow slope shows the rounding: at column x the row is 2x/7 to the nearest, so columns
    // 0 and 1 give row 0, columns 2 to 5 give row 1 and column 6 gives row 2, while the end point
    // at column 7 is left out. In the closed square each corner starts a segment, so no corner is
    // missing. The steep line moves two columns over a billion rows, so it stays in column 6 for
    // the three rows that are visible.
    const std::vector<Case> cases = {
        {"horizontal", {{1, 1}, {5, 1}}, BLACK_PEN, {"........", ".####...", "........", "........", "........", "........"}},
        {"vertical upwards", {{3, 5}, {3, 1}}, BLACK_PEN, {"........", "........", "...#....", "...#....", "...#....", "...#...."}},
        {"diagonal", {{0, 0}, {4, 4}}, BLACK_PEN, {"#.......", ".#......", "..#.....", "...#....", "........", "........"}},
        {"shallow slope", {{0, 0}, {7, 2}}, BLACK_PEN, {"##......", "..####..", "......#.", "........", "........", "........"}},
        {"inner corner drawn", {{1, 1}, {5, 1}, {5, 4}}, BLACK_PEN, {"........", ".#####..", ".....#..", ".....#..", "........", "........"}},
        {"closed square", {{1, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 1}}, BLACK_PEN, {"........", ".####...", ".#..#...", ".#..#...", ".####...", "........"}},
        {"through from outside", {{-3, 2}, {20, 2}}, BLACK_PEN, {"........", "........", "########", "........", "........", "........"}},
        {"whole coordinate range", {{INT_MIN, 3}, {INT_MAX, 3}}, BLACK_PEN, {"........", "........", "........", "########", "........", "........"}},
        {"diagonal from outside", {{-2, -2}, {3, 3}}, BLACK_PEN, {"#.......", ".#......", "..#.....", "........", "........", "........"}},
        {"long steep line off the bottom", {{6, 3}, {4, 1000000000}}, BLACK_PEN, {"........", "........", "........", "......#.", "......#.", "......#."}},
        {"zero length", {{2, 2}, {2, 2}}, BLACK_PEN, Rows(6, "........")},
        {"white pen", {{0, 0}, {3, 0}}, WHITE_PEN, {"...:::::", "::::::::", "::::::::", "::::::::", "::::::::", "::::::::"}},
        {"null pen", {{0, 0}, {7, 0}}, NULL_PEN, Rows(6, "........")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // White on white would not show, so the white pen gets a grey background; the other pens
        // draw on white.
        Canvas canvas(8, 6, c.pen == WHITE_PEN ? kGrey : kWhite);
        SelectObject(canvas.dc, GetStockObject(c.pen));
        // A line of zero length and a null pen also succeed, although neither sets a pixel.
        EXPECT_TRUE(Polyline(canvas.dc, c.points.data(), static_cast<int>(c.points.size())));
        EXPECT_EQ(Picture(canvas, kPalette), Joined(c.expected));
    }
}

TEST_F(Drawing, PolylineNeedsTwoPoints) {
    Canvas canvas(4, 4);
    const POINT points[] = {{0, 0}, {3, 3}};
    // The array holds two points, so it is the count of one that is refused here; the next call
    // has a good count but no array.
    EXPECT_FALSE(Polyline(canvas.dc, points, 1));
    EXPECT_FALSE(Polyline(canvas.dc, nullptr, 2));
    EXPECT_EQ(Picture(canvas, kPalette), Joined(Rows(4, "....")));
}

// ----- Ellipse -----

TEST_F(Drawing, EllipseOutlinesWithThePenAndFillsWithTheBrush) {
    struct Case {
        const char* name;
        RECT box;
        int pen;                        // a stock pen
        std::optional<COLORREF> brush;  // nothing: NULL_BRUSH
        Rows expected;
    };
    // The box {1, 1, 7, 7} holds the pixels 1 to 6 in both directions, its right and bottom being
    // exclusive as in FillRect. Two cases share this picture, because an inverted box must give
    // the same shape as the box with its corners in order.
    const Rows round = {"........", "..####..", ".#rrrr#.", ".#rrrr#.", ".#rrrr#.", ".#rrrr#.", "..####..", "........"};
    // Without a pen the fill takes over the pixels of the outline, so the shape keeps its size. A
    // box of one pixel is all outline and shows no brush colour. A box without width draws
    // nothing, yet the call still succeeds.
    const std::vector<Case> cases = {
        {"six by six", {1, 1, 7, 7}, BLACK_PEN, RGB(255, 0, 0), round},
        {"inverted box", {7, 7, 1, 1}, BLACK_PEN, RGB(255, 0, 0), round},
        {"wide box", {0, 2, 8, 6}, BLACK_PEN, RGB(255, 0, 0),
         {"........", "........", ".######.", "#rrrrrr#", "#rrrrrr#", ".######.", "........", "........"}},
        {"null brush", {1, 1, 7, 7}, BLACK_PEN, std::nullopt,
         {"........", "..####..", ".#....#.", ".#....#.", ".#....#.", ".#....#.", "..####..", "........"}},
        {"null pen", {1, 1, 7, 7}, NULL_PEN, RGB(255, 0, 0),
         {"........", "..rrrr..", ".rrrrrr.", ".rrrrrr.", ".rrrrrr.", ".rrrrrr.", "..rrrr..", "........"}},
        {"one pixel", {3, 3, 4, 4}, BLACK_PEN, RGB(255, 0, 0),
         {"........", "........", "........", "...#....", "........", "........", "........", "........"}},
        {"empty box", {3, 3, 3, 7}, BLACK_PEN, RGB(255, 0, 0), Rows(8, "........")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 8);
        HBRUSH brush = c.brush ? CreateSolidBrush(*c.brush) : Stock(NULL_BRUSH);
        SelectObject(canvas.dc, GetStockObject(c.pen));
        HGDIOBJ previous = SelectObject(canvas.dc, brush);
        EXPECT_TRUE(Ellipse(canvas.dc, c.box.left, c.box.top, c.box.right, c.box.bottom));
        EXPECT_EQ(Picture(canvas, kPalette), Joined(c.expected));
        // The brush has to leave the DC before it is deleted, because DeleteObject refuses an
        // object that is still selected.
        SelectObject(canvas.dc, previous);
        DeleteObject(brush);
    }
}

// The shapes the game draws must be round: symmetric, closed, filling their box and no more.
TEST_F(Drawing, EllipseIsSymmetricClosedAndFillsExactlyItsBox) {
    // Odd and even sizes are both here, since an odd size has a middle row or column and an even
    // one does not, and the last three boxes are not square.
    const std::vector<SIZE> sizes = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}, {8, 8}, {11, 11},
                                     {25, 25}, {30, 30}, {35, 35}, {9, 4}, {25, 30}, {35, 12}};
    // A border of untouched pixels around the box. It makes drawing outside the box visible, and
    // it lets the neighbour checks below look one step past the edge and still find a real pixel.
    constexpr int kMargin = 2;
    for (const SIZE& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.cx << "x" << size.cy);
        const int w = size.cx, h = size.cy;
        Canvas canvas(w + 2 * kMargin, h + 2 * kMargin);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ previous = SelectObject(canvas.dc, red);
        ASSERT_TRUE(Ellipse(canvas.dc, kMargin, kMargin, kMargin + w, kMargin + h));
        // Takes coordinates relative to the box, so (0, 0) is its top left pixel and -1 or -2 lies
        // in the margin.
        auto at = [&](int x, int y) { return LetterOf(GetPixel(canvas.dc, kMargin + x, kMargin + y), kPalette); };

        // The outline must touch all four sides, or the shape would be smaller than its box. In
        // the 1x1 case a single pixel sets all four flags.
        bool top = false, bottom = false, left = false, right = false;
        for (int x = 0; x < w; ++x) {
            top |= at(x, 0) == '#';
            bottom |= at(x, h - 1) == '#';
        }
        for (int y = 0; y < h; ++y) {
            left |= at(0, y) == '#';
            right |= at(w - 1, y) == '#';
        }
        EXPECT_TRUE(top && bottom && left && right) << Picture(canvas, kPalette);

        for (int y = -kMargin; y < h + kMargin; ++y)
            for (int x = -kMargin; x < w + kMargin; ++x) {
                const char pixel = at(x, y);
                if (x < 0 || y < 0 || x >= w || y >= h) {
                    ASSERT_EQ(pixel, '.') << "outside the box at " << x << "," << y << Picture(canvas, kPalette);
                    continue;
                }
                // In a box 8 wide, column 1 is compared with column 6. The margin has already been
                // dealt with above, so the mirrored position stays inside the box.
                ASSERT_EQ(pixel, at(w - 1 - x, y)) << "left/right at " << x << "," << y << Picture(canvas, kPalette);
                ASSERT_EQ(pixel, at(x, h - 1 - y)) << "top/bottom at " << x << "," << y << Picture(canvas, kPalette);
                // Swapping x and y only makes sense in a square; in a 9x4 box it would compare
                // pixels that have no reason to match.
                if (w == h) {
                    ASSERT_EQ(pixel, at(y, x)) << "diagonal at " << x << "," << y << Picture(canvas, kPalette);
                }
                // Only fill pixels are followed, as outline pixels may border the background. The
                // four direct neighbours are enough: the outline may step diagonally, so a fill
                // pixel can have background at its corner and still be enclosed.
                if (pixel != 'r') continue;
                // The fill never meets the outside: the outline is closed.
                for (const POINT& n : {POINT{x - 1, y}, POINT{x + 1, y}, POINT{x, y - 1}, POINT{x, y + 1}}) {
                    ASSERT_NE(at(n.x, n.y), '.') << "leak at " << x << "," << y << Picture(canvas, kPalette);
                }
            }
        SelectObject(canvas.dc, previous);
        DeleteObject(red);
    }
}

TEST_F(Drawing, EllipseCutByTheBitmapEdgeKeepsItsShape) {
    // Each box drawn on a small bitmap, where it is cut, and shifted onto a large one, where it is
    // whole: the small bitmap must show exactly the matching part of the whole shape.
    constexpr int kShift = 8;
    // The first box is cut at the left and top, the second at the right and bottom, and the third,
    // 17 wide, at both left and right. Moved by kShift they all fit the 24x24 bitmap; the third,
    // for example, then spans columns 3 to 19.
    const std::vector<RECT> boxes = {{-3, -2, 6, 7}, {4, 5, 13, 14}, {-5, 1, 12, 6}};
    for (const RECT& box : boxes) {
        SCOPED_TRACE(testing::Message() << box.left << "," << box.top << "," << box.right << "," << box.bottom);
        Canvas cut(8, 8), whole(8 + 2 * kShift, 8 + 2 * kShift);
        ASSERT_TRUE(Ellipse(cut.dc, box.left, box.top, box.right, box.bottom));
        ASSERT_TRUE(Ellipse(whole.dc, box.left + kShift, box.top + kShift, box.right + kShift, box.bottom + kShift));
        Canvas part(8, 8);
        // Takes the 8x8 window of the large bitmap that starts at the shift, which is where the
        // small bitmap would lie on it.
        ASSERT_TRUE(BitBlt(part.dc, 0, 0, 8, 8, whole.dc, kShift, kShift, SRCCOPY));
        EXPECT_EQ(Picture(cut, kPalette), Picture(part, kPalette));
    }
}

// ----- BitBlt -----

TEST_F(Drawing, BitBltCopiesWhatLiesInsideBothBitmaps) {
    const Rows source = {"rgby", "cm#b", "yrgc"};
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy;
        DWORD rop;
        Rows expected;
    };
    // A pixel is copied only if it lies inside both bitmaps, and the pairing of source and
    // destination must survive the clipping. With the source starting at (-1, -1), destination (1,
    // 1) receives source (0, 0), and the 4x3 size leaves room for three columns and two rows. In
    // the case larger than both, -10 against -11 again puts the source one pixel right and down.
    // Everything not covered stays grey.
    const std::vector<Case> cases = {
        {"whole source", 1, 1, 4, 3, 0, 0, SRCCOPY, {"::::::", ":rgby:", ":cm#b:", ":yrgc:", "::::::"}},
        {"part of the source", 2, 0, 2, 2, 1, 1, SRCCOPY, {"::m#::", "::rg::", "::::::", "::::::", "::::::"}},
        {"negative destination", -2, -1, 4, 3, 0, 0, SRCCOPY, {"#b::::", "gc::::", "::::::", "::::::", "::::::"}},
        {"past the destination edge", 4, 3, 4, 3, 0, 0, SRCCOPY, {"::::::", "::::::", "::::::", "::::rg", "::::cm"}},
        {"source before its origin", 0, 0, 4, 3, -1, -1, SRCCOPY, {"::::::", ":rgb::", ":cm#::", "::::::", "::::::"}},
        {"source past its edge", 0, 0, 4, 3, 2, 1, SRCCOPY, {"#b::::", "gc::::", "::::::", "::::::", "::::::"}},
        {"larger than both", -10, -10, 100, 100, -11, -11, SRCCOPY, {"::::::", ":rgby:", ":cm#b:", ":yrgc:", "::::::"}},
        {"zero width", 1, 1, 0, 3, 0, 0, SRCCOPY, Rows(5, "::::::")},
        {"blackness", 1, 1, 3, 2, 0, 0, BLACKNESS, {"::::::", ":###::", ":###::", "::::::", "::::::"}},
        {"whiteness clipped", 4, -1, 5, 3, 0, 0, WHITENESS, {"::::..", "::::..", "::::::", "::::::", "::::::"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas from(4, 3), to(6, 5, kGrey);
        Paint(from, source, kPalette);
        // The two fills get no source DC, which shows that they do not need one. Copying nothing,
        // as with zero width, still counts as success.
        EXPECT_TRUE(BitBlt(to.dc, c.x, c.y, c.w, c.h, c.rop == SRCCOPY ? from.dc : nullptr, c.sx, c.sy, c.rop));
        EXPECT_EQ(Picture(to, kPalette), Joined(c.expected));
        // The source must come through unchanged, whatever was clipped.
        EXPECT_EQ(Picture(from, kPalette), Joined(source));
    }
}

TEST_F(Drawing, BitBltWithinOneBitmapCopiesAsIfThroughACopy) {
    const Rows start = {"rgby.", "cm#b.", "yrgc.", "....."};
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy;
        Rows expected;
    };
    // No single copying order passes all of these. Moving one pixel right along a row from left to
    // right would read pixels just written and smear the first, giving "rrrrr" instead of "rrgby",
    // while moving up and left needs the opposite order from moving down and right.
    const std::vector<Case> cases = {
        {"down and right", 1, 1, 4, 3, 0, 0, {"rgby.", "crgby", "ycm#b", ".yrgc"}},
        {"up and left", 0, 0, 4, 3, 1, 1, {"m#b..", "rgc..", ".....", "....."}},
        {"right along a row", 1, 0, 4, 1, 0, 0, {"rrgby", "cm#b.", "yrgc.", "....."}},
        {"onto itself", 0, 0, 5, 4, 0, 0, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(5, 4);
        Paint(canvas, start, kPalette);
        EXPECT_TRUE(BitBlt(canvas.dc, c.x, c.y, c.w, c.h, canvas.dc, c.sx, c.sy, SRCCOPY));
        EXPECT_EQ(Picture(canvas, kPalette), Joined(c.expected));
    }
}

TEST_F(Drawing, BitBltRefusesUnknownOperationsAndMissingSources) {
    Canvas from(2, 2, kBlack), to(2, 2);
    // Here the source is good and only the operation code is refused; in the next call the
    // operation is good but it needs a source and has none.
    EXPECT_FALSE(BitBlt(to.dc, 0, 0, 2, 2, from.dc, 0, 0, 0x00EE0086));
    EXPECT_FALSE(BitBlt(to.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(Picture(to, kPalette), Joined({"..", ".."}));
}

TEST_F(Drawing, SetPixelAndGetPixelStayInsideTheBitmap) {
    Canvas canvas(3, 2);
    EXPECT_EQ(SetPixel(canvas.dc, 2, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(canvas.dc, 2, 1), RGB(1, 2, 3));
    // A 3x2 bitmap has columns 0 to 2 and rows 0 to 1, so the first four points lie one step past
    // each edge. The last would overflow an int offset if it were computed before the range check.
    for (const POINT& p : {POINT{-1, 0}, POINT{3, 0}, POINT{0, -1}, POINT{0, 2}, POINT{INT_MAX, INT_MAX}}) {
        // CLR_INVALID is not a colour that RGB can make, so a failure cannot be mistaken for the
        // black that was asked for.
        EXPECT_EQ(SetPixel(canvas.dc, p.x, p.y, RGB(0, 0, 0)), CLR_INVALID);
        EXPECT_EQ(GetPixel(canvas.dc, p.x, p.y), CLR_INVALID);
    }
}

// ----- objects, handles and DCs -----

using DrawingObjects = DeviceTest;

TEST_F(DrawingObjects, SelectObjectReturnsThePreviousObjectOfItsKind) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);

    // A DC keeps a pen, a brush, a font and a bitmap side by side, and SelectObject swaps the one
    // of the same kind. The kinds are mixed on purpose: selecting red must return the white brush
    // and not the pen chosen just before. The first return of each kind also shows what a new DC
    // starts with.
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), GetStockObject(NULL_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), red);

    // A memory DC starts with a 1x1 bitmap of its own.
    HGDIOBJ initial = SelectObject(dc, bitmap);
    ASSERT_EQ(GetObjectType(initial), static_cast<DWORD>(OBJ_BITMAP));
    BITMAP description{};
    ASSERT_EQ(GetObjectW(initial, sizeof description, &description), static_cast<int>(sizeof description));
    EXPECT_EQ(description.bmWidth, 1);
    EXPECT_EQ(description.bmHeight, 1);
    // Putting the first bitmap back frees the other one, just as selecting the black brush freed
    // red, so both can be deleted at the end.
    EXPECT_EQ(SelectObject(dc, initial), bitmap);

    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(DrawingObjects, ABitmapIsInOneMemoryDcAtATime) {
    HDC screen = GetDC(nullptr);
    HDC first = CreateCompatibleDC(screen), second = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);

    // The returned bitmap has to be kept, since selecting it again is how the DC is made to give
    // up the new one.
    HGDIOBJ initial = SelectObject(first, bitmap);
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr);  // never into a window's DC
    EXPECT_FALSE(DeleteObject(bitmap));                // still selected
    EXPECT_NE(GetPixel(first, 1, 1), CLR_INVALID);     // and still there

    // The same selection that was refused above succeeds once the first DC has let go.
    SelectObject(first, initial);
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    EXPECT_TRUE(DeleteDC(second));  // lets go of the bitmap
    EXPECT_TRUE(DeleteObject(bitmap));

    // A selected brush is protected from deletion like a bitmap, and selecting any other brush
    // releases it.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(first, brush);
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(first, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));

    DeleteDC(first);
    ReleaseDC(nullptr, screen);
}

TEST_F(DrawingObjects, StaleAndForeignHandlesFailCleanly) {
    HDC deletedDc = CreateCompatibleDC(nullptr);
    HBITMAP deletedBitmap = CreateCompatibleBitmap(deletedDc, 2, 2);
    HBRUSH deletedBrush = CreateSolidBrush(RGB(1, 2, 3));
    DeleteObject(deletedBitmap);
    DeleteObject(deletedBrush);
    DeleteDC(deletedDc);
    // Made after the deletions, as is the canvas. If a new object were given the value of a
    // deleted handle, that old handle would be live again and the checks below would fail.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));

    Canvas canvas(2, 2);
    const RECT rect{0, 0, 2, 2};
    const POINT line[] = {{0, 0}, {2, 2}};
    // Four ways to be wrong: a DC already deleted, a live handle of another kind, a number that
    // was not handed out, and null. Each function reports failure in its own way: null, zero,
    // FALSE or CLR_INVALID.
    for (HDC dc : {deletedDc, reinterpret_cast<HDC>(brush), reinterpret_cast<HDC>(0x1234), static_cast<HDC>(nullptr)}) {
        SCOPED_TRACE(testing::Message() << "DC " << dc);
        EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);
        EXPECT_EQ(FillRect(dc, &rect, brush), 0);
        EXPECT_FALSE(Polyline(dc, line, 2));
        EXPECT_FALSE(Ellipse(dc, 0, 0, 2, 2));
        EXPECT_FALSE(BitBlt(dc, 0, 0, 2, 2, canvas.dc, 0, 0, SRCCOPY));
        // The target is good here, so this checks the source handle by itself.
        EXPECT_FALSE(BitBlt(canvas.dc, 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
        EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
        EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
        EXPECT_EQ(GetBkColor(dc), CLR_INVALID);
        EXPECT_EQ(SetBkMode(dc, TRANSPARENT), 0);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
        EXPECT_EQ(CreateCompatibleBitmap(dc, 2, 2), nullptr);
        EXPECT_FALSE(DeleteDC(dc));
        EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    }
    // The canvas DC is alive, but a DC can be neither selected nor removed with DeleteObject. The
    // checks after this loop go on using it, so the refusal must leave it working.
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(deletedBitmap), static_cast<HGDIOBJ>(deletedBrush),
                           static_cast<HGDIOBJ>(canvas.dc), reinterpret_cast<HGDIOBJ>(0x1234)}) {
        SCOPED_TRACE(testing::Message() << "object " << object);
        BITMAP description{};
        EXPECT_EQ(SelectObject(canvas.dc, object), nullptr);
        EXPECT_FALSE(DeleteObject(object));
        EXPECT_EQ(GetObjectW(object, sizeof description, &description), 0);
        EXPECT_EQ(device::BitmapOf(object), nullptr);
    }
    EXPECT_EQ(FillRect(canvas.dc, &rect, deletedBrush), 0);
    EXPECT_EQ(GetObjectType(deletedBitmap), 0u);
    EXPECT_EQ(GetObjectType(deletedDc), 0u);
    // The canvas is still white, so none of the refused calls drew on it.
    EXPECT_EQ(Picture(canvas, kPalette), Joined({"..", ".."}));
    DeleteObject(brush);
}

TEST_F(DrawingObjects, AFreshDeviceForgetsTheHandlesOfTheLastOne) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The objects are left undeleted on purpose: starting a device anew must make their handles
    // invalid, even on the same root. Stock objects are there again at once.
    headless::Start(root);
    EXPECT_EQ(GetObjectType(dc), 0u);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

TEST_F(DrawingObjects, StockObjectsSurviveDeleteObject) {
    const std::vector<std::pair<int, DWORD>> stock = {
        {WHITE_BRUSH, OBJ_BRUSH}, {LTGRAY_BRUSH, OBJ_BRUSH}, {GRAY_BRUSH, OBJ_BRUSH}, {DKGRAY_BRUSH, OBJ_BRUSH},
        {BLACK_BRUSH, OBJ_BRUSH}, {NULL_BRUSH, OBJ_BRUSH},   {WHITE_PEN, OBJ_PEN},    {BLACK_PEN, OBJ_PEN},
        {NULL_PEN, OBJ_PEN},      {SYSTEM_FONT, OBJ_FONT},
    };
    for (const auto& [index, type] : stock) {
        SCOPED_TRACE(index);
        HGDIOBJ object = GetStockObject(index);
        // Deleting a stock object reports success but does nothing, so code that deletes whatever
        // brush it holds needs no special case.
        EXPECT_TRUE(DeleteObject(object));
        EXPECT_EQ(GetStockObject(index), object);
        EXPECT_EQ(GetObjectType(object), type);
    }
    for (int unknown : {-1, 9, 12, 100}) EXPECT_EQ(GetStockObject(unknown), nullptr) << unknown;

    // One pixel for each grey below: entry 2 fills {2, 0, 3, 1}, so a wrong shade shows up at its
    // own index.
    Canvas canvas(4, 1);
    const std::vector<std::pair<int, COLORREF>> greys = {
        {LTGRAY_BRUSH, RGB(192, 192, 192)}, {GRAY_BRUSH, RGB(128, 128, 128)}, {DKGRAY_BRUSH, RGB(64, 64, 64)}, {BLACK_BRUSH, 0}};
    for (size_t i = 0; i < greys.size(); ++i) {
        const RECT pixel{static_cast<LONG>(i), 0, static_cast<LONG>(i) + 1, 1};
        EXPECT_NE(FillRect(canvas.dc, &pixel, Stock(greys[i].first)), 0);
        EXPECT_EQ(GetPixel(canvas.dc, static_cast<int>(i), 0), greys[i].second) << greys[i].first;
    }
}

TEST_F(DrawingObjects, GetObjectDescribesBitmaps) {
    struct Case {
        int width, height, bitsPixel;
        // For 5 pixels of 24 bits a row has 15 bytes and is padded to 16. For 17 pixels of one bit
        // it needs two words, so 4 bytes, while 5 pixels of one bit fit in one word, 2 bytes.
        LONG widthBytes;  // rows are padded to whole 16-bit words
    };
    for (const Case& c : {Case{5, 3, 32, 20}, Case{5, 3, 24, 16}, Case{3, 2, 16, 6}, Case{5, 1, 1, 2}, Case{17, 1, 1, 4}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bitsPixel);
        // Built directly because CreateCompatibleBitmap gives 32 bits a pixel, as checked below,
        // and the padding matters at the other depths.
        HBITMAP bitmap = device::AdoptBitmap(std::make_shared<device::Bitmap>(c.width, c.height, c.bitsPixel));
        BITMAP description{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof description, &description), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(description.bmType, 0);
        EXPECT_EQ(description.bmWidth, c.width);
        EXPECT_EQ(description.bmHeight, c.height);
        EXPECT_EQ(description.bmWidthBytes, c.widthBytes);
        EXPECT_EQ(description.bmPlanes, 1);
        EXPECT_EQ(description.bmBitsPixel, c.bitsPixel);
        EXPECT_EQ(description.bmBits, nullptr);
        DeleteObject(bitmap);
    }

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 2);
    BITMAP description{};
    // Without a buffer the call returns the size it needs. A buffer one byte short gets zero
    // rather than a partial description, and so does a brush asked for with a bitmap's size.
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(GetObjectW(bitmap, sizeof(BITMAP) - 1, &description), 0);
    EXPECT_EQ(GetObjectW(GetStockObject(WHITE_BRUSH), sizeof description, &description), 0);
    ASSERT_EQ(GetObjectW(bitmap, sizeof description, &description), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(description.bmBitsPixel, 32);
    EXPECT_EQ(device::BitmapOf(bitmap)->bitsPixel, 32);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(DrawingObjects, CompatibleBitmapsStartBlackAndNeedASize) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 2);
    HGDIOBJ initial = SelectObject(dc, bitmap);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(dc, x, y), RGB(0, 0, 0));
    SelectObject(dc, initial);
    DeleteObject(bitmap);

    // Each side of the last size is an acceptable number by itself, but together they make 2^40
    // pixels, a count that wraps to zero in 32 bits. The size must be refused and not allocated
    // too small.
    for (const SIZE& size : {SIZE{0, 2}, SIZE{2, 0}, SIZE{-1, 5}, SIZE{1 << 20, 1 << 20}})
        EXPECT_EQ(CreateCompatibleBitmap(dc, size.cx, size.cy), nullptr) << size.cx << "x" << size.cy;
    DeleteDC(dc);
}

TEST_F(DrawingObjects, TextStateStartsBlackOnWhiteOpaque) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    // Setters return the value they replace, so each call here also checks that the one before it
    // took effect.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, RGB(7, 8, 9)), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), RGB(7, 8, 9));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // An unknown mode returns zero and must leave the current mode alone, which the next line
    // confirms.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    DeleteDC(dc);
}

TEST_F(DrawingObjects, DeviceCapsDescribeTheScreen) {
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, COLORRES), 16);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 240);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 320);
    ReleaseDC(nullptr, screen);

    const char* saved = std::getenv("GLOBBOLINO_COLORS");
    // Copied into a string because setenv may invalidate the pointer that getenv returned. An
    // unset variable is kept apart from an empty one, so that it can be unset again at the end.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("GLOBBOLINO_COLORS", "4", 1);
    // The device is started again after the variable is set, and the DC asked below belongs to
    // this new device.
    headless::Start(root);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(memory, COLORRES), 4);
    DeleteDC(memory);
    if (previous) setenv("GLOBBOLINO_COLORS", previous->c_str(), 1);
    else unsetenv("GLOBBOLINO_COLORS");
}

// The screen's DC, and the DC of a window that does not exist, have nothing to draw on.
TEST_F(DrawingObjects, DcsWithoutSurfaceDrawNothing) {
    // GetDC hands out a DC even for a window that does not exist, so that DC must be given back
    // like any other.
    HDC screen = GetDC(nullptr), nowhere = GetDC(reinterpret_cast<HWND>(0x4242));
    Canvas canvas(2, 2, kBlack);
    const RECT rect{0, 0, 2, 2};
    for (HDC dc : {screen, nowhere}) {
        EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
        EXPECT_NE(FillRect(dc, &rect, Stock(WHITE_BRUSH)), 0);
        EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
        EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
        // Copying from a DC without pixels succeeds and changes nothing, so the canvas keeps the
        // black it started with.
        EXPECT_TRUE(BitBlt(canvas.dc, 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
        EXPECT_FALSE(DeleteDC(dc));  // released, not deleted
    }
    EXPECT_EQ(Picture(canvas, kPalette), Joined({"##", "##"}));
    // The DC must be released with the window it was asked for. The failed attempt leaves it
    // alive, so the next line can still release it.
    EXPECT_EQ(ReleaseDC(reinterpret_cast<HWND>(0x9999), nowhere), 0);  // not that window's DC
    EXPECT_EQ(ReleaseDC(reinterpret_cast<HWND>(0x4242), nowhere), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // The first release ended the handle, so a second one finds nothing to release.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    EXPECT_EQ(GetObjectType(screen), 0u);
}

}  // namespace
