// One-pixel lines and fonts in points, and the display's colour resolution.
#include "presentation/drawing.h"

int32_t displayBpp;

HFONT CreatePointFont(HDC surface, int points, LONG weight) {
    LOGFONTW font{};
    font.lfHeight = -(points * GetDeviceCaps(surface, LOGPIXELSY) / 72);
    font.lfWeight = weight;
    StringCchCopyW(font.lfFaceName, LF_FACESIZE, u"Tahoma");
    return CreateFontIndirectW(&font);
}

void DrawLine(HDC surface, int x0, int y0, int x1, int y1) {
    const POINT points[2] = {{x0, y0}, {x1, y1}};
    Polyline(surface, points, 2);
}
