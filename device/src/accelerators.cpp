// Keyboard accelerators: the tables of the program's resources, and the translation of a key
// press into the command of its entry. A compiled table is an array of 8-byte entries (flags,
// key, command, padding; each a little-endian WORD), the last one marked in its flags.
#include <map>
#include <vector>

#include "device/src/handheld.h"
#include "device/src/menu.h"

namespace device {
namespace {

constexpr size_t kEntrySize = 8;
constexpr WORD kLastEntry = 0x80;
constexpr int kAltKey = 0x12;  // the device has no Alt key; an entry that needs it never matches

struct AcceleratorEntry {
    WORD flags;
    WORD key;
    WORD command;
};

struct AcceleratorsState {
    std::map<uintptr_t, std::vector<AcceleratorEntry>> tables;
};

// Counts for the whole process, so a handle kept from an earlier device never names a new table.
uintptr_t nextHandle = 0x0A000000;

AcceleratorsState& State() {
    static AcceleratorsState state;
    return state;
}

WORD U16(const uint8_t* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

bool Down(int vk) { return GetKeyState(vk) < 0; }

// Whether the modifiers down with the key are exactly those the entry names.
bool ModifiersMatch(WORD flags) {
    return Down(VK_SHIFT) == ((flags & FSHIFT) != 0) && Down(VK_CONTROL) == ((flags & FCONTROL) != 0) &&
           Down(kAltKey) == ((flags & FALT) != 0);
}

}  // namespace

void ResetAccelerators() { State() = AcceleratorsState{}; }

}  // namespace device

using device::State;

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
    HRSRC resource = FindResourceW(instance, name, RT_ACCELERATOR);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, resource)));
    const DWORD size = SizeofResource(instance, resource);
    if (!data || size < device::kEntrySize) return nullptr;
    std::vector<device::AcceleratorEntry> entries;
    // A table that lacks its last mark ends with the resource.
    for (size_t at = 0; at + device::kEntrySize <= size; at += device::kEntrySize) {
        const WORD flags = device::U16(data + at);
        entries.push_back({flags, device::U16(data + at + 2), device::U16(data + at + 4)});
        if (flags & device::kLastEntry) break;
    }
    const uintptr_t key = device::nextHandle += 4;
    State().tables[key] = std::move(entries);
    return reinterpret_cast<HACCEL>(key);
}

int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN || device::OpenPopupMenuWindow()) return 0;
    const auto found = State().tables.find(reinterpret_cast<uintptr_t>(table));
    if (found == State().tables.end()) return 0;
    for (const device::AcceleratorEntry& entry : found->second) {
        if (!(entry.flags & FVIRTKEY) || entry.key != msg->wParam || !device::ModifiersMatch(entry.flags)) continue;
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(entry.command, 1), 0);
        return 1;
    }
    return 0;
}

BOOL DestroyAcceleratorTable(HACCEL table) { return State().tables.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE; }
