// The host's audio output, through SDL: WAVE data played asynchronously on the host's audio
// device, one sound at a time, a new one replacing the one playing. Without an audio device
// every sound stays silent and nothing fails: one line on standard error says so, once a run.
// The sound library under SDL (ALSA) would print its own errors at every attempt, many lines
// for a machine without a sound card; they are kept off the terminal.
//
// An open audio device keeps SDL's audio thread feeding it silence many times a second, so the
// device is closed once it has been quiet for kKeepOpenMs (the waiting loop wakes for that,
// HostAudioQuietAt), and opened again at the next sound.
//
// A WAVE is decoded and converted to the device's format once: the samples of the last few
// sounds are kept for the next time the same bytes play, and played from where they are kept.
// A large one is converted on a thread of its own and starts when it is ready.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "device/src/host.h"
#include "device/inspect.h"

namespace device {
namespace {

// How long the device stays open after a sound, for the next one to start at once.
constexpr uint64_t kKeepOpenMs = 2000;
// The converted sounds kept for the next time they play: the game's few, up to 128 MiB of
// samples (a loose file of 16 MiB at 8 kHz and 8 bits, as the built-in sounds are made,
// converts to 88 MiB).
constexpr size_t kSoundsKept = 8;
constexpr size_t kKeptSampleBytes = 128 * 1024 * 1024;

// A sound of more bytes than this is converted on a thread of its own, so that the game's
// thread does not wait for it; it starts when it is ready. The game's own sounds are far
// smaller, and start at once.
constexpr size_t kConvertedAtOnce = 1024 * 1024;

using Samples = std::shared_ptr<const std::vector<Uint8>>;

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
// silent rather than trying again at every sound. SDL's audio thread takes the samples of the
// sound playing from where they are kept, so starting a sound copies nothing.
//
// `mutex` guards what the converting thread shares with the game's: the device, the samples
// kept, the sound waiting to be converted and the time the device may close. The sound playing
// is guarded by the device's own lock, which SDL's audio thread holds while it takes samples.
class AudioOut {
public:
    // Back to no device, as at the start: the next sound opens it afresh. A conversion under
    // way is finished first.
    void Close() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (converter.joinable()) converter.join();
        std::lock_guard lock(mutex);
        stopping = false;
        waiting.reset();
        if (device) SDL_CloseAudioDevice(device);
        if (initialized) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device = 0;
        initialized = false;
        failed = false;
        playing.reset();
        converted.clear();
    }

    bool Play(const uint8_t* data, size_t size, std::shared_ptr<const void> keep) {
        std::unique_lock lock(mutex);
        if (!Open()) return false;
        ++requests;  // a conversion still under way no longer starts when it is done
        waiting.reset();
        Request request{data, size, std::move(keep), have, requests};
        if (Samples samples = Kept(request)) return Start(std::move(samples));
        if (size > kConvertedAtOnce) {
            // The sound playing stops now, as it would if the new one started at once.
            Start(nullptr);
            waiting = std::move(request);
            if (!converter.joinable()) converter = std::thread([this] { ConvertWaiting(); });
            lock.unlock();
            wake.notify_all();
            return true;
        }
        lock.unlock();
        std::optional<std::vector<Uint8>> samples = Convert(data, size, request.format);
        lock.lock();
        if (!samples || !device) return false;
        return Start(Keep(std::move(request), std::move(*samples)));
    }

    // How many times a WAVE was decoded and converted for the device since the start.
    uint64_t Conversions() const {
        std::lock_guard lock(mutex);
        return conversions;
    }

    void Stop() {
        std::lock_guard lock(mutex);
        if (!device) return;
        ++requests;
        waiting.reset();
        Start(nullptr);
    }

    std::optional<uint64_t> QuietAt() const {
        std::lock_guard lock(mutex);
        return device ? std::optional<uint64_t>(quietAt) : std::nullopt;
    }

    // Closes the device, and with it SDL's audio thread, once it has been quiet long enough.
    void CloseWhenQuiet() {
        std::lock_guard lock(mutex);
        if (!device || SDL_GetTicks64() < quietAt) return;
        SDL_LockAudioDevice(device);
        const bool sounding = (playing && playedBytes < playing->size()) || waiting || converting;
        SDL_UnlockAudioDevice(device);
        if (sounding) {
            quietAt = SDL_GetTicks64() + kKeepOpenMs;
            return;
        }
        SDL_CloseAudioDevice(device);
        device = 0;
        playing.reset();
    }

private:
    // A sound asked for: its bytes, the device's format it is wanted in, and which request it was.
    struct Request {
        const uint8_t* data = nullptr;
        size_t size = 0;
        std::shared_ptr<const void> keep;  // the bytes, while they are kept here
        SDL_AudioSpec format{};
        uint64_t number = 0;
    };

    // SDL's audio thread, under the device's lock: the next samples of the sound playing,
    // silence after its end.
    static void Feed(void* self, Uint8* stream, int length) {
        AudioOut& out = *static_cast<AudioOut*>(self);
        const size_t wanted = static_cast<size_t>(length);
        size_t given = 0;
        if (out.playing && out.playedBytes < out.playing->size()) {
            given = std::min(wanted, out.playing->size() - out.playedBytes);
            std::copy_n(out.playing->data() + out.playedBytes, given, stream);
            out.playedBytes += given;
        }
        std::fill(stream + given, stream + wanted, out.have.silence);
    }

    // Under `mutex`, with the device open: the samples play from their start, replacing the
    // sound playing (none stops it).
    bool Start(Samples samples) {
        const uint64_t bytesPerSecond =
            static_cast<uint64_t>(have.freq) * have.channels * (SDL_AUDIO_BITSIZE(have.format) / 8);
        const uint64_t size = samples ? samples->size() : 0;
        const uint64_t playMs = bytesPerSecond ? size * 1000 / bytesPerSecond : 0;
        SDL_LockAudioDevice(device);
        playing.swap(samples);
        playedBytes = 0;
        SDL_UnlockAudioDevice(device);
        if (playing) SDL_PauseAudioDevice(device, 0);
        quietAt = SDL_GetTicks64() + playMs + kKeepOpenMs;
        return true;  // the sound replaced is let go here, with `samples`
    }

    // The converting thread: converts the sound waiting, keeps it, and starts it unless another
    // was asked for meanwhile; until the device closes.
    void ConvertWaiting() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || waiting; });
            if (stopping) return;
            Request request = std::move(*waiting);
            waiting.reset();
            converting = true;
            lock.unlock();
            std::optional<std::vector<Uint8>> samples = Convert(request.data, request.size, request.format);
            lock.lock();
            converting = false;
            if (!samples || !device || !SameFormat(request.format, have)) continue;
            const uint64_t number = request.number;
            Samples kept = Keep(std::move(request), std::move(*samples));
            if (number == requests) Start(std::move(kept));
        }
    }

    static bool SameFormat(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
        return a.format == b.format && a.channels == b.channels && a.freq == b.freq;
    }

    // A WAVE converted to the device's format, kept for the next time the same bytes play.
    struct Converted {
        Request request;
        Samples samples;
    };

    // Under `mutex`: the samples kept for the request's bytes in its format, or null.
    Samples Kept(const Request& request) {
        for (auto kept = converted.begin(); kept != converted.end(); ++kept) {
            const Request& had = kept->request;
            if (had.data != request.data || had.size != request.size || had.keep != request.keep ||
                !SameFormat(had.format, request.format))
                continue;
            std::rotate(kept, kept + 1, converted.end());
            return converted.back().samples;
        }
        return nullptr;
    }

    // Under `mutex`: the last sounds played are kept, as many as the bound allows; a larger one
    // only plays.
    Samples Keep(Request request, std::vector<Uint8> converted_samples) {
        ++conversions;
        auto samples = std::make_shared<const std::vector<Uint8>>(std::move(converted_samples));
        if (samples->size() > kKeptSampleBytes) return samples;
        size_t total = samples->size();
        for (const Converted& kept : converted) total += kept.samples->size();
        while (!converted.empty() && (total > kKeptSampleBytes || converted.size() == kSoundsKept)) {
            total -= converted.front().samples->size();
            converted.erase(converted.begin());
        }
        converted.push_back({std::move(request), samples});
        return samples;
    }

    // The samples of a WAVE in the device's format; nothing for bytes that are no WAVE. Touches
    // nothing shared: either thread converts.
    static std::optional<std::vector<Uint8>> Convert(const uint8_t* data, size_t size, const SDL_AudioSpec& to) {
        SDL_AudioSpec format;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        if (!data || !SDL_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, &format, &samples, &length))
            return std::nullopt;
        SDL_AudioCVT convert;
        bool ok = SDL_BuildAudioCVT(&convert, format.format, format.channels, format.freq, to.format, to.channels,
                                    to.freq) >= 0;
        std::vector<Uint8> buffer;
        if (ok) {
            buffer.resize(static_cast<size_t>(length) * std::max(convert.len_mult, 1));
            std::copy(samples, samples + length, buffer.begin());
            convert.buf = buffer.data();
            convert.len = static_cast<int>(length);
            ok = SDL_ConvertAudio(&convert) == 0;
        }
        SDL_FreeWAV(samples);
        if (!ok) return std::nullopt;
        buffer.resize(static_cast<size_t>(convert.len_cvt));
        buffer.shrink_to_fit();
        return buffer;
    }

    // Under `mutex`.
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
        want.callback = Feed;
        want.userdata = this;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        failed = device == 0;
        if (failed) SayNoSoundDevice();
        return !failed;
    }

    mutable std::mutex mutex;
    std::condition_variable wake;  // a sound waits to be converted, or the device closes
    std::thread converter;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    bool initialized = false;
    bool failed = false;
    uint64_t quietAt = 0;  // SDL's ticks: when the open device may close
    // The sound SDL's audio thread plays and how much of it it gave; under the device's lock.
    Samples playing;
    size_t playedBytes = 0;
    std::vector<Converted> converted;  // the last played at the end
    uint64_t conversions = 0;
    uint64_t requests = 0;            // the number of the last sound asked for
    std::optional<Request> waiting;   // for the converting thread
    bool converting = false;
    bool stopping = false;
};

// Never destroyed: SDL_Quit closes the device as the program ends, and the program does not
// wait for a conversion under way (it ends with the process).
AudioOut& Audio() {
    static AudioOut* const audio = new AudioOut;
    return *audio;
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

bool PlayWaveOnHost(const uint8_t* data, size_t size, std::shared_ptr<const void> keep) {
    if (!data) return false;
    return Audio().Play(data, size, std::move(keep));
}

uint64_t HostAudioConversions() { return Audio().Conversions(); }

void StopHostSound() { Audio().Stop(); }

void CloseHostAudio() { Audio().Close(); }

std::optional<uint64_t> HostAudioQuietAt() { return Audio().QuietAt(); }

void CloseQuietHostAudio() { Audio().CloseWhenQuiet(); }

}  // namespace device
