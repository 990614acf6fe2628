// The pop-ups' frame, rows and window procedure.
#include "device/src/popup.h"

#include "device/src/gdi.h"
#include "device/src/look.h"

namespace device {

namespace {

void PaintPopup(const Popup& popup, HWND window) {
    PAINTSTRUCT paint;
    // Also marks the window valid; otherwise the message loop would keep handing it WM_PAINT.
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // The frame is what remains of this fill once the white rectangle, one pixel smaller on each
    // side, covers it.
    FillWithColor(dc, client, kInk);
    RECT inside{1, 1, client.right - 1, client.bottom - 1};
    FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    // `client` still includes the frame, so the rows must keep a pixel clear of its edges.
    popup.paintRows(dc, client);
    SelectObject(dc, previous);
    EndPaint(window, &paint);
}

}  // namespace

LRESULT PopupWindowProc(const Popup& popup, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        PaintPopup(popup, window);
        return 0;
    case WM_LBUTTONDOWN:
        // Each half is a signed 16-bit coordinate: 0xFFFF means -1, not 65535.
        popup.tap(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_DESTROY:
        popup.destroyed(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void DrawPopupRow(HDC dc, const RECT& row, RECT textBox, const std::u16string& text, UINT format, bool highlighted,
                  bool grayed) {
    // Other rows are not filled and rely on the white already painted.
    if (highlighted) FillWithColor(dc, row, kAccent);
    // Highlighting wins over graying.
    SetTextColor(dc, highlighted ? kAccentInk : grayed ? kGrayedInk : kInk);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textBox, format | DT_SINGLELINE);
}

}  // namespace device
