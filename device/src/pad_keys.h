// A game controller's buttons and left stick as the device's keys, the way a keyboard gives
// them: the D-pad and the stick are the direction pad, A the action button, B the back key,
// X Space (a dialog's focused button), Start the menu key (F10); the other buttons give
// nothing. Every key down gets its key up, and a direction held repeats, first after
// kRepeatDelay, then every kRepeatInterval, each repeat marked as one. Only the direction
// pressed last repeats, as only the key pressed last does on a keyboard.
//
// The stick gives one direction at a time, the one it leans furthest along: it presses once it
// leans kStickPress of the way out and lets go once it is back inside kStickRelease, so a stick
// that wobbles about the edge gives one press, not a stream of them. It turns from one
// direction to another only when the new one leads by kStickTurn, so a stick held on the
// diagonal keeps the direction it had.
//
// Nothing here knows of SDL (sdl_controller.cpp feeds it) or of the clock: every call is told
// the time, in milliseconds, so the tests run it on a clock of their own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "device/platform.h"

namespace device {

// The controls of a controller that give keys.
enum class PadButton { Up, Down, Left, Right, A, B, X, Start };

struct PadKey {
    UINT vk;
    bool down;
    bool repeat;
    bool operator==(const PadKey&) const = default;
};

constexpr uint64_t kRepeatDelay = 400;
constexpr uint64_t kRepeatInterval = 33;  // about 30 a second
// How far out the stick leans, of the full 32767.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 9830;
constexpr int kStickTurn = 6554;

// The keys of every controller attached, told apart by the number each has (SDL's instance id).
class PadKeys {
public:
    // `busy`: the program ignores input now. A press is noted but gives no key (nor, later, a key
    // up); a release of what was pressed before still gives its key up, so no key stays down.
    std::vector<PadKey> Button(int pad, PadButton button, bool down, uint64_t now, bool busy = false);
    // The left stick's position, each axis from -32768 to 32767; up and left are negative.
    std::vector<PadKey> Stick(int pad, int x, int y, uint64_t now, bool busy = false);
    // The controller went away: whatever it held is let go.
    std::vector<PadKey> Removed(int pad);
    // The program's window lost the focus: every key is let go, as the keyboard's are; what is
    // still held gives no key until it is pressed again.
    std::vector<PadKey> LetGoOfAll();
    // The repeat that is due by `now`, if any. A late call gives one repeat, not those it missed.
    std::vector<PadKey> Tick(uint64_t now);
    // When the next repeat is due: only while a direction is held.
    std::optional<uint64_t> NextRepeat() const;
    // The stick's last position, so that a move of one axis keeps the other.
    std::pair<int, int> StickOf(int pad) const;

private:
    // Each button and the stick of a controller is a source that holds at most one key.
    static constexpr int kStickSource = 7;
    using Source = std::pair<int, int>;  // (pad, button or kStickSource)
    struct Held {
        UINT vk = 0;
        bool sent = false;  // its key down was given (it was not pressed while busy)
    };

    // The source now holds `vk` (0 for nothing): its old key is let go, the new one pressed.
    void Hold(Source source, UINT vk, uint64_t now, bool busy, std::vector<PadKey>& keys);

    std::map<Source, Held> held;
    std::map<UINT, int> holders;  // how many sources hold each key down
    std::map<int, std::pair<int, int>> sticks;
    struct Repeat {
        Source source;
        UINT vk;
        uint64_t due;
    };
    std::optional<Repeat> repeating;
};

}  // namespace device
