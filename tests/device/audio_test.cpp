// The host's audio output: the device closes once it has been quiet a while, so SDL's audio
// thread does not keep waking a waiting program, and opens again at the next sound; without a
// sound device one line says so, once.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/src/host.h"
#include "device/inspect.h"
#include "tests/support/device_fixture.h"

namespace {

// A WAVE file of 16-bit mono samples at 22050 Hz, a tenth of a second of a square wave
// between `high` and its negative.
std::vector<uint8_t> ShortWave(uint16_t high = 0x2000) {
    constexpr uint32_t kSamples = 2205;
    std::vector<uint8_t> wave;
    auto put16 = [&](uint32_t v) { wave.push_back(v & 0xFF), wave.push_back(v >> 8 & 0xFF); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) wave.push_back(static_cast<uint8_t>(t[i])); };
    tag("RIFF"), put32(36 + 2 * kSamples), tag("WAVE");
    tag("fmt "), put32(16), put16(1), put16(1), put32(22050), put32(44100), put16(2), put16(16);
    tag("data"), put32(2 * kSamples);
    for (uint32_t i = 0; i < kSamples; ++i) put16(i / 50 % 2 ? high : 0x10000 - high);
    return wave;
}

class HostAudio : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        output = root / "audio.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    void TearDown() override {
        device::CloseHostAudio();
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_AUDIODRIVER");
        DeviceTest::TearDown();
    }
    std::filesystem::path output;
};

TEST_F(HostAudio, TheDeviceClosesOnceQuietAndOpensAgainForTheNextSound) {
    using namespace std::chrono;
    const std::vector<uint8_t> wave = ShortWave();
    EXPECT_FALSE(device::HostAudioQuietAt().has_value()) << "no device before the first sound";
    const steady_clock::time_point played = steady_clock::now();
    ASSERT_TRUE(device::PlayWaveOnHost(wave.data(), wave.size()));
    // The waiting loop closes it whenever it wakes; only the sound and the time kept open for
    // the next one keep it open.
    while (device::HostAudioQuietAt() && steady_clock::now() - played < seconds(5)) {
        std::this_thread::sleep_for(milliseconds(20));
        device::CloseQuietHostAudio();
    }
    const auto open = duration_cast<milliseconds>(steady_clock::now() - played).count();
    EXPECT_FALSE(device::HostAudioQuietAt().has_value()) << "still open after " << open << " ms";
    EXPECT_GE(open, 2000) << "closed before the sound and its pause were over";
    EXPECT_TRUE(device::PlayWaveOnHost(wave.data(), wave.size())) << "the next sound opens it again";
    EXPECT_TRUE(device::HostAudioQuietAt().has_value());
}

// The same bytes played again are not decoded and converted again; other bytes of the same
// size are, and they are what the device plays.
TEST_F(HostAudio, ASoundIsConvertedOnceAndOtherBytesAfresh) {
    using namespace std::chrono;
    const auto first = std::make_shared<const std::vector<uint8_t>>(ShortWave(0x2000));
    const auto second = std::make_shared<const std::vector<uint8_t>>(ShortWave(0x3000));
    auto play = [](const std::shared_ptr<const std::vector<uint8_t>>& wave) {
        return device::PlayWaveOnHost(wave->data(), wave->size(), wave);
    };
    const uint64_t before = device::HostAudioConversions();
    ASSERT_TRUE(play(first));
    ASSERT_TRUE(play(first));
    EXPECT_EQ(device::HostAudioConversions() - before, 1u) << "the first sound, played twice";
    ASSERT_TRUE(play(second));
    ASSERT_TRUE(play(first));
    EXPECT_EQ(device::HostAudioConversions() - before, 2u) << "both kept";
    ASSERT_TRUE(play(second));
    const std::string secondSamples("\x00\x30\x00\x30", 4);
    bool heard = false;
    for (const steady_clock::time_point start = steady_clock::now(); !heard && steady_clock::now() - start < seconds(5);) {
        std::this_thread::sleep_for(milliseconds(20));
        std::ifstream in(output, std::ios::binary);
        heard = std::string(std::istreambuf_iterator<char>(in), {}).find(secondSamples) != std::string::npos;
    }
    EXPECT_TRUE(heard) << "the second sound's own samples";
}

// A WAVE file of 8-bit mono samples at 8 kHz, as the built-in sounds are made: a square wave
// between 128 + `swing` and 128 - `swing`, `samples` of them.
std::vector<uint8_t> EightKilohertzWave(uint32_t samples, uint8_t swing = 0x40) {
    std::vector<uint8_t> wave = {'R', 'I', 'F', 'F'};
    auto put = [&wave](uint32_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) wave.push_back(static_cast<uint8_t>(v >> (8 * b)));
    };
    put(36 + samples, 4);
    wave.insert(wave.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(8000, 4), put(1, 2), put(8, 2);
    wave.insert(wave.end(), {'d', 'a', 't', 'a'});
    put(samples, 4);
    for (uint32_t i = 0; i < samples; ++i) wave.push_back(static_cast<uint8_t>(i / 40 % 2 ? 128 + swing : 128 - swing));
    return wave;
}

// The loudest sample the device played so far.
int Loudest(const std::filesystem::path& output) {
    std::ifstream in(output, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    int loudest = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
}

// A second of an 8-bit square wave at 8 kHz reaches the device whole: from its first loud
// sample to its last, a second of samples at 22050 Hz.
TEST_F(HostAudio, AConvertedSoundPlaysWhole) {
    using namespace std::chrono;
    const std::vector<uint8_t> wave = EightKilohertzWave(8000);
    ASSERT_TRUE(device::PlayWaveOnHost(wave.data(), wave.size()));
    size_t first = 0, last = 0, samples = 0;
    for (const steady_clock::time_point start = steady_clock::now(); steady_clock::now() - start < seconds(5);) {
        std::this_thread::sleep_for(milliseconds(50));
        std::ifstream in(output, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        samples = bytes.size() / 2;
        first = samples, last = 0;
        for (size_t i = 0; i < samples; ++i) {
            const auto sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                     static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
            if (sample > 1000 || sample < -1000) first = std::min(first, i), last = i;
        }
        if (first < last && samples > last + 4410) break;  // a fifth of a second of silence after it
    }
    ASSERT_LT(first, last) << "nothing was heard";
    EXPECT_NEAR(static_cast<double>(last - first + 1), 22050.0, 20.0);
}

// A large sound (8 MiB, over a quarter of an hour) is converted while the program goes on, and
// plays once it is ready; unless another sound was asked for meanwhile, which plays instead.
TEST_F(HostAudio, ALargeSoundPlaysWhenReadyUnlessAnotherCameAfterIt) {
    using namespace std::chrono;
    auto large = [](uint8_t swing) {
        return std::make_shared<const std::vector<uint8_t>>(EightKilohertzWave(8 << 20, swing));
    };
    auto play = [](const std::shared_ptr<const std::vector<uint8_t>>& wave) {
        return device::PlayWaveOnHost(wave->data(), wave->size(), wave);
    };
    auto convertedBy = [](uint64_t count) {
        for (const steady_clock::time_point start = steady_clock::now(); steady_clock::now() - start < seconds(20);) {
            if (device::HostAudioConversions() >= count) return true;
            std::this_thread::sleep_for(milliseconds(10));
        }
        return false;
    };
    const uint64_t before = device::HostAudioConversions();
    const auto quiet = large(0x20);  // samples of +-8192
    const steady_clock::time_point asked = steady_clock::now();
    ASSERT_TRUE(play(quiet));
    EXPECT_EQ(device::HostAudioConversions(), before) << "the program waited for the conversion";
    ASSERT_TRUE(convertedBy(before + 1));
    const auto conversion = steady_clock::now() - asked;
    std::this_thread::sleep_for(milliseconds(200));
    const int heard = Loudest(output);
    EXPECT_GT(heard, 6000) << "the large sound plays once converted";
    EXPECT_LT(heard, 12000);

    const auto loud = large(0x60);  // samples of +-24576, never to be heard
    const auto shortOne = std::make_shared<const std::vector<uint8_t>>(ShortWave(0x2000));
    ASSERT_TRUE(play(loud));
    std::this_thread::sleep_for(milliseconds(50));  // its conversion begins
    ASSERT_TRUE(play(shortOne));
    ASSERT_TRUE(convertedBy(before + 2));
    // Long enough for the large sound's conversion to end, if it began before the short one came.
    std::this_thread::sleep_for(2 * conversion + milliseconds(300));
    EXPECT_LT(Loudest(output), 12000) << "the large sound asked for first played after the short one";
}

// ALSA with a card that does not exist stands for a machine without a sound card.
TEST_F(HostAudio, WithoutASoundDeviceOneLineSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "hw:99", 1);
    const std::vector<uint8_t> wave = ShortWave();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(device::PlayWaveOnHost(wave.data(), wave.size()));
    EXPECT_FALSE(device::PlayWaveOnHost(wave.data(), wave.size()));
    device::CloseHostAudio();  // opened afresh, as at the start
    EXPECT_FALSE(device::PlayWaveOnHost(wave.data(), wave.size()));
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("AUDIODEV");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no sound device could be opened"), std::string::npos) << said;
}

}  // namespace
