// A window that records every message it hears, for the tests of windows, painting, messages,
// timers and input: a 240 x 268 window of the class "Recorder", grey behind, whose paint marks
// its client origin black.
#pragma once

#include <string>
#include <vector>

#include "tests/support/device_fixture.h"

// Every message a test window hears, as "NAME" or "NAME:wParam".
inline std::vector<std::string> heard;
inline bool paintWithBeginPaint = true;

inline std::string NameOf(UINT message) {
    switch (message) {
    case WM_CREATE: return "CREATE";
    case WM_DESTROY: return "DESTROY";
    case WM_SIZE: return "SIZE";
    case WM_ACTIVATE: return "ACTIVATE";
    case WM_PAINT: return "PAINT";
    case WM_CLOSE: return "CLOSE";
    case WM_ERASEBKGND: return "ERASE";
    case WM_LBUTTONDOWN: return "DOWN";
    case WM_LBUTTONUP: return "UP";
    case WM_TIMER: return "TIMER";
    default: return "other";
    }
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        heard.push_back("CREATE");
        return 0;
    case WM_DESTROY:
        heard.push_back("DESTROY");
        PostQuitMessage(7);
        return 0;
    case WM_ACTIVATE:
        heard.push_back("ACTIVATE:" + std::to_string(LOWORD(wParam)));
        return 0;
    case WM_LBUTTONDOWN:
        heard.push_back("DOWN:" + std::to_string(LOWORD(lParam)) + "," + std::to_string(HIWORD(lParam)));
        return 0;
    case WM_PAINT:
        heard.push_back("PAINT");
        if (paintWithBeginPaint) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            const RECT mark{0, 0, 2, 2};
            FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EndPaint(window, &paint);
            return 0;
        }
        break;
    default:
        heard.push_back(NameOf(message));
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        heard.clear();
        paintWithBeginPaint = true;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        windowClass.lpszClassName = u"Recorder";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }

    HWND MakeWindow(DWORD style = WS_VISIBLE) {
        return CreateWindowExW(0, u"Recorder", u"Recorder", style, CW_USEDEFAULT, CW_USEDEFAULT, 240, 268, nullptr,
                               nullptr, nullptr, nullptr);
    }
};

constexpr COLORREF kGrey = RGB(128, 128, 128);  // the class background
constexpr COLORREF kBlack = RGB(0, 0, 0);       // the mark each paint leaves at the client origin
constexpr COLORREF kWhite = RGB(255, 255, 255);
