// A game controller's buttons and stick as the device's keys (see pad_keys.h).
#include "device/src/pad_keys.h"

#include <algorithm>
#include <cstdlib>

namespace device {
namespace {

UINT KeyOf(PadButton button) {
    switch (button) {
    case PadButton::Up: return VK_UP;
    case PadButton::Down: return VK_DOWN;
    case PadButton::Left: return VK_LEFT;
    case PadButton::Right: return VK_RIGHT;
    case PadButton::A: return VK_RETURN;
    case PadButton::B: return VK_ESCAPE;
    case PadButton::X: return VK_SPACE;  // a dialog's focused button or check box
    case PadButton::Start: return VK_F10;
    }
    // A value outside the enumeration gives 0, which Hold takes as no key at all.
    return 0;
}

bool IsDirection(UINT vk) { return vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT; }

// How far the stick leans towards a direction; negative when it leans away.
int Along(UINT vk, int x, int y) {
    // Screen axes: y grows downwards, so x = -20000 is 20000 along Left and -20000 along Right.
    switch (vk) {
    case VK_LEFT: return -x;
    case VK_RIGHT: return x;
    case VK_UP: return -y;
    case VK_DOWN: return y;
    default: return 0;
    }
}

// An axis reaches -32768 but only +32767; the cap makes a full lean count the same both ways.
int Magnitude(int v) { return std::min(std::abs(v), 32767); }

// The direction the stick gives at (x, y) when it gave `held` until now (0 for none).
UINT StickDirection(int x, int y, UINT held) {
    const int across = Magnitude(x), down = Magnitude(y);
    if (held) {
        const int along = std::min(Along(held, x, y), 32767);
        const int other = (held == VK_LEFT || held == VK_RIGHT) ? down : across;
        // The held direction outlasts kStickPress, down to kStickRelease. With Right held at x =
        // 12000, y = 17000 leads by only 5000 and Right stays; y = 19000 leads by 7000, so the
        // stick turns Down.
        if (along >= kStickRelease && !(other >= kStickPress && other >= along + kStickTurn)) return held;
    }
    // A fresh press needs the full kStickPress, also right after a release. On an exact diagonal
    // the horizontal axis wins.
    if (std::max(across, down) < kStickPress) return 0;
    if (across >= down) return x < 0 ? VK_LEFT : VK_RIGHT;
    return y < 0 ? VK_UP : VK_DOWN;
}

}  // namespace

void PadKeys::Hold(Source source, UINT vk, uint64_t now, bool busy, std::vector<PadKey>& keys) {
    Held& h = held[source];
    // Stick reports its direction at every movement; returning here keeps those calls from
    // restarting the repeat. A press noted while busy also stops here, so it stays silent after
    // the program is ready again.
    if (h.vk == vk) return;
    if (h.vk && h.sent) {
        // No other held direction takes the repeat over.
        if (repeating && repeating->source == source) repeating.reset();
        // Two sources may hold one key: with a count of 2, the first release leaves 1 and gives no
        // key up.
        if (--holders[h.vk] == 0) {
            holders.erase(h.vk);
            keys.push_back({h.vk, false, false});
        }
    }
    // The old key's release is already in `keys`, so a turn gives key up before key down.
    h = Held{vk, vk && !busy};
    if (!h.sent) return;
    if (holders[vk]++ == 0) keys.push_back({vk, true, false});
    if (IsDirection(vk)) repeating = Repeat{source, vk, now + kRepeatDelay};
}

std::vector<PadKey> PadKeys::Button(int pad, PadButton button, bool down, uint64_t now, bool busy) {
    std::vector<PadKey> keys;
    Hold({pad, static_cast<int>(button)}, down ? KeyOf(button) : 0, now, busy, keys);
    return keys;
}

std::vector<PadKey> PadKeys::Stick(int pad, int x, int y, uint64_t now, bool busy) {
    std::vector<PadKey> keys;
    sticks[pad] = {x, y};
    const Source source{pad, kStickSource};
    const auto it = held.find(source);
    Hold(source, StickDirection(x, y, it == held.end() ? 0 : it->second.vk), now, busy, keys);
    return keys;
}

std::vector<PadKey> PadKeys::Removed(int pad) {
    std::vector<PadKey> keys;
    // Hold finds these entries already in the map and adds none, so the loop may run on; erasing
    // waits until afterwards.
    for (auto& [source, h] : held)
        if (source.first == pad) Hold(source, 0, 0, false, keys);
    std::erase_if(held, [pad](const auto& entry) { return entry.first.first == pad; });
    sticks.erase(pad);
    return keys;
}

std::vector<PadKey> PadKeys::LetGoOfAll() {
    std::vector<PadKey> keys;
    for (auto& [source, h] : held) {
        const UINT vk = h.vk;
        // Hold also clears `sent`, so the real release later gives no second key up.
        Hold(source, 0, 0, false, keys);
        h.vk = vk;  // still held, its key down no longer given
    }
    return keys;
}

std::vector<PadKey> PadKeys::Tick(uint64_t now) {
    if (!repeating || now < repeating->due) return {};
    // Counted from `now`, not from the old due time: a repeat due at 400 but asked for at 1000
    // comes next at 1033.
    repeating->due = now + kRepeatInterval;
    return {{repeating->vk, true, true}};
}

std::optional<uint64_t> PadKeys::NextRepeat() const {
    if (!repeating) return std::nullopt;
    return repeating->due;
}

std::pair<int, int> PadKeys::StickOf(int pad) const {
    const auto it = sticks.find(pad);
    return it == sticks.end() ? std::pair{0, 0} : it->second;
}

}  // namespace device
