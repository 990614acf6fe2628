// What only a host with a desktop has: its audio output (sdl_audio.cpp) and its programs and
// threads (process.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/platform.h"

namespace device {

// ----- sdl_audio.cpp: the host's audio output -----

// Whether the bytes are a WAVE file the host's audio output can play, whatever its format.
bool IsWave(const uint8_t* data, size_t size);
// How many times a sound was decoded and converted for the host's audio device.
uint64_t HostAudioConversions();
void StopHostSound();
// While the audio device is open: when (SDL's ticks) it has been quiet long enough to close.
std::optional<uint64_t> HostAudioQuietAt();
// Closes the audio device once that time has come; the next sound opens it again.
void CloseQuietHostAudio();

// ----- process.cpp: the programs of the device, the help viewer -----

// Runs `work` on a detached thread that takes no signals: SIGTERM and SIGINT must reach the
// program's thread, whose wait they end. Without a thread to be had, nothing is done and the
// answer is false.
bool StartSilentThread(std::function<void()> work);

// Whether a program of that name is on the device: the help viewer is the only one.
bool IsDeviceProgram(const std::u16string& image);
// Starts a program of the device on the host: the help viewer opens its topic, the command
// line, in the user's browser. False when there is no such program or it cannot start. When
// no program can show the help (it cannot start, or fails within a few seconds), a message box
// says so and why, from a timer once the program's loop runs again.
bool StartProgramOnHost(const std::u16string& image, const std::u16string& commandLine);
// The help file of that name in the first of the folders that has it; in English, its English
// version ("globbolino.en.htm" for "globbolino.htm") when the folder has that.
std::optional<std::filesystem::path> HelpFile(const std::vector<std::filesystem::path>& folders,
                                              const std::string& name, LANGID language);

}  // namespace device
