// Timers: SetTimer and KillTimer, and the timers the message loop fires.
//
// Timers are not queued: when the message loop finds nothing else to do, the timer due first
// hears WM_TIMER (or its callback runs), and its next turn starts from that moment. Timers due
// at the same moment fire in the order they were set or last fired.
#include <algorithm>

#include "device/src/backend.h"
#include "device/src/handheld.h"
#include "device/src/windowing.h"
#include "device/src/windows.h"

namespace device {
namespace {

constexpr UINT kMinimumTimerElapse = 10;  // milliseconds, as on the platform

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC callback;
    uint64_t due;
    uint64_t sequence;  // orders timers that are due at the same moment
};

struct TimersState {
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 0x7F00;
    uint64_t sequence = 0;
};

TimersState& State() {
    static TimersState state;
    return state;
}

void Remove(HWND window, UINT_PTR id) {
    std::erase_if(State().timers, [&](const Timer& t) { return t.window == window && t.id == id; });
}

}  // namespace

std::optional<DueTimer> TakeDueTimer(uint64_t now) {
    Timer* due = nullptr;
    for (Timer& timer : State().timers)
        if (timer.due <= now && (!due || timer.due < due->due || (timer.due == due->due && timer.sequence < due->sequence)))
            due = &timer;
    if (!due) return std::nullopt;
    due->due = now + due->elapse;
    due->sequence = ++State().sequence;
    return DueTimer{due->window, due->id, due->callback};
}

std::optional<uint64_t> NextTimerDue() {
    std::optional<uint64_t> next;
    for (const Timer& timer : State().timers)
        if (!next || timer.due < *next) next = timer.due;
    return next;
}

void ForgetTimersOf(HWND window) {
    std::erase_if(State().timers, [&](const Timer& t) { return t.window == window; });
}

void ResetTimers() { State() = TimersState{}; }

}  // namespace device

using device::State;

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT elapse, TIMERPROC callback) {
    if (handle && !device::WindowOf(handle)) return 0;
    if (!handle) id = State().nextThreadTimerId++;
    elapse = std::max(elapse, device::kMinimumTimerElapse);
    device::Remove(handle, id);
    State().timers.push_back({handle, id, elapse, callback, device::CurrentBackend().Now() + elapse, ++State().sequence});
    return handle ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND handle, UINT_PTR id) {
    const size_t before = State().timers.size();
    device::Remove(handle, id);
    return State().timers.size() != before ? TRUE : FALSE;
}
