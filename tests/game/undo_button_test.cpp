// The Undo button of the menu bar, as the player sees it in a whole run of the program.
#include "engine/board.h"
#include "resources/resource.h"
#include "shell/main_window.h"
#include "tests/support/device_fixture.h"

namespace {

class UndoButton : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ClearAllRecords();
    }
};

constexpr int kPictureSize = 16;

// A pair on the board: a bubble with one of its colour below or to the right.
bool FindPair(int* column, int* row) {
    for (int c = 0; c < gameState.columns; ++c) {
        for (int r = 0; r < gameState.rows; ++r) {
            const int32_t color = CellAt(c, r).color;
            const bool below = r + 1 < gameState.rows && CellAt(c, r + 1).color == color;
            const bool right = c + 1 < gameState.columns && CellAt(c + 1, r).color == color;
            if (color != kNoColor && (below || right)) {
                *column = c;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

// How many pixels of the button's middle differ from the picture at `index` of the device's
// standard set, its transparent magenta left out.
int PixelsOffPicture(UINT command, int index) {
    HBITMAP pictures = LoadBitmapW(HINST_COMMCTRL, u"STD_SMALL_COLOR");
    HDC set = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(set, pictures);
    const RECT button = headless::MenuBarButton(command);
    const int left = (button.left + button.right - kPictureSize) / 2;
    const int top = (button.top + button.bottom - kPictureSize) / 2;
    int off = 0;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            const COLORREF expected = GetPixel(set, index * kPictureSize + x, y);
            if (expected != RGB(255, 0, 255) && headless::ScreenPixel(left + x, top + y) != expected) ++off;
        }
    }
    SelectObject(set, previous);
    DeleteDC(set);
    DeleteObject(pictures);
    return off;
}

}  // namespace

TEST_F(UndoButton, StandsApartFromTheMenusWithTheUndoPicture) {
    int off = -1;
    headless::WhenIdle([] {
        int column = 0, row = 0;
        ASSERT_TRUE(FindPair(&column, &row));
        const Cell& cell = CellAt(column, row);
        headless::Tap(cell.x + 10, cell.y + 10 + headless::kBarHeight);
        headless::Tap(cell.x + 10, cell.y + 10 + headless::kBarHeight);
    });
    headless::WhenIdle([&off] {
        ASSERT_TRUE(headless::MenuBarButtonEnabled(IDM_UNDO));
        off = PixelsOffPicture(IDM_UNDO, STD_UNDO);
        EXPECT_GT(headless::MenuBarButton(IDM_UNDO).left, headless::MenuBarButton(IDM_INFO_MENU).right)
            << "a gap between the menus and the button";
    });
    EXPECT_EQ(WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW), 0);
    EXPECT_EQ(off, 0) << "pixels of the button off the undo picture";
}
