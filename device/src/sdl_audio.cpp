// The host's audio output, through SDL: WAVE data played asynchronously on the host's audio
// device, one sound at a time, a new one replacing the one playing. Without an audio device
// every sound stays silent and nothing fails.
//
// An open audio device keeps SDL's audio thread feeding it silence many times a second, so the
// device is closed once it has been quiet for kKeepOpenMs (the waiting loop wakes for that,
// HostAudioQuietAt), and opened again at the next sound.
//
// A WAVE is decoded and converted to the device's format once: the samples of the last few
// sounds are kept for the next time the same bytes play, and played from where they are kept.
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "device/src/internal.h"

namespace device {
namespace {

// How long the device stays open after a sound, for the next one to start at once.
constexpr uint64_t kKeepOpenMs = 2000;
// The converted sounds kept for the next time they play: the game's few, up to 128 MiB of
// samples (a loose file of 16 MiB at 8 kHz and 8 bits, as the built-in sounds are made,
// converts to 88 MiB).
constexpr size_t kSoundsKept = 8;
constexpr size_t kKeptSampleBytes = 128 * 1024 * 1024;

using Samples = std::shared_ptr<const std::vector<Uint8>>;

// The host's audio device, opened at the first sound. Once it failed to open, the run stays
// silent rather than trying again at every sound. SDL's audio thread takes the samples of the
// sound playing from where they are kept, so starting a sound copies nothing.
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
        playing.reset();
        converted.clear();
    }

    bool Play(const uint8_t* data, size_t size, std::shared_ptr<const void> keep) {
        if (!Open()) return false;
        Samples samples = Prepared(data, size, std::move(keep));
        if (!samples) return false;
        const uint64_t bytesPerSecond =
            static_cast<uint64_t>(have.freq) * have.channels * (SDL_AUDIO_BITSIZE(have.format) / 8);
        const uint64_t playMs = bytesPerSecond ? static_cast<uint64_t>(samples->size()) * 1000 / bytesPerSecond : 0;
        SDL_LockAudioDevice(device);
        playing.swap(samples);
        playedBytes = 0;
        SDL_UnlockAudioDevice(device);
        SDL_PauseAudioDevice(device, 0);
        quietAt = SDL_GetTicks64() + playMs + kKeepOpenMs;
        return true;  // the sound replaced is let go here, on this thread, with `samples`
    }

    // How many times a WAVE was decoded and converted for the device since the start.
    uint64_t Conversions() const { return conversions; }

    void Stop() {
        if (!device) return;
        Samples stopped;
        SDL_LockAudioDevice(device);
        playing.swap(stopped);
        SDL_UnlockAudioDevice(device);
        quietAt = SDL_GetTicks64() + kKeepOpenMs;
    }

    std::optional<uint64_t> QuietAt() const { return device ? std::optional<uint64_t>(quietAt) : std::nullopt; }

    // Closes the device, and with it SDL's audio thread, once it has been quiet long enough.
    void CloseWhenQuiet() {
        if (!device || SDL_GetTicks64() < quietAt) return;
        SDL_LockAudioDevice(device);
        const bool sounding = playing && playedBytes < playing->size();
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

    // A WAVE converted to the device's format, kept for the next time the same bytes play.
    struct Converted {
        const uint8_t* data = nullptr;
        size_t size = 0;
        std::shared_ptr<const void> keep;  // the bytes, while they are kept here
        SDL_AudioFormat format = 0;
        Uint8 channels = 0;
        int freq = 0;
        Samples samples;
    };

    // The samples of a WAVE in the device's format: kept ones when the same bytes played in the
    // same format before, else decoded and converted. Null for bytes that are no WAVE.
    Samples Prepared(const uint8_t* data, size_t size, std::shared_ptr<const void> keep) {
        for (auto kept = converted.begin(); kept != converted.end(); ++kept) {
            if (kept->data != data || kept->size != size || kept->keep != keep || kept->format != have.format ||
                kept->channels != have.channels || kept->freq != have.freq)
                continue;
            std::rotate(kept, kept + 1, converted.end());
            return converted.back().samples;
        }
        std::optional<std::vector<Uint8>> samples = Convert(data, size);
        if (!samples) return nullptr;
        ++conversions;
        Converted entry{data, size, std::move(keep), have.format, have.channels, have.freq,
                        std::make_shared<const std::vector<Uint8>>(std::move(*samples))};
        // The last sounds played are kept, as many as the bound allows; a larger one only plays.
        if (entry.samples->size() > kKeptSampleBytes) return entry.samples;
        size_t total = entry.samples->size();
        for (const Converted& kept : converted) total += kept.samples->size();
        while (!converted.empty() && (total > kKeptSampleBytes || converted.size() == kSoundsKept)) {
            total -= converted.front().samples->size();
            converted.erase(converted.begin());
        }
        converted.push_back(std::move(entry));
        return converted.back().samples;
    }

    std::optional<std::vector<Uint8>> Convert(const uint8_t* data, size_t size) const {
        SDL_AudioSpec format;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        if (!data || !SDL_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, &format, &samples, &length))
            return std::nullopt;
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
        if (!ok) return std::nullopt;
        buffer.resize(static_cast<size_t>(convert.len_cvt));
        buffer.shrink_to_fit();
        return buffer;
    }

    bool Open() {
        if (device) return true;
        if (failed) return false;
        failed = true;
        if (!initialized && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        initialized = true;
        SDL_AudioSpec want{};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = Feed;
        want.userdata = this;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        failed = device == 0;
        return !failed;
    }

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
