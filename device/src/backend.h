// What differs between the desktop (sdl_backend.cpp), the browser (web_backend.cpp) and the
// headless device of the tests (headless_backend.cpp): the backend, made by the one linked in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "device/platform.h"

namespace device {

class Backend {
public:
    virtual ~Backend() = default;
    // Milliseconds since the device started.
    virtual uint64_t Now() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Nothing is due: wait for input until `deadline` (a Now() value), or for ever without one.
    virtual void Wait(std::optional<uint64_t> deadline) = 0;
    // Drawing on one of the game's windows happened; the backend may pace it and show it.
    virtual void Drew() = 0;
    // The program runs as the device's only copy and will show its screen: a backend with a
    // desktop window may open it now, so that the desktop maps it while the game starts.
    virtual void OpenEarly() {}
    // A later copy of the program asks for the desktop window to come forward.
    virtual void Raise() {}
    // A sound of the device, replacing the one playing: a WAVE file's bytes, and what it is
    // ("resource NAME", "file DEVICE-PATH" or "default"). The desktop plays it on the host's
    // audio output; the headless device notes what it is.
    // `keep` holds bytes that may go while the program runs (a file's); without it they are the
    // program's for good (a resource's).
    virtual void PlayWave(const uint8_t* data, size_t size, const std::string& what,
                          std::shared_ptr<const void> keep) = 0;
    virtual void StopSound() = 0;
    // A BMP file of a device path was read whole to be decoded (SHLoadDIBitmap); the headless
    // device notes it.
    virtual void ReadPicture(const std::u16string& /*devicePath*/) {}
    // A program of the device to start with a command line; false when it cannot start. The
    // desktop starts it on the host; the headless device notes it.
    virtual bool StartProgram(const std::u16string& image, const std::u16string& commandLine) = 0;
    // The interface language, given the one of the settings (GLOBBOLINO_LANGUAGE or the locale).
    virtual LANGID Language(LANGID fromSettings) { return fromSettings; }
};
Backend& CurrentBackend();
// Made by the backend linked in: sdl_backend.cpp or headless_backend.cpp.
std::unique_ptr<Backend> MakeBackend();

}  // namespace device
