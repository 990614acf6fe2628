// What gdi.cpp offers the rest of the device: the device's own window classes, fills, the
// record of drawing, and the text state of a DC.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/platform.h"
#include "device/src/raster.h"

namespace device {

// A window's DC finds the window's surface at every call, so it draws wherever the window is
// now, and draws nothing once the window is gone.
// The classes of the device's own top-level windows (bars.cpp, menu.cpp, dialog.cpp,
// controls.cpp). Drawing on them and on their children is not paced: they are drawn at once and
// shown whole.
extern const WCHAR kMenuBarClass[];
extern const WCHAR kPopupClass[];
extern const WCHAR kDialogClass[];
extern const WCHAR kMessageBoxClass[];
extern const WCHAR kListClass[];
// Fills a rectangle of a DC with a colour (a brush made for it and let go).
void FillWithColor(HDC dc, const RECT& box, COLORREF color);
// Draws the part (handheld pixels of the picture) of a picture at (x, y) of a DC, at the DC's
// own pixels: the pixels of the transparent colour are left out, the others go through `ink`
// when it is given. A picture of another density is sampled at the pixel under each middle.
void DrawPicture(HDC dc, int x, int y, const Bitmap& picture, const RECT& part, COLORREF transparent,
                 COLORREF (*ink)(COLORREF) = nullptr);
// Fills an arrowhead `rows` handheld pixels tall, pointing down (or up), its wide end the
// handheld row `wide`, centred on the handheld column `middle`: that row is 2 rows - 1 pixels
// wide, and each next row two narrower. At a density above 1 its slanted sides are smooth.
void FillArrowhead(HDC dc, int middle, int wide, int rows, bool up, COLORREF color);
// While a record is given, every FillRect and BitBlt onto a window is noted in it, as
// "fill X,Y" or "copy X,Y" at its top-left corner in client coordinates.
void RecordWindowDrawing(std::vector<std::string>* record);

// What the text calls need of a DC: its font as asked for, its text state, and where its
// drawing lands. Without a target (the screen's DC, a window that is gone) text is measured
// but not drawn.
struct TextDc {
    LOGFONTW font{};  // the stock system font has an empty face name: the device's own face
    COLORREF textColor = 0;
    COLORREF backgroundColor = 0;
    int backgroundMode = OPAQUE;
    std::optional<Target> target;
};
// Nothing for a handle that is no DC.
std::optional<TextDc> TextDcOf(HDC dc);

}  // namespace device
