// Sound: WAVE files on device paths and WAVE resources, handed to the backend to play (the
// desktop plays them on the host's audio device, the headless device notes them).
//
// One sound plays at a time; a new one replaces it. A file or resource that is no WAVE plays
// the device's default sound instead, unless SND_NODEFAULT says otherwise.
//
// A file is read and judged once: its bytes are kept, with whether they are a WAVE, until the
// file is another (its size, its time of change or the file itself differ), so a game's sound
// played again and again costs nothing but a look at the file. A file larger than 16 MiB is
// not read; it plays as a file that is no WAVE.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "device/src/handheld.h"
#include "device/src/backend.h"
#include "device/src/kernel.h"
#include "device/src/host.h"
#include "device/inspect.h"

namespace device {
namespace {

constexpr off_t kMaximumWaveFile = 16 * 1024 * 1024;
// The files kept: a game plays six of them at most.
constexpr size_t kFilesKept = 8;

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

void Play(const uint8_t* data, size_t size, const std::string& what, std::shared_ptr<const void> keep = nullptr) {
    CurrentBackend().PlayWave(data, size, what, std::move(keep));
}

void PlayDefault() { Play(DefaultSound().data(), DefaultSound().size(), "default"); }

// A bare name is looked for in "\Windows", as the device's sound service does.
std::u16string DevicePathOf(const std::u16string& sound) {
    const bool bare = sound.find_first_of(u"\\/") == std::u16string::npos;
    return bare ? u"\\Windows\\" + sound : sound;
}

// Which file a host path names, as far as the kept bytes are concerned.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};

    static FileIdentity Of(const struct stat& info) {
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// A file as it was read, and what it was found to be.
struct KeptFile {
    std::filesystem::path host;
    FileIdentity identity;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    bool wave = false;
};

// The files read, the last played at the end.
std::vector<KeptFile>& KeptFiles() {
    static std::vector<KeptFile> files;
    return files;
}

// The whole of a plain file no larger than the bound; nothing for anything else. What the file
// gained since it was opened is not read.
std::optional<std::vector<uint8_t>> ReadWaveFile(const std::filesystem::path& host, FileIdentity* identity) {
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info;
    std::optional<std::vector<uint8_t>> data;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaximumWaveFile) {
        *identity = FileIdentity::Of(info);
        data.emplace(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < data->size()) {
            const ssize_t n = read(fd, data->data() + done, data->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        data->resize(done);
    }
    close(fd);
    return data;
}

// The file's bytes and whether they are a WAVE: kept ones while the file is the one they were
// read from, else read and judged afresh. Null for no plain file, or one above the bound.
const KeptFile* LooseFile(const std::u16string& devicePath) {
    const std::optional<std::filesystem::path> host = HostPath(devicePath);
    struct stat info;
    if (!host || stat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaximumWaveFile)
        return nullptr;
    std::vector<KeptFile>& files = KeptFiles();
    for (auto kept = files.begin(); kept != files.end(); ++kept) {
        if (kept->host != *host) continue;
        if (kept->identity == FileIdentity::Of(info)) {
            std::rotate(kept, kept + 1, files.end());
            return &files.back();
        }
        files.erase(kept);
        break;
    }
    KeptFile file{*host, {}, nullptr, false};
    std::optional<std::vector<uint8_t>> data = ReadWaveFile(*host, &file.identity);
    if (!data) return nullptr;
    file.wave = IsWave(data->data(), data->size());
    file.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*data));
    if (files.size() == kFilesKept) files.erase(files.begin());
    files.push_back(std::move(file));
    return &files.back();
}

BOOL PlayFile(LPCWSTR sound, DWORD flags) {
    const std::u16string path = DevicePathOf(sound);
    const KeptFile* file = LooseFile(path);
    if (file && file->wave) {
        Play(file->bytes->data(), file->bytes->size(), "file " + ToUtf8(path), file->bytes);
        return TRUE;
    }
    if (!(flags & SND_NODEFAULT)) PlayDefault();
    return FALSE;
}

}  // namespace

void ResetSound() { KeptFiles().clear(); }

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
