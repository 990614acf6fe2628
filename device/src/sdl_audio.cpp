// The host's audio output, through SDL: WAVE data played asynchronously on the host's audio
// device, one sound at a time, a new one replacing the one playing. Without an audio device
// every sound stays silent and nothing fails: one line on standard error says so, once a run.
// The sound library under SDL (ALSA) would print its own errors at every attempt, many lines
// for a machine without a sound card; they are kept off the terminal.
//
// An open audio device keeps SDL's audio thread feeding it silence many times a second, so the
// device is closed once it has been quiet for kKeepOpenMs (the waiting loop wakes for that,
// HostAudioQuietAt), and opened again at the next sound.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "device/src/internal.h"

namespace device {
namespace {

// How long the device stays open after a sound, for the next one to start at once.
constexpr uint64_t kKeepOpenMs = 2000;

// ALSA's errors go to a handler of the program's, which says nothing. The library is the one
// SDL loaded for its ALSA driver, if it did; the program links none.
void SayNothing(const char*, int, const char*, int, const char*, ...) {}

void KeepSoundLibraryQuiet() {
    using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    if (auto setHandler = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(SayNothing);
    dlclose(alsa);
}

void SayNoSoundDevice() {
    static bool told = false;
    if (told) return;
    told = true;
    std::fprintf(stderr, "globbolino: no sound device could be opened (%s); the game plays in silence\n", SDL_GetError());
}

// The host's audio device, opened at the first sound. Once it failed to open, the run stays
// silent rather than trying again at every sound.
class AudioOut {
public:
    ~AudioOut() { Close(); }

    // Back to no device, as at the start: the next sound opens it afresh.
    void Close() {
        if (device) SDL_CloseAudioDevice(device);
        if (initialized) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device = 0;
        initialized = false;
        failed = false;
    }

    bool Play(const uint8_t* data, size_t size) {
        if (!Open()) return false;
        SDL_AudioSpec format;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, &format, &samples, &length))
            return false;
        SDL_AudioCVT convert;
        bool ok = SDL_BuildAudioCVT(&convert, format.format, format.channels, format.freq, have.format, have.channels,
                                    have.freq) >= 0;
        std::vector<Uint8> buffer;
        if (ok) {
            buffer.resize(static_cast<size_t>(length) * std::max(convert.len_mult, 1));
            std::copy(samples, samples + length, buffer.begin());
            convert.buf = buffer.data();
            convert.len = static_cast<int>(length);
            ok = SDL_ConvertAudio(&convert) == 0;
        }
        SDL_FreeWAV(samples);
        if (!ok) return false;
        SDL_ClearQueuedAudio(device);
        SDL_QueueAudio(device, buffer.data(), static_cast<Uint32>(convert.len_cvt));
        SDL_PauseAudioDevice(device, 0);
        const uint64_t bytesPerSecond =
            static_cast<uint64_t>(have.freq) * have.channels * (SDL_AUDIO_BITSIZE(have.format) / 8);
        const uint64_t playMs = bytesPerSecond ? static_cast<uint64_t>(convert.len_cvt) * 1000 / bytesPerSecond : 0;
        quietAt = SDL_GetTicks64() + playMs + kKeepOpenMs;
        return true;
    }

    void Stop() {
        if (!device) return;
        SDL_ClearQueuedAudio(device);
        quietAt = SDL_GetTicks64() + kKeepOpenMs;
    }

    std::optional<uint64_t> QuietAt() const { return device ? std::optional<uint64_t>(quietAt) : std::nullopt; }

    // Closes the device, and with it SDL's audio thread, once it has been quiet long enough.
    void CloseWhenQuiet() {
        if (!device || SDL_GetTicks64() < quietAt) return;
        if (SDL_GetQueuedAudioSize(device) > 0) {
            quietAt = SDL_GetTicks64() + kKeepOpenMs;
            return;
        }
        SDL_CloseAudioDevice(device);
        device = 0;
    }

private:
    bool Open() {
        if (device) return true;
        if (failed) return false;
        failed = true;
        if (!initialized && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            SayNoSoundDevice();
            return false;
        }
        initialized = true;
        KeepSoundLibraryQuiet();
        SDL_AudioSpec want{};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        failed = device == 0;
        if (failed) SayNoSoundDevice();
        return !failed;
    }

    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    bool initialized = false;
    bool failed = false;
    uint64_t quietAt = 0;  // SDL's ticks: when the open device may close
};

AudioOut& Audio() {
    static AudioOut audio;
    return audio;
}

}  // namespace

bool IsWave(const uint8_t* data, size_t size) {
    SDL_AudioSpec format;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!data || size == 0 ||
        !SDL_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, &format, &samples, &length))
        return false;
    SDL_FreeWAV(samples);
    return true;
}

bool PlayWaveOnHost(const uint8_t* data, size_t size) {
    if (!data) return false;
    return Audio().Play(data, size);
}

void StopHostSound() { Audio().Stop(); }

void CloseHostAudio() { Audio().Close(); }

std::optional<uint64_t> HostAudioQuietAt() { return Audio().QuietAt(); }

void CloseQuietHostAudio() { Audio().CloseWhenQuiet(); }

}  // namespace device
