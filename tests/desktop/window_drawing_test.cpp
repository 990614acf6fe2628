// Crisp and pixels on the desktop, on SDL's display in memory: in crisp the device draws at the
// density the window shows the screen at and the window shows those pixels as they are; in
// pixels it draws at 1 and the window zooms them; the choice is the player's (F9), remembered
// with the window, and GLOBBOLINO_DRAWING overrides it for a run; taps land on the same point
// of the handheld's screen either way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "device/inspect.h"
#include "device/src/backend.h"
#include "device/src/density.h"
#include "device/src/sdl_window.h"
#include "device/src/windowing.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

constexpr int kBar = 26;  // the device's window lies below its navigation bar
constexpr int kWidth = 240, kHeight = 320;
// The band of the test window's header text, in handheld pixels.
constexpr RECT kHeader{4, kBar + 4, 200, kBar + 24};

std::vector<std::string> heard;

// A window of the game's kind: white, with a line of text in its header, and each tap noted.
LRESULT CALLBACK Painter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) heard.push_back(std::to_string(LOWORD(lParam)) + "," + std::to_string(HIWORD(lParam)));
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT text{kHeader.left, kHeader.top - kBar, kHeader.right, kHeader.bottom - kBar};
        DrawTextW(dc, u"Score: 1234 Standard", -1, &text, DT_LEFT | DT_SINGLELINE);
        // A board of cells below it, each its own drawing call, as the game's are: paced.
        for (int column = 0; column < 11; ++column)
            for (int row = 0; row < 12; ++row) {
                const RECT cell{10 + 20 * column, 30 + 20 * row, 28 + 20 * column, 48 + 20 * row};
                HBRUSH brush = CreateSolidBrush(RGB(40 * (column % 5), 200, 30 * (row % 7)));
                FillRect(dc, &cell, brush);
                DeleteObject(brush);
            }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class DesktopDrawing : public DesktopTest {
protected:
    // Starts the desktop at `scale`, the settings file holding `remembered` when given, with
    // GLOBBOLINO_DRAWING set to `forRun` when given, and shows the painter's first screen.
    // With `savingFrames`, every picture the window shows is kept (SavedFrames).
    void Start(const char* scale, std::optional<std::string> remembered = std::nullopt,
               const char* forRun = nullptr, bool savingFrames = false) {
        ASSERT_NO_FATAL_FAILURE(StartDesktop("drawing", scale, savingFrames));
        if (forRun) setenv("GLOBBOLINO_DRAWING", forRun, 1);
        device::ResetDevice();  // the backend reads the variable when it is made
        // (the backend of the test before, ended just now, left its settings)
        std::filesystem::remove(device::WindowPlaceFile());
        if (remembered) {
            std::filesystem::create_directories(device::WindowPlaceFile().parent_path());
            std::ofstream(device::WindowPlaceFile()) << *remembered;
        }
        heard.clear();
        device::CurrentBackend().OpenEarly();
        opened = device::DrawingDensity();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Painter;
        windowClass.lpszClassName = u"Painter";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        ASSERT_NE(CreateWindowExW(0, u"Painter", u"Painter", WS_VISIBLE, 0, kBar, kWidth, kHeight - kBar, nullptr,
                                  nullptr, nullptr, nullptr),
                  nullptr);
        Loop();
        window = nullptr;
        for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override {
        unsetenv("GLOBBOLINO_DRAWING");
        DesktopTest::TearDown();
    }

    // The backend's loop takes what SDL has, and the device's windows get their messages and
    // are painted, a few times over: a new density is followed, painted, then shown.
    static void Loop() {
        for (int i = 0; i < 3; ++i) {
            device::CurrentBackend().Wait(device::CurrentBackend().Now() + 20);
            while (device::DispatchOnePending()) {
            }
        }
    }

    static void Key(SDL_Keycode key) {
        PushKey(key);
        Loop();
    }

    static void Tap(int x, int y) {
        SDL_Event event{};
        event.button = {SDL_MOUSEBUTTONDOWN, 0, 1, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, x, y};
        SDL_PushEvent(&event);
        event.button = {SDL_MOUSEBUTTONUP, 0, 1, 0, SDL_BUTTON_LEFT, SDL_RELEASED, 1, 0, x, y};
        SDL_PushEvent(&event);
        Loop();
    }

    void Resize(int width, int height) {
        SDL_SetWindowSize(window, width, height);
        Loop();
    }

    // The window's picture, as COLORREFs, at one of its pixels.
    COLORREF At(int x, int y) const {
        const SDL_Color color = WindowPixel(window, x, y);
        return RGB(color.r, color.g, color.b);
    }

    // Where the screen's top left corner is in the window at a whole zoom.
    struct Corner {
        int left, top;
    };
    Corner ScreenCorner(int zoom) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {(w - kWidth * zoom) / 2, (h - kHeight * zoom) / 2};
    }

    // How many of the zoom x zoom blocks of the window over the header text are not of one
    // colour: none when each of the handheld's pixels is shown as a block.
    int FinerBlocks(int zoom) const {
        const Corner corner = ScreenCorner(zoom);
        int finer = 0;
        for (int y = kHeader.top; y < kHeader.bottom; ++y)
            for (int x = kHeader.left; x < kHeader.right; ++x) {
                const COLORREF first = At(corner.left + x * zoom, corner.top + y * zoom);
                bool one = true;
                for (int dy = 0; dy < zoom && one; ++dy)
                    for (int dx = 0; dx < zoom && one; ++dx)
                        one = At(corner.left + x * zoom + dx, corner.top + y * zoom + dy) == first;
                finer += !one;
            }
        return finer;
    }

    // How many pixels of the window differ from the composed screen shown at `zoom`: each of the
    // screen's own pixels repeated zoom / density times.
    int DifferencesFromScreen(int zoom) const {
        const device::Bitmap& screen = device::ComposeScreen();
        const int repeat = zoom / screen.density;
        const Corner corner = ScreenCorner(zoom);
        int differ = 0;
        for (int y = 0; y < kHeight * zoom; ++y)
            for (int x = 0; x < kWidth * zoom; ++x)
                differ += At(corner.left + x, corner.top + y) != screen.At(x / repeat, y / repeat);
        return differ;
    }

    SDL_Window* window = nullptr;
    int opened = 0;  // the density once the window was open, before the first screen
};

TEST_F(DesktopDrawing, CrispAtZoomThreeShowsTheScreensOwnPixels) {
    ASSERT_NO_FATAL_FAILURE(Start("2", std::nullopt, "crisp"));
    EXPECT_EQ(opened, 2) << "the first screen is drawn at the density";
    Resize(kWidth * 3, kHeight * 3);  // larger than the display in memory opens a window
    EXPECT_EQ(device::ComposeScreen().density, 3);
    EXPECT_EQ(DifferencesFromScreen(3), 0) << "copied 1:1";
    EXPECT_GT(FinerBlocks(3), 20) << "the header's text has detail finer than the handheld's pixels";
}

TEST_F(DesktopDrawing, PixelsAtZoomThreeIsTheHandheldsPixelsZoomed) {
    ASSERT_NO_FATAL_FAILURE(Start("2"));
    Resize(kWidth * 3, kHeight * 3);
    EXPECT_EQ(device::DrawingDensity(), 1) << "pixels is the default";
    EXPECT_EQ(device::ComposeScreen().density, 1);
    EXPECT_EQ(DifferencesFromScreen(3), 0) << "each pixel a 3 x 3 block";
    EXPECT_EQ(FinerBlocks(3), 0);
}

TEST_F(DesktopDrawing, F9TogglesAndTheChoiceIsRemembered) {
    ASSERT_NO_FATAL_FAILURE(Start("2"));
    Resize(kWidth * 3, kHeight * 3);
    Key(SDLK_F9);
    EXPECT_EQ(device::DrawingDensity(), 3);
    EXPECT_EQ(DifferencesFromScreen(3), 0);
    EXPECT_GT(FinerBlocks(3), 20) << "the window shows the new drawing";
    device::RememberWindowPlace();
    EXPECT_EQ(device::ReadWindowPlace(device::WindowPlaceFile()).crisp, true);
    Key(SDLK_F9);
    EXPECT_EQ(device::DrawingDensity(), 1);
    EXPECT_EQ(FinerBlocks(3), 0);
    device::RememberWindowPlace();
    EXPECT_EQ(device::ReadWindowPlace(device::WindowPlaceFile()).crisp, false);
}

// What the window remembers, and GLOBBOLINO_DRAWING over it for the run (a wrong value is
// told and leaves what is remembered).
TEST_F(DesktopDrawing, TheVariableWinsOverWhatIsRemembered) {
    const struct {
        std::optional<std::string> remembered;
        const char* forRun;
        int density;
    } cases[] = {
        {std::nullopt, nullptr, 1},       {"drawing=crisp\n", nullptr, 2}, {"drawing=pixels\n", "crisp", 2},
        {"drawing=crisp\n", "pixels", 1}, {"drawing=crisp\n", "sharp", 2}, {std::nullopt, "CRISP", 1},
    };
    for (const auto& c : cases) {
        const std::string name = c.remembered.value_or("nothing") + " " + (c.forRun ? c.forRun : "unset");
        ASSERT_NO_FATAL_FAILURE(Start("2", c.remembered, c.forRun)) << name;
        EXPECT_EQ(opened, c.density) << name;
        EXPECT_EQ(device::DrawingDensity(), c.density) << name;
        TearDown();
    }
}

// Window 600 x 800 at zoom 2: the screen 480 x 640 from (60, 80); filled, 600 x 800 from (0, 0)
// at a scale of 2.5 (crisp: drawn at 3 and made smaller).
TEST_F(DesktopDrawing, TapsLandOnTheSamePointInBoth) {
    ASSERT_NO_FATAL_FAILURE(Start("2"));
    Resize(600, 800);
    const struct {
        int x, y;
        std::string heard;
    } whole[] = {{60 + 2 * 100, 80 + 2 * (kBar + 50), "100,50"}, {60 + 479, 80 + 639, "239,293"}},
      filled[] = {{250, 5 * (kBar + 50) / 2, "100,50"}, {599, 799, "239,293"}};
    auto tapAll = [&](const auto& cases, int density) {
        for (const auto& c : cases) {
            heard.clear();
            Tap(c.x, c.y);
            EXPECT_EQ(heard, std::vector<std::string>{c.heard}) << c.x << "," << c.y << " at density " << density;
        }
    };
    for (const int density : {1, 2}) {
        EXPECT_EQ(device::DrawingDensity(), density);
        tapAll(whole, density);
        Key(SDLK_F9);
    }
    Key(SDLK_F12);  // filled
    for (const int density : {1, 3}) {
        EXPECT_EQ(device::DrawingDensity(), density);
        tapAll(filled, density);
        Key(SDLK_F9);
    }
}

TEST_F(DesktopDrawing, AResizeInCrispChangesTheDensity) {
    ASSERT_NO_FATAL_FAILURE(Start("2", std::nullopt, "crisp"));
    EXPECT_EQ(device::DrawingDensity(), 2);
    Resize(kWidth * 3, kHeight * 3);
    EXPECT_EQ(device::DrawingDensity(), 3);
    EXPECT_EQ(DifferencesFromScreen(3), 0);
    Resize(kWidth, kHeight);
    EXPECT_EQ(device::DrawingDensity(), 1);
    EXPECT_EQ(DifferencesFromScreen(1), 0);

    // Filled at 2.2: drawn at 3, each pixel of the window the mean of the screen's pixels under
    // it (up to three across and down), within rounding.
    Key(SDLK_F12);
    constexpr int kAcross = 528, kDown = 704;
    Resize(kAcross, kDown);
    EXPECT_EQ(device::DrawingDensity(), 3);
    const device::Bitmap& screen = device::ComposeScreen();
    ASSERT_EQ(screen.width, 720);
    const double span = 720.0 / kAcross;
    int worst = 0;
    for (int y = 0; y < kDown; ++y)
        for (int x = 0; x < kAcross; ++x) {
            double mean[3] = {0, 0, 0};
            const double x0 = x * span, y0 = y * span;
            for (int sy = static_cast<int>(y0); sy < y0 + span && sy < screen.height; ++sy)
                for (int sx = static_cast<int>(x0); sx < x0 + span && sx < screen.width; ++sx) {
                    const double share = (std::min(x0 + span, sx + 1.0) - std::max(x0, 1.0 * sx)) *
                                         (std::min(y0 + span, sy + 1.0) - std::max(y0, 1.0 * sy)) / (span * span);
                    const COLORREF c = screen.At(sx, sy);
                    mean[0] += share * GetRValue(c);
                    mean[1] += share * GetGValue(c);
                    mean[2] += share * GetBValue(c);
                }
            const COLORREF shown = At(x, y);
            const int got[3] = {GetRValue(shown), GetGValue(shown), GetBValue(shown)};
            for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(got[i] - static_cast<int>(mean[i] + 0.5)));
        }
    EXPECT_LE(worst, 2) << "the largest difference from the mean of the screen's pixels";
}

// A new density paints every window anew at full speed, and the window shows the whole new
// picture: never a board filled in cell by cell, as paced drawing would show it.
TEST_F(DesktopDrawing, ANewDensityIsShownWholeNotCellByCell) {
    ASSERT_NO_FATAL_FAILURE(Start("2", std::nullopt, nullptr, true));
    const size_t before = SavedFrames().size();
    ASSERT_GT(before, 0u);
    Key(SDLK_F9);  // crisp: from 1 to 2
    ASSERT_EQ(device::DrawingDensity(), 2);
    const std::vector<std::filesystem::path> frames = SavedFrames();
    ASSERT_GT(frames.size(), before);
    const auto pixels = [](const std::filesystem::path& frame) {
        SDL_Surface* loaded = SDL_LoadBMP(frame.c_str());
        SDL_Surface* rgb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0) : nullptr;
        std::vector<Uint32> out;
        for (int y = 0; rgb && y < rgb->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch);
            out.insert(out.end(), row, row + rgb->w);
        }
        SDL_FreeSurface(rgb);
        SDL_FreeSurface(loaded);
        return out;
    };
    const std::vector<Uint32> old = pixels(frames[before - 1]), now = pixels(frames.back());
    ASSERT_NE(old, now) << "crisp shows the header's text finer than pixels";
    for (size_t i = before; i < frames.size(); ++i) {
        const std::vector<Uint32> shown = pixels(frames[i]);
        EXPECT_TRUE(shown == old || shown == now) << frames[i].filename() << " is neither picture";
    }
}

}  // namespace
