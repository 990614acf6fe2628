// What the web build has in place of the desktop's host pieces: the audio output (the page plays
// a sound's WAVE bytes through Web Audio, web_backend.cpp) and the single copy per device tree
// (a page is one copy; a second tab of the game finds its tree in storage as its own), and the
// Linux calls the browser's C library lacks (web_compat.h).
#include <unistd.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "device/src/host.h"
#include "device/src/instance.h"
#include "device/src/web_compat.h"

namespace device {

// A RIFF file of the WAVE form with a format and a data chunk: what Web Audio decodes.
bool IsWave(const uint8_t* data, size_t size) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    bool format = false;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t length = data[at + 4] | data[at + 5] << 8 | data[at + 6] << 16 | static_cast<uint32_t>(data[at + 7]) << 24;
        if (std::memcmp(data + at, "fmt ", 4) == 0) format = length >= 16;
        if (std::memcmp(data + at, "data", 4) == 0) return format;
        if (length > size - at - 8) return false;
        at += 8 + length + (length & 1);
    }
    return false;
}

bool ClaimDevice() { return true; }
bool DeviceHeldElsewhere() { return false; }
HWND RemoteMainWindow() { return nullptr; }
bool RaiseRemoteWindow() { return false; }
void SetLaterCopyAlarm(void (*)()) {}
void ServeLaterCopies() {}

}  // namespace device

// The browser's random numbers (crypto.getRandomValues), a block at a time.
extern "C" ssize_t getrandom(void* buffer, size_t size, unsigned) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (size_t done = 0; done < size;) {
        const size_t block = std::min<size_t>(size - done, 256);
        if (getentropy(bytes + done, block) != 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += block;
    }
    return static_cast<ssize_t>(size);
}

extern "C" int renameat2(int, const char*, int, const char*, unsigned) {
    errno = ENOSYS;
    return -1;
}
