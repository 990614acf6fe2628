// Sound: WAVE files on device paths and WAVE resources, handed to the backend to play (the
// desktop plays them on the host's audio device, the headless device notes them).
//
// One sound plays at a time; a new one replaces it. A file or resource that is no WAVE plays
// the device's default sound instead, unless SND_NODEFAULT says otherwise.
#include <cmath>
#include <fstream>
#include <iterator>

#include "device/src/internal.h"

namespace device {
namespace {

constexpr size_t kMaximumWaveFile = 16 * 1024 * 1024;

// The device's own default sound: a short, soft two-note chime.
const std::vector<uint8_t>& DefaultSound() {
    static const std::vector<uint8_t> wave = [] {
        constexpr int kRate = 8000;
        constexpr int kSamples = kRate / 4;
        std::vector<uint8_t> samples(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double frequency = i < kSamples / 2 ? 880.0 : 660.0;
            const double envelope = std::exp(-8.0 * std::fmod(t, 0.125)) * std::min(1.0, (kSamples - i) / 80.0);
            samples[i] = static_cast<uint8_t>(128 + 70 * envelope * std::sin(2 * M_PI * frequency * t));
        }
        auto word = [](std::vector<uint8_t>& out, uint32_t value, int bytes) {
            for (int b = 0; b < bytes; ++b) out.push_back(static_cast<uint8_t>(value >> (8 * b)));
        };
        std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
        word(file, 36 + kSamples, 4);
        file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        word(file, 16, 4);
        word(file, 1, 2);  // PCM
        word(file, 1, 2);  // mono
        word(file, kRate, 4);
        word(file, kRate, 4);
        word(file, 1, 2);
        word(file, 8, 2);
        file.insert(file.end(), {'d', 'a', 't', 'a'});
        word(file, kSamples, 4);
        file.insert(file.end(), samples.begin(), samples.end());
        return file;
    }();
    return wave;
}

void Play(const uint8_t* data, size_t size, const std::string& what) { CurrentBackend().PlayWave(data, size, what); }

void PlayDefault() { Play(DefaultSound().data(), DefaultSound().size(), "default"); }

// A bare name is looked for in "\Windows", as the device's sound service does.
std::u16string DevicePathOf(const std::u16string& sound) {
    const bool bare = sound.find_first_of(u"\\/") == std::u16string::npos;
    return bare ? u"\\Windows\\" + sound : sound;
}

std::vector<uint8_t> ReadWaveFile(const std::u16string& devicePath) {
    const std::optional<std::filesystem::path> host = HostPath(devicePath);
    std::error_code error;
    if (!host || !std::filesystem::is_regular_file(*host, error) ||
        std::filesystem::file_size(*host, error) > kMaximumWaveFile)
        return {};
    std::ifstream in(*host, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

BOOL PlayFile(LPCWSTR sound, DWORD flags) {
    const std::u16string path = DevicePathOf(sound);
    const std::vector<uint8_t> data = ReadWaveFile(path);
    if (IsWave(data.data(), data.size())) {
        Play(data.data(), data.size(), "file " + ToUtf8(path));
        return TRUE;
    }
    if (!(flags & SND_NODEFAULT)) PlayDefault();
    return FALSE;
}

}  // namespace

}  // namespace device

BOOL sndPlaySoundW(LPCWSTR sound, UINT flags) {
    if (!sound) {
        device::CurrentBackend().StopSound();
        return TRUE;
    }
    return device::PlayFile(sound, flags);
}

BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags) {
    if (!sound) {
        device::CurrentBackend().StopSound();
        return TRUE;
    }
    if ((flags & SND_RESOURCE) != SND_RESOURCE) return device::PlayFile(sound, flags);
    HRSRC resource = FindResourceW(module, sound, u"WAVE");
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
    const DWORD size = SizeofResource(module, resource);
    if (!data || !device::IsWave(data, size)) {
        if (!(flags & SND_NODEFAULT)) device::PlayDefault();
        return FALSE;
    }
    device::Play(data, size, "resource " + device::ToUtf8(sound));
    return TRUE;
}
