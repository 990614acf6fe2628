// The board screen: the header with the score and the style's name, the separator line, the
// board, and in the continuous styles the preview of the next feed column at the bottom.
#include "presentation/board_screen.h"

#include <algorithm>

#include "engine/game_state.h"
#include "presentation/board_cursor.h"
#include "presentation/bubble_set.h"
#include "presentation/drawing.h"
#include "presentation/score_bubble.h"
#include "resources/resource.h"
#include "shell/handles.h"

namespace {

// A COLORREF holds its bytes as 0x00BBGGRR, so 0xFF0000 is blue here, not red.
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kBlack = 0;
constexpr int kHeaderTextTop = 3;
constexpr int kSeparatorY = 20;
// The line lies three pixels above the minis' box (20 against 17), so clearing the box leaves it
// standing.
constexpr int kFeedLineAbove = 20;
constexpr int kFeedBoxHeight = 17;  // the minis' box, below the feed line
// The step from one mini to the next; it must equal the width DrawMiniBubble copies, or the minis
// overlap or leave gaps.
constexpr int kMiniSize = 14;
constexpr int kLabelPoints = 9;
constexpr int kScoreGap = 6;  // at least this much room between the score's label and the score
constexpr LONG kStyleNameWeight = 600;
constexpr int kCommandBarId = 40;
// The value of options.bubbleSetIndex for which LoadChosenSet loads the grey bitmap.
constexpr int32_t kGreySet = 1;

HBRUSH WhiteBrush() { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }

// FillRect leaves out the right and bottom edges, so boxes that share an edge do not overlap.
void ClearBox(HDC surface, int left, int top, int right, int bottom) {
    const RECT box{left, top, right, bottom};
    FillRect(surface, &box, WhiteBrush());
}

// The header sits below a command bar of the window, if it has one (id 40).
int CommandBarHeight(HWND window) { return CommandBar_Height(GetDlgItem(window, kCommandBarId)); }

void TextAt(HDC surface, int x, int y, const WCHAR* text) {
    ExtTextOutW(surface, x, y, 0, nullptr, text, static_cast<UINT>(wcslen(text)), nullptr);
}

}  // namespace

// With bubbleSurface and bubbleBitmap null, the next LoadBubbleSet makes both again. backSurface
// is not remade on demand: it has to exist before the score bubble is shown with saving.
void ResetPresentationState() {
    boardCursor = {};
    scoreBubbleShown = 0;
    scoreBubbleRect = {};
    displayBpp = 0;
    backSurface = nullptr;
    bubbleBitmap = nullptr;
    bubbleSurface = nullptr;
}

// Paints from the bottom up: the board, the cursor's marks over its cell, then the score bubble
// over both. DrawBoardScreen also has to precede the feed preview, because it loads the bubble set
// and DrawMiniBubble does not.
LRESULT PaintMainWindow(HWND window) {
    const int32_t bubbleWasShown = scoreBubbleShown;
    PAINTSTRUCT paint;
    HDC surface = BeginPaint(window, &paint);
    if (selectionActive) {
        HideScoreBubble(surface);
        // HideScoreBubble clears the flag; it is put back so that the test at the end of the paint
        // still knows to draw the bubble again.
        scoreBubbleShown = bubbleWasShown;
    }
    if (firstStart) {
        // The first paint only looks at the display: with few colours the grey set is used.
        displayBpp = GetDeviceCaps(surface, COLORRES);
        // A display of 4 bits switches to the grey set, while one of exactly 8 keeps the player's
        // choice.
        if (displayBpp < kLowColorBits) options.bubbleSetIndex = kGreySet;
    } else {
        DrawBoardScreen(window, surface);
        if (continuousLayout) DrawFeedPreview(surface);
        DrawBoardCursor(surface);
    }
    // Drawn without saving, so backSurface keeps the square taken when the bubble was last shown
    // with saving.
    if (gameStatus.gameInProgress && selectionActive && scoreBubbleShown) ShowScoreBubble(surface, 0);
    EndPaint(window, &paint);
    return 0;
}

void DrawBoardScreen(HWND window, HDC surface) {
    DrawSeparator(window, surface);
    DrawScoreHeader(window, surface);
    DrawStyleName(window, surface);
    // DrawCell copies from whatever bitmap is current in bubbleSurface, so the set is selected
    // once for the whole loop and the earlier bitmap put back after it.
    HGDIOBJ previous = PrepareBubbleSet();
    for (int c = 0; c < gameState.columns; ++c) {
        for (int r = 0; r < gameState.rows; ++r) {
            const Cell& cell = CellAt(c, r);
            DrawCell(surface, c, r, cell.present ? cell.color : kindBlank);
        }
    }
    SelectObject(bubbleSurface, previous);
    // The outline runs inside the cells' own squares, so drawn any earlier it would be painted
    // over by the bubbles.
    if (selectionActive) DrawSelectionOutline(surface);
}

void DrawSeparator(HWND window, HDC surface) {
    RECT client{};
    GetClientRect(window, &client);
    const int y = client.top + CommandBarHeight(window) + kSeparatorY;
    DrawLine(surface, 0, y, client.right, y);
}

void DrawScoreHeader(HWND window, HDC surface) {
    RECT client{};
    GetClientRect(window, &client);
    const int x = client.left + 20;
    const int y = client.top + CommandBarHeight(window) + kHeaderTextTop;

    HFONT font = CreatePointFont(surface, kLabelPoints, FW_BOLD);
    HGDIOBJ previous = SelectObject(surface, font);
    SetTextColor(surface, kBlue);
    WCHAR label[32];
    LoadStringW(hInstance, IDS_SCORE, label, 32);
    TextAt(surface, x, y, label);
    // The score stands 46 pixels after the label's start, or further where a longer label (the
    // English one) would leave no room between them.
    SIZE extent{};
    // Measured while the bold font is still selected; in the font restored below, the width would
    // not fit the label just drawn.
    GetTextExtentExPointW(surface, label, static_cast<int>(wcslen(label)), 0, nullptr, nullptr, &extent);
    // A label 30 pixels wide keeps the score at 46, since 30 + 6 is less; one 50 wide moves it to
    // 56.
    const int scoreX = x + std::max<int>(46, extent.cx + kScoreGap);
    SelectObject(surface, previous);
    DeleteObject(font);
    SetTextColor(surface, kBlack);

    WCHAR score[32];
    StringCchPrintfW(score, 32, u"%ld", CurrentScore());
    // Wipes the old digits first, so that a shorter score leaves none of a longer one behind. The
    // box ends at 105, short of the style name's box, which starts at 112.
    ClearBox(surface, scoreX, y, client.left + 105, y + 15);
    TextAt(surface, scoreX, y, score);
}

void DrawStyleName(HWND window, HDC surface) {
    RECT client{};
    GetClientRect(window, &client);
    const int32_t style = gameStatus.gameInProgress ? gameState.style : options.gameStyle;
    WCHAR name[32] = {0};
    // The string ids must run in the order of the styles: a style of 2 loads string 122. A value
    // out of range leaves the name empty, and the old name is merely cleared.
    if (style >= Standard && style <= BigShift) LoadStringW(hInstance, IDS_STYLE_STANDARD + style, name, 32);
    const int top = client.top + kHeaderTextTop;
    ClearBox(surface, client.left + 112, top, client.right, top + 15);

    HFONT font = CreatePointFont(surface, kLabelPoints, kStyleNameWeight);
    HGDIOBJ previous = SelectObject(surface, font);
    SIZE extent{};
    GetTextExtentExPointW(surface, name, static_cast<int>(wcslen(name)), 0, nullptr, nullptr, &extent);
    SetTextColor(surface, kBlue);
    // Right-aligned, 20 pixels from the edge: in a window 240 wide, a name of 60 pixels starts at
    // 160.
    TextAt(surface, client.right - extent.cx - 20, top, name);
    // Black is put back because ShowScoreBubble draws its number without setting a text colour.
    SetTextColor(surface, kBlack);
    SelectObject(surface, previous);
    DeleteObject(font);
}

void DrawFeedPreview(HDC surface) {
    if (!continuousLayout) return;
    RECT client{};
    GetClientRect(mainWnd, &client);
    DrawLine(surface, 0, client.bottom - kFeedLineAbove, client.right, client.bottom - kFeedLineAbove);
    const int32_t* column = gameState.feed.columns[gameState.feedIndex];
    // The bubbles are counted before any is drawn, as the row's width is needed to centre it.
    int count = 0;
    for (int e = 0; e < gameState.rows; ++e)
        if (column[e] != kNoColor) ++count;
    const int top = client.bottom - kFeedBoxHeight;
    ClearBox(surface, client.left, top, client.right, client.bottom);
    // With a client width of 240 and 5 bubbles, the row is 70 wide and starts at 85.
    int x = client.left + (client.right - kMiniSize * count - client.left) / 2;
    for (int e = 0; e < gameState.rows; ++e) {
        // An empty entry takes no room: x moves on only after a bubble is drawn, so the row has no
        // gaps and matches the count.
        if (column[e] == kNoColor) continue;
        DrawMiniBubble(surface, column[e], x, top);
        x += kMiniSize;
    }
}
