// The host's audio output: the device closes once it has been quiet a while, so SDL's audio
// thread does not keep waking a waiting program, and opens again at the next sound; without a
// sound device one line says so, once.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "device/src/internal.h"
#include "tests/support/device_fixture.h"

namespace {

// A WAVE file of 16-bit mono samples at 22050 Hz, a tenth of a second of a square wave.
std::vector<uint8_t> ShortWave() {
    constexpr uint32_t kSamples = 2205;
    std::vector<uint8_t> wave;
    auto put16 = [&](uint32_t v) { wave.push_back(v & 0xFF), wave.push_back(v >> 8 & 0xFF); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) wave.push_back(static_cast<uint8_t>(t[i])); };
    tag("RIFF"), put32(36 + 2 * kSamples), tag("WAVE");
    tag("fmt "), put32(16), put16(1), put16(1), put32(22050), put32(44100), put16(2), put16(16);
    tag("data"), put32(2 * kSamples);
    for (uint32_t i = 0; i < kSamples; ++i) put16(i / 50 % 2 ? 0x2000 : 0xE000);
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
