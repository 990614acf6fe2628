// The message loop: posted messages, queued input, the quit message, and the loops that hand
// them out (GetMessageW's, and the modal loops of dialogs and message boxes).
//
// One thread runs everything. The message loop hands out, in this order: posted messages,
// input (stylus taps), the quit message, paints of invalid windows (painting.cpp), and expired
// timers (timers.cpp). Modal loops run the same loop inside a message's handling; closing the
// desktop window ends every modal loop running at that moment.
#include <deque>

#include "device/src/backend.h"
#include "device/src/handheld.h"
#include "device/src/windowing.h"
#include "device/src/windows.h"

namespace device {
namespace {

struct MessagesState {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quitPending = false;
    int quitCode = 0;
    uint64_t desktopCloses = 0;  // modal loops end when this changes while they run
};

MessagesState& State() {
    static MessagesState state;
    return state;
}

// The device's own message, queued as input: the desktop closes when a loop dispatches it.
constexpr UINT kCloseDesktop = 0x10000;

// Finds a message that is ready, without waiting. The quit message is left pending when
// `takeQuit` is false.
bool TakeMessage(MSG* msg, bool takeQuit) {
    auto takeFrom = [&](std::deque<MSG>& queue) {
        while (!queue.empty()) {
            MSG next = queue.front();
            queue.pop_front();
            if (&queue == &State().input) NoteInputTaken(next);
            if (next.hwnd && !WindowOf(next.hwnd)) continue;  // its window is gone
            *msg = next;
            return true;
        }
        return false;
    };
    MessagesState& state = State();
    if (takeFrom(state.posted) || takeFrom(state.input)) return true;
    if (takeQuit && state.quitPending) {
        state.quitPending = false;
        *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
        return true;
    }
    if (const HWND window = NextWindowToPaint()) {
        *msg = MakeMessage(window, WM_PAINT, 0, 0);
        return true;
    }
    if (const std::optional<DueTimer> due = TakeDueTimer(CurrentBackend().Now())) {
        *msg = MakeMessage(due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->callback));
        return true;
    }
    return false;
}

}  // namespace

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(CurrentBackend().Now());
    return msg;
}

void QueueInput(const MSG& msg) { State().input.push_back(msg); }

bool DispatchOnePending() {
    MSG msg;
    if (!TakeMessage(&msg, false)) return false;
    DispatchMessageW(&msg);
    return true;
}

void CloseDesktop() {
    ++State().desktopCloses;
    // The program's main window is the first top-level window it made that nothing owns.
    for (const auto& [key, window] : AllWindows()) {
        if (!window->IsChild() && !window->owner && !window->destroying) {
            PostMessageW(window->handle, WM_CLOSE, 0, 0);
            return;
        }
    }
    PostQuitMessage(0);
}

void CloseDesktopAfterInput() { QueueInput(MakeMessage(nullptr, kCloseDesktop, 0, 0)); }

bool RunModalLoop(const std::function<bool()>& ended) {
    const uint64_t closes = State().desktopCloses;
    while (!ended()) {
        if (State().desktopCloses != closes) return false;
        MSG msg;
        if (!TakeMessage(&msg, true)) {
            CurrentBackend().Wait(NextTimerDue());
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
            return false;
        }
        DispatchMessageW(&msg);
    }
    return true;
}

void ResetMessages() { State() = MessagesState{}; }

}  // namespace device

using device::State;
using device::WindowOf;

BOOL GetMessageW(MSG* msg, HWND, UINT, UINT) {
    if (!msg) return -1;
    while (!device::TakeMessage(msg, true)) device::CurrentBackend().Wait(device::NextTimerDue());
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    if (!msg->hwnd && msg->message == device::kCloseDesktop) {
        device::CloseDesktop();
        return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    return msg->hwnd ? SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    const device::Window* window = WindowOf(handle);
    if (!window || !window->proc) return 0;
    return window->proc(handle, message, wParam, lParam);
}

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (handle && !WindowOf(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    State().posted.push_back(device::MakeMessage(handle, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    State().quitPending = true;
    State().quitCode = exitCode;
}
