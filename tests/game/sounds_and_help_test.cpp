// The sounds of the game's events, the built-in recordings, and help at its topics.

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "device/inspect.h"
#include "resources/resource.h"
#include "shell/handles.h"
#include "shell/sounds_and_help.h"
#include "tests/game/game_fixture.h"

namespace {

using Sounds = DeviceTest;
using Help = DeviceTest;

// Copies the named resource out of the program's module. The pointer from LockResource leads to
// memory the module owns, so nothing is freed; a null pointer gives an empty vector.
std::vector<uint8_t> ResourceBytes(LPCWSTR name, LPCWSTR type) {
    HRSRC resource = FindResourceW(hInstance, name, type);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(hInstance, resource)));
    return data ? std::vector<uint8_t>(data, data + SizeofResource(hInstance, resource)) : std::vector<uint8_t>();
}

// Returns only what this one event added to the log of played sounds: the log's length is taken
// first, and the entries from there on are the answer. An event that plays nothing gives an empty
// list.
std::vector<std::string> SoundsOf(int event) {
    const size_t before = headless::SoundsPlayed().size();
    PlayGameSound(event);
    const std::vector<std::string>& played = headless::SoundsPlayed();
    return {played.begin() + static_cast<std::ptrdiff_t>(before), played.end()};
}

void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads a little-endian number byte by byte, whatever the host's own order: 40 1F 00 00 gives
// 0x1F40, which is 8000. Nothing checks the range, so the caller makes sure that at + size lies
// within bytes.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at, int size = 4) {
    uint32_t value = 0;
    for (int b = 0; b < size; ++b) value |= static_cast<uint32_t>(bytes[at + b]) << (8 * b);
    return value;
}

}  // namespace

// Each event is played with sounds on and then with them off. The numbers 2004 and 1999 expect
// nothing even with sounds on, so they must not fall back to the device's default sound.
TEST_F(Sounds, EveryEventPlaysItsSoundOnlyWhenSoundsAreOn) {
    struct Case {
        int event;
        std::vector<std::string> played;
    } cases[] = {
        {SoundPop, {"resource wav_pop"}},
        {SoundBigPop, {"resource wav_woopop"}},
        {SoundGameEnd, {"resource wav_end"}},
        {SoundHighScore, {"resource wav_highscore"}},
        {SoundNoGame, {"default"}},  // the device has no "Critical.wav": its own sound plays
        {SoundUndo, {"resource wav_undo"}},
        {2004, {}},
        {1999, {}},
    };
    for (const Case& c : cases) {
        options.soundOn = 1;
        EXPECT_EQ(SoundsOf(c.event), c.played) << "event " << c.event;
        options.soundOn = 0;
        EXPECT_TRUE(SoundsOf(c.event).empty()) << "event " << c.event << " with sounds off";
    }
}

TEST_F(Sounds, ALooseFileInTheWindowsFolderReplacesTheBuiltInSound) {
    options.soundOn = 1;
    WriteFile(root / "Windows" / "qobl_pop.wav", ResourceBytes(WAV_UNDO, u"WAVE"));
    WriteFile(root / "Windows" / "Critical.wav", ResourceBytes(WAV_END, u"WAVE"));
    WriteFile(root / "Windows" / "qobl_end.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
    EXPECT_EQ(SoundsOf(SoundPop), std::vector<std::string>{"file \\Windows\\qobl_pop.wav"});
    EXPECT_EQ(SoundsOf(SoundNoGame), std::vector<std::string>{"file \\Windows\\Critical.wav"});
    EXPECT_EQ(SoundsOf(SoundGameEnd), std::vector<std::string>{"resource wav_end"})
        << "a loose file that is no sound falls back to the built-in one";
}

// A WAVE file of `size` bytes in all: 8-bit mono samples at 8 kHz, as many as fit.
std::vector<uint8_t> WaveOfSize(size_t size) {
    // Keeps the 44 header bytes of a real recording, which already state the format, and fills up
    // with 0x80, the silent middle of unsigned 8-bit samples. The size must be at least 44, or the
    // length written at 40 lies outside the vector.
    std::vector<uint8_t> wave = ResourceBytes(WAV_POP, u"WAVE");
    wave.resize(44);
    wave.resize(size, 0x80);
    auto put = [&wave](size_t at, uint32_t value) {
        for (int b = 0; b < 4; ++b) wave[at + b] = static_cast<uint8_t>(value >> (8 * b));
    };
    // The RIFF length leaves out the first 8 bytes and the data length the whole 44-byte header.
    // For 16 MiB, 16777216 bytes, they are 16777208 and 16777172.
    put(4, static_cast<uint32_t>(size - 8));
    put(40, static_cast<uint32_t>(size - 44));
    return wave;
}

// A pop plays the loose file read at the first pop until the file changes, and a file larger
// than 16 MiB is no sound to the device: the built-in one plays.
TEST_F(Sounds, ALooseFileIsReadOnceAndOnlyUpToItsBound) {
    options.soundOn = 1;
    const std::filesystem::path pop = root / "Windows" / "qobl_pop.wav";
    const std::vector<uint8_t> undo = ResourceBytes(WAV_UNDO, u"WAVE");
    const std::vector<uint8_t> junk(undo.size(), 'x');
    const std::string file = "file \\Windows\\qobl_pop.wav", builtIn = "resource wav_pop";
    // The steps run in order on one file, each starting from what the step before left. The third
    // only moves the time forward: that makes the junk of the second step be read at last, and as
    // it is no sound, the built-in pop takes over.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string played;
    } cases[] = {
        {"the first pop", [&] { WriteFile(pop, undo); }, file},
        {"its bytes changed behind the same size and time",
         [&] {
             // Writing would move the file's time, so it is saved and put back. The file now holds
             // junk of the same length, yet the pop must still play as the loose file, from the
             // first reading.
             const auto time = std::filesystem::last_write_time(pop);
             WriteFile(pop, junk);
             std::filesystem::last_write_time(pop, time);
         },
         file},
        {"the changed file's new time", [&] { std::filesystem::last_write_time(pop, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5)); }, builtIn},
        {"a WAVE of 16 MiB", [&] { WriteFile(pop, WaveOfSize(16 << 20)); }, file},
        {"a WAVE of 16 MiB and a byte", [&] { WriteFile(pop, WaveOfSize((16 << 20) + 1)); }, builtIn},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(SoundsOf(SoundPop), std::vector<std::string>{c.played}) << c.what;
        // The second pop finds an unchanged file and must give the same answer, for a file that
        // was refused as for one that was accepted.
        EXPECT_EQ(SoundsOf(SoundPop), std::vector<std::string>{c.played}) << c.what << ", again";
    }
    WriteFile(root / "Windows" / "Critical.wav", WaveOfSize((16 << 20) + 1));
    EXPECT_EQ(SoundsOf(SoundNoGame), std::vector<std::string>{"default"}) << "too large a warning";
}

TEST_F(Sounds, TheRecordingsAreEightKilohertzEightBitMonoOfTheirLengths) {
    struct Case {
        LPCWSTR name;
        uint32_t dataBytes;
    } cases[] = {{WAV_POP, 691}, {WAV_WOOPOP, 3811}, {WAV_END, 12628}, {WAV_HIGHSCORE, 13747}, {WAV_UNDO, 4058}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> wave = ResourceBytes(c.name, u"WAVE");
        ASSERT_GE(wave.size(), 44u) << device::ToUtf8(c.name);
        EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Word(wave, 20, 2), 1u) << "PCM";
        EXPECT_EQ(Word(wave, 22, 2), 1u) << "one channel";
        EXPECT_EQ(Word(wave, 24), 8000u) << "samples a second";
        EXPECT_EQ(Word(wave, 34, 2), 8u) << "bits a sample";
        EXPECT_EQ(std::string(wave.begin() + 36, wave.begin() + 40), "data");
        EXPECT_EQ(Word(wave, 40), c.dataBytes) << device::ToUtf8(c.name);
        // RIFF chunks are padded to an even length, so an odd count of data bytes is followed by
        // one more: the pop has 44 + 691 + 1 = 736 bytes, the end sound 44 + 12628 = 12672. The
        // equality also rules out further chunks after the data.
        EXPECT_EQ(wave.size(), 44u + c.dataBytes + c.dataBytes % 2) << "padded to an even size";
    }
}

TEST_F(Sounds, AWavePlaysOnARealAudioDevice) {
    // SDL's disk driver is an audio device that writes what it plays to a file.
    const std::filesystem::path output = root / "played.raw";
    // Both variables must be set before the audio is opened, because SDL reads them when it picks
    // and opens its driver.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    const std::vector<uint8_t> pop = ResourceBytes(WAV_HIGHSCORE, u"WAVE");
    const bool played = device::PlayWaveOnHost(pop.data(), pop.size());
    bool heard = false;
    // Playback may run on after the call, so the output is read again every 20 ms, about two
    // seconds at most. One byte other than zero is enough. If playing did not start, the loop is
    // skipped.
    for (int wait = 0; played && !heard && wait < 100; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(output, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        heard = std::any_of(bytes.begin(), bytes.end(), [](char b) { return b != 0; });
    }
    // The open device is closed first, so that the next call has to open one anew and meets the
    // driver name that does not exist.
    device::CloseHostAudio();
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(device::PlayWaveOnHost(pop.data(), pop.size())) << "without a device nothing plays, nothing fails";
    device::CloseHostAudio();
    unsetenv("SDL_AUDIODRIVER");
    // An ASSERT leaves the test at once, so it waits until the audio is closed and both variables
    // are gone; earlier, a failure would pass them on to later tests.
    ASSERT_TRUE(played);
    EXPECT_TRUE(heard) << "the device received the samples";
}

TEST_F(Help, EachTopicStartsTheViewer) {
    for (LPCWSTR topic : {u"file:globbolino.htm", u"file:globbolino.htm#options", u"file:globbolino.htm#statistics"}) {
        ShowHelp(topic);
        EXPECT_EQ(headless::ProgramsStarted().back(), std::u16string(u"peghelp.exe ") + topic);
    }
}

TEST_F(Help, TheHelpFileBesideTheProgramHasItsAnchors) {
    const std::optional<std::string> url = device::HelpUrl(u"file:globbolino.htm#options");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->rfind("file:///", 0), 0u) << *url;
    EXPECT_TRUE(url->ends_with("/globbolino.htm#options")) << *url;
    std::ifstream in(device::HelpFolders().front() / "globbolino.htm");
    const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(html.find("id=\"options\""), std::string::npos);
    EXPECT_NE(html.find("id=\"statistics\""), std::string::npos);
}

// Both help files have the same sections, the keys and controllers among them, and every link
// inside a file leads to one of its sections.
TEST_F(Help, BothHelpFilesHaveTheSameSectionsAndNoLinkLeadsNowhere) {
    auto read = [](const std::string& name) {
        std::ifstream in(device::HelpFolders().front() / name);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    // Every value of `attribute="..."` in the page, in order.
    auto values = [](const std::string& html, const std::string& attribute) {
        std::vector<std::string> found;
        const std::string start = attribute + "=\"";
        // A plain text search for the attribute with its value in double quotes: for href, the
        // text href="#keys" yields #keys. Each search goes on from the start of the value just
        // found, so the loop moves forward and ends.
        for (size_t at = html.find(start); at != std::string::npos; at = html.find(start, at)) {
            at += start.size();
            found.push_back(html.substr(at, html.find('"', at) - at));
        }
        return found;
    };
    const std::string chinese = read("globbolino.htm"), english = read("globbolino.en.htm");
    // A file that cannot be opened reads as an empty string, and two empty pages would agree on
    // their sections; these checks keep that from passing.
    ASSERT_FALSE(chinese.empty());
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(values(chinese, "id"), values(english, "id"));
    for (const char* section : {"play", "keys", "options", "statistics"}) {
        const std::vector<std::string> ids = values(english, "id");
        EXPECT_NE(std::find(ids.begin(), ids.end(), section), ids.end()) << section;
    }
    for (const std::string* html : {&chinese, &english}) {
        const std::vector<std::string> ids = values(*html, "id");
        for (const std::string& link : values(*html, "href")) {
            // Links to other pages are passed over. A link such as #keys loses its first character
            // below and is looked up among the ids as keys.
            if (link.empty() || link[0] != '#') continue;
            EXPECT_NE(std::find(ids.begin(), ids.end(), link.substr(1)), ids.end())
                << link << " in the " << (html == &english ? "English" : "Chinese") << " help";
        }
    }
}

TEST_F(Help, OnlyAPlainHelpFileAndAnchorAreOpened) {
    for (LPCWSTR topic : {u"file:../globbolino.htm", u"file:/etc/passwd", u"file:globbolino.htm#a b",
                          u"file:globbolino.htm#x\";rm", u"http://example.org/", u"file:missing.htm", u"file:"}) {
        EXPECT_FALSE(device::HelpUrl(topic).has_value()) << device::ToUtf8(topic);
    }
    EXPECT_FALSE(CreateProcessW(u"calc.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(Help, TheBrowserIsStartedWithTheUrlAsOneArgument) {
    // A stand-in xdg-open that writes down the arguments it was given.
    const std::filesystem::path bin = root / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path said = root / "arguments";
    {
        std::ofstream script(bin / "xdg-open");
        // Each argument goes on a line of its own in brackets, so a URL split in two, or an extra
        // argument, would show up as a second line.
        script << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" << said.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    const std::string path = std::getenv("PATH");
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    const bool opened = device::OpenHelp(u"file:globbolino.htm#statistics");
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(opened);
    std::string arguments;
    // The script runs as a process of its own and may not have written yet, so its file is polled
    // for about two seconds at most.
    for (int wait = 0; wait < 100 && arguments.empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(said);
        arguments.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(arguments, "[" + *device::HelpUrl(u"file:globbolino.htm#statistics") + "]\n");
}

TEST_F(Help, WithoutABrowserHelpOpensNothingAndSaysNothing) {
    const std::string path = std::getenv("PATH");
    // The only folder on the PATH does not exist, so no launcher can be found by name. The old
    // PATH is put back before the checks.
    setenv("PATH", (root / "nothing-here").c_str(), 1);
    testing::internal::CaptureStderr();
    const bool opened = device::OpenHelp(u"file:globbolino.htm#options");
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(said.empty()) << said;
}
